// The desktop's "open": a file in the application the desktop associates
// with it. Returns false when nothing could be started.
#pragma once

#include <QString>

bool ShellOpen(const QString& FileName);
