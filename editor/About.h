// The program's name, version and copyright, as About and the command line
// show them.
#pragma once

#include <QString>

QString ProgramVersion();
QString CopyrightLine();
// About's message: the name, "Version N", the copyright line.
QString AboutText();
// What "markwright --help" prints.
QString UsageText();
