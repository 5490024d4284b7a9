// What the program remembers between runs (recent files, the window's place,
// the View menu's toggles), in a state file of its own: the settings stay
// the user's to write. The file is $XDG_STATE_HOME/markwright/state.ini
// (~/.local/state when the variable is not set).
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

class TProgramState {
public:
    static constexpr int MaxRecentFiles = 10;

    // The folder that holds the program's state, created on demand.
    static QString Folder();
    static QString FileName();

    // The recent files, the latest first, those that no longer exist left out.
    static QStringList RecentFiles();
    // Puts FileName (made absolute) at the top; the list keeps at most
    // MaxRecentFiles names, each once.
    static void AddRecentFile(const QString& FileName);

    static QVariant Value(const QString& Key, const QVariant& Default = {});
    static void SetValue(const QString& Key, const QVariant& Value);
};
