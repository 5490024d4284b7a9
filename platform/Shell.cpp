#include "platform/Shell.h"

#include <QDesktopServices>
#include <QUrl>

bool ShellOpen(const QString& FileName)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(FileName));
}
