// markwright: the editor. "markwright FILE" opens FILE.
#include <QApplication>
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <algorithm>

#include "colour/RtfConv.h"
#include "editor/About.h"
#include "editor/Markwright.h"
#include "platform/OpenRequests.h"
#include "editor/Pictures.h"
#include "platform/Dialogs.h"
#include "platform/EndSignals.h"
#include "platform/FileNames.h"
#include "platform/LargeBlocks.h"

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
    KeepLargeBlocksApart();
    // The colouring registers its formats and "Rich Text Format" first.
    RegisterConversionFormats();

    QApplication Application(argc, argv);
    QApplication::setApplicationName(THtmlForm::ProgramName);
    QApplication::setApplicationVersion(ProgramVersion());
    // The desktop matches the windows to the installed menu entry by this name.
    QGuiApplication::setDesktopFileName(MARKWRIGHT_APP_ID);
    QApplication::setWindowIcon(ApplicationIcon());

    // From argv, not arguments(): QApplication has taken its own options out
    // of both, but only argv still has the name's bytes as the system gave them.
    std::vector<const char*> Names(argv + 1, argv + argc);
    if (const auto End = std::find_if(Names.begin(), Names.end(), [](const char* A) { return std::strcmp(A, "--") == 0; });
        End != Names.end())
        Names.erase(End);
    // The files after the first open in tabs; one of them that cannot be
    // named is said and left out.
    QStringList Arguments;
    for (const char* Given : Names) {
        QString Name, Problem;
        if (QString(Given).compare("Untitled", Qt::CaseInsensitive) == 0)
            Name = Given;
        else if (!DocumentNameOfArgument(Given, Name, Problem)) {
            std::fprintf(stderr, "markwright: %s\n", Problem.toLocal8Bit().constData());
            ShowException(nullptr, Problem);
            if (Arguments.isEmpty())
                return 1;
            continue;
        }
        Arguments << Name;
    }
    // Files for a window that runs already go to it, unless each window
    // holds one document.
    if (!Arguments.isEmpty() && !THtmlForm::OneDocumentPerWindow() && TOpenRequests::Send(Arguments))
        return 0;
    THtmlForm Form(Arguments);
    const TOpenRequests Requests(
        [&Form](const QStringList& Files) {
            Form.OpenFiles(Files);
            Form.raise();
            Form.activateWindow();
        },
        nullptr);
    // Asked to end without a session manager's question (a shutdown, a
    // closed terminal, kill): the unsaved changes are left as a recovery
    // copy, as when the session ends without leave to ask.
    const TEndSignals EndSignals([&Form] { Form.MayEndSession(false); });

    Form.show();
    return QApplication::exec();
}
