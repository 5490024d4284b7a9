// The desktop's "open": a file in the application the desktop associates
// with it. Returns false when nothing could be started.
#pragma once

#include <QString>

bool ShellOpen(const QString& FileName);

// Starts the program FileName on its own, outside this process, so that it
// outlives the editor. Returns false when it could not be started.
bool StartProgram(const QString& FileName);
