/*
 * Keeps the program's remembered values in an INI file under the XDG state folder. Every call
 * opens the file afresh through StateFile, so nothing is held between calls. The recent-file list
 * is read with missing files dropped and written back through SetValue.
 */
#include "platform/State.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {

const char* const RecentKey = "RecentFiles";

QSettings StateFile()
{
    return QSettings(TProgramState::FileName(), QSettings::IniFormat);
}

QStringList ExistingOnly(const QStringList& Names)
{
    QStringList Existing;
    for (const QString& Name : Names)
        if (QFileInfo(Name).isFile())
            Existing << Name;
    return Existing;
}

} // namespace

QString TProgramState::Folder()
{
    // An unset, empty or relative XDG_STATE_HOME falls back to ~/.local/state.
    QString Base = qEnvironmentVariable("XDG_STATE_HOME");
    if (Base.isEmpty() || !QDir::isAbsolutePath(Base))
        Base = QDir::homePath() + "/.local/state";
    return Base + "/markwright";
}

QString TProgramState::FileName()
{
    return Folder() + "/state.ini";
}

QStringList TProgramState::RecentFiles()
{
    return ExistingOnly(StateFile().value(RecentKey).toStringList());
}

void TProgramState::AddRecentFile(const QString& FileName)
{
    const QString Absolute = QFileInfo(FileName).absoluteFilePath();
    // Starting from the filtered list drops files gone since; with [a, b, c], adding b gives [b,
    // a, c].
    QStringList Names = RecentFiles();
    Names.removeAll(Absolute);
    Names.prepend(Absolute);
    while (Names.size() > MaxRecentFiles)
        Names.removeLast();
    SetValue(RecentKey, Names);
}

QVariant TProgramState::Value(const QString& Key, const QVariant& Default)
{
    return StateFile().value(Key, Default);
}

void TProgramState::SetValue(const QString& Key, const QVariant& Value)
{
    // The folder is made before the QSettings is opened, which writes its change back when it is
    // destroyed at the end of this call.
    QDir().mkpath(Folder());
    QSettings File = StateFile();
    File.setValue(Key, Value);
}
