// markwright: the editor. "markwright FILE" opens FILE.
#include <QApplication>
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>

#include "colour/RtfConv.h"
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

} // namespace

int main(int argc, char** argv)
{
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
    QApplication::setApplicationVersion(MARKWRIGHT_VERSION);
    // The desktop matches the windows to the installed menu entry by this name.
    QGuiApplication::setDesktopFileName(MARKWRIGHT_APP_ID);
    QApplication::setWindowIcon(ApplicationIcon());

    QStringList Arguments = QApplication::arguments();
    Arguments.removeFirst();
    THtmlForm Form(Arguments);

    Form.show();
    return QApplication::exec();
}
