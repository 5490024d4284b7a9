// The program's settings, written only by the settings dialog: an INI file per user under
// the XDG config folder, falling back to the system-wide one that an
// installer fills.
#pragma once

#include <QString>

QString ReadSetting(const QString& Group, const QString& Key, const QString& Default = QString());
// Writes Value into the user's file, the settings dialog's one way in; an
// empty Value takes the key out, so that the system-wide file's holds again.
void WriteSetting(const QString& Group, const QString& Key, const QString& Value);
