// Preloaded (LD_PRELOAD) into an installed markwright started on Qt's
// offscreen platform: it chooses File > New as a user would, prints the
// templates that the chooser lists and the window's icon, and closes the
// program. The test sees what the installed program really finds, with no
// hook inside the program itself; it reaches the windows by the object names
// they carry anyway.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QIcon>
#include <QListWidget>
#include <QStandardPaths>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void Fail(const char* Message)
{
    std::fprintf(stderr, "probe: %s\n", Message);
    std::fflush(stdout);
    std::_Exit(3);
}

QWidget* MainWindow()
{
    for (QWidget* Window : QApplication::topLevelWidgets())
        if (Window->objectName() == "HtmlForm" && Window->isVisible())
            return Window;
    return nullptr;
}

void PrintIcon(const QWidget* Window)
{
    const QIcon Icon = Window->windowIcon();
    if (Icon.isNull())
        Fail("the window has no icon");
    // A theme icon keeps its name; the program's bundled pictures have none.
    std::printf("icon: %s\n", Icon.name().isEmpty() ? "(bundled)" : qPrintable(Icon.name()));
}

// Runs inside the chooser's modal loop.
void ReadChooser()
{
    auto* Chooser = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!Chooser || Chooser->objectName() != "TemplateDialog")
        Fail("New did not open the template chooser");
    const auto* List = Chooser->findChild<QListWidget*>("FileListBox1");
    if (!List)
        Fail("the template chooser has no list");
    for (int Row = 0; Row < List->count(); ++Row)
        std::printf("template: %s\n", qPrintable(List->item(Row)->text()));
    Chooser->reject();
}

void ChooseNew(int Tries)
{
    QWidget* Window = MainWindow();
    if (!Window) {
        if (Tries == 0)
            Fail("the main window never showed");
        QTimer::singleShot(50, [Tries] { ChooseNew(Tries - 1); });
        return;
    }
    PrintIcon(Window);
    auto* New = Window->findChild<QAction*>("FileNew1");
    if (!New)
        Fail("the main window has no New action");
    QTimer::singleShot(0, ReadChooser);
    New->trigger();
    std::fflush(stdout);
    QApplication::quit();
}

void Start()
{
    // The offscreen platform has no icon theme, where a desktop always has
    // one that falls back to hicolor, the theme the program installs into,
    // looked for in the icons folder of every XDG data folder.
    QIcon::setThemeSearchPaths(
        QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, "icons", QStandardPaths::LocateDirectory));
    QIcon::setThemeName("hicolor");
    QTimer::singleShot(30000, [] { Fail("timed out"); });
    QTimer::singleShot(0, [] { ChooseNew(200); });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(Start)
