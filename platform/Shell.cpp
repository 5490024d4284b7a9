/*
 * Hands a file to the desktop's opener, or starts a program detached, with the program's own
 * folder as its working directory.
 */
#include "platform/Shell.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

bool ShellOpen(const QString& FileName)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(FileName));
}

bool StartProgram(const QString& FileName)
{
    return QProcess::startDetached(FileName, {}, QFileInfo(FileName).absolutePath());
}
