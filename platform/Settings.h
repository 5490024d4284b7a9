// The program's settings, read and never written: an INI file per user under
// the XDG config folder, falling back to the system-wide one that an
// installer fills.
#pragma once

#include <QString>

QString ReadSetting(const QString& Group, const QString& Key, const QString& Default = QString());
