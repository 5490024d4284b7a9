/*
 * Builds the strings that the About message and the command line's help show.
 */
#include "editor/About.h"

#include "editor/Markwright.h"

QString ProgramVersion()
{
    return MARKWRIGHT_VERSION;
}

QString CopyrightLine()
{
    return QString::fromUtf8("Copyright \u00A9 Quorvane Software");
}

QString AboutText()
{
    return QString("%1\nVersion %2\n%3").arg(THtmlForm::ProgramName, ProgramVersion(), CopyrightLine());
}

QString UsageText()
{
    return "Usage: markwright [OPTION]... [FILE]\n"
           "Edit the HTML source file FILE in colour; without FILE, a new page.\n"
           "Qt's own options (-style NAME, -platform NAME, ...) are understood too.\n"
           "\n"
           "Options:\n"
           "  --help        show this help\n"
           "  --version     show the version and the copyright\n"
           "  --            ends the options: a FILE after it may start with \"-\"\n";
}
