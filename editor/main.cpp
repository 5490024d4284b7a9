// markwright: the editor. "markwright FILE" opens FILE.
#include <QApplication>
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "colour/RtfConv.h"
#include "editor/About.h"
#include "editor/Markwright.h"
#include "editor/Pictures.h"

namespace {

// Qt aborts when it finds no display; say what is missing instead.
bool HasDisplay()
{
    for (const char* Name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* Value = std::getenv(Name); Value && *Value)
            return true;
    return false;
}

// Answers --help and --version, which need no display; returns false when
// the editor is to start. "--" ends the options.
bool AnsweredOnCommandLine(int argc, char** argv)
{
    for (int I = 1; I < argc && std::strcmp(argv[I], "--") != 0; ++I) {
        if (std::strcmp(argv[I], "--help") == 0) {
            std::fputs(UsageText().toLocal8Bit().constData(), stdout);
            return true;
        }
        if (std::strcmp(argv[I], "--version") == 0) {
            std::printf("markwright %s\n%s\n", ProgramVersion().toLocal8Bit().constData(),
                        CopyrightLine().toLocal8Bit().constData());
            return true;
        }
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (AnsweredOnCommandLine(argc, argv))
        return 0;
    if (!HasDisplay()) {
        std::fputs("markwright: no display to show the editor on (neither DISPLAY nor WAYLAND_DISPLAY is set).\n"
                   "Run it in a desktop session, or under Xvfb (xvfb-run markwright).\n",
                   stderr);
        return 1;
    }
    // The colouring registers its formats and "Rich Text Format" first.
    RegisterConversionFormats();

    QApplication Application(argc, argv);
    QApplication::setApplicationName(THtmlForm::ProgramName);
    QApplication::setApplicationVersion(ProgramVersion());
    // The desktop matches the windows to the installed menu entry by this name.
    QGuiApplication::setDesktopFileName(MARKWRIGHT_APP_ID);
    QApplication::setWindowIcon(ApplicationIcon());

    QStringList Arguments = QApplication::arguments();
    Arguments.removeFirst();
    Arguments.removeOne("--");
    THtmlForm Form(Arguments);

    Form.show();
    return QApplication::exec();
}
