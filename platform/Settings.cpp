/*
 * Reads a key from the per-user INI file, else from the system-wide one, and writes only to the
 * per-user file, syncing at once.
 */
#include "platform/Settings.h"

#include <QSettings>

QString ReadSetting(const QString& Group, const QString& Key, const QString& Default)
{
    const QString Name = Group + "/" + Key;
    // User scope comes first, so a user's value hides the system's; a key missing from both gives
    // Default.
    for (const QSettings::Scope Scope : {QSettings::UserScope, QSettings::SystemScope}) {
        const QSettings Settings(QSettings::IniFormat, Scope, "Quorvane Software", "Quorvane Html Tools");
        if (Settings.contains(Name))
            return Settings.value(Name).toString();
    }
    return Default;
}

void WriteSetting(const QString& Group, const QString& Key, const QString& Value)
{
    QSettings Settings(QSettings::IniFormat, QSettings::UserScope, "Quorvane Software", "Quorvane Html Tools");
    if (Value.isEmpty())
        Settings.remove(Group + "/" + Key);
    else
        Settings.setValue(Group + "/" + Key, Value);
    Settings.sync();
}
