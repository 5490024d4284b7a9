// What users of a desktop editor expect of the window: the line-number
// margin, the status bar, what the program remembers between runs, the
// dialogs that fit their font, the file dialogs' filters, About and the
// command line. Driven through the real widgets on Qt's offscreen platform.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QMenu>
#include <QPlainTextEdit>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QTextLayout>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <set>
#include <vector>
#include <string>

#include "EditorWindow.h"
#include "Loading.h"
#include "editor/About.h"
#include "editor/DocumentStatus.h"
#include "editor/FindDialogs.h"
#include "platform/LineNumbers.h"
#include "platform/State.h"

using namespace std::string_literals;

namespace {

// A failed open records a failure and returns from this helper only; the calling test goes on.
void WriteBytes(const QString& FileName, const QByteArray& Bytes)
{
    QFile File(FileName);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.write(Bytes);
}

// The lines are joined with no final line break, so the page has exactly Count lines.
QString Lines(int Count)
{
    QStringList Result;
    for (int I = 1; I <= Count; ++I)
        Result << QString("line %1").arg(I);
    return Result.join('\n');
}

// Settings of a folder of the test's own, so that no test reads the user's.
class TSettingsFolder {
public:
    // Both the user and the system settings paths are pointed into the temporary folder, so
    // neither scope reads a real settings file. Dir is a member and is made before this body runs.
    TSettingsFolder()
    {
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, Dir.filePath("config"));
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, Dir.filePath("system"));
    }
    void Set(const QString& Key, const QVariant& Value)
    {
        // Values are written under the same organization and application names the window's
        // settings use in these tests.
        QSettings Settings(QSettings::IniFormat, QSettings::UserScope, "Quorvane Software", "Quorvane Html Tools");
        Settings.setValue(Key, Value);
    }
    QTemporaryDir Dir;
};

// Runs Answer on the next modal dialog, and closes it if Answer left it open.
void AnswerNextModal(const std::function<void(QWidget&)>& Answer)
{
    // The zero-delay timer runs once the caller has entered the dialog's event loop; the caller's
    // trigger does not return until the dialog is closed. Answer is copied into the lambda because
    // this function returns before the timer fires.
    QTimer::singleShot(0, [Answer] {
        QWidget* Modal = nullptr;
        (void)QTest::qWaitFor([&] { return (Modal = QApplication::activeModalWidget()) != nullptr; });
        if (!Modal) {
            ADD_FAILURE() << "no modal dialog opened";
            return;
        }
        Answer(*Modal);
        // Rejecting a dialog Answer left open ends the caller's modal loop, so the test does not
        // hang.
        if (auto* Dialog = qobject_cast<QDialog*>(Modal); Dialog && Dialog->isVisible())
            Dialog->reject();
    });
}

} // namespace

// ---------------------------------------------------------------------------
// The line-number margin

// An edit control of 400 x 300 with its margin, shown.
class LineNumbers : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The control is shown and exposed so that its geometry and grabbed pictures are real.
        Editor.resize(400, 300);
        Editor.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Editor));
    }

    // A page of some 100,000 lines, in a file that lives as long as the test.
    QString LargePageFile()
    {
        std::string Page;
        // Lines "<p>N</p>\n" are added until the page passes 600 KiB.
        for (int I = 0; Page.size() < 600 * 1024; ++I)
            Page += "<p>" + std::to_string(I) + "</p>\n";
        const QString Name = Dir.filePath("large.htm");
        QFile File(Name);
        // An empty name is returned when the file cannot be written; callers assert on it.
        if (!File.open(QIODevice::WriteOnly))
            return {};
        File.write(Page.data(), static_cast<qint64>(Page.size()));
        // The final line break leaves an empty last line, hence one more than the count of line
        // breaks.
        PageLines = static_cast<int>(std::count(Page.begin(), Page.end(), '\n')) + 1;
        return Name;
    }

    TRichEdit Editor;
    // Numbers is declared after Editor, so it is made from an existing editor and destroyed before
    // it.
    TLineNumberArea Numbers{Editor};
    QTemporaryDir Dir;
    int PageLines = 0;
};

TEST_F(LineNumbers, TheMarginTakesRoomForTheDigitsAndGivesItBackWhenHidden)
{
    Editor.setPlainText(Lines(3));

    // With three lines the margin needs room for one digit; the viewport starts where the margin
    // ends.
    const int Short = Numbers.AreaWidth();
    EXPECT_GT(Short, 0);
    EXPECT_EQ(Editor.viewport()->geometry().left(), Editor.contentsRect().left() + Short);
    EXPECT_EQ(Numbers.geometry().width(), Short);

    Editor.setPlainText(Lines(12345));
    EXPECT_GT(Numbers.AreaWidth(), Short) << "five digits need more room than three";
    EXPECT_EQ(Editor.viewport()->geometry().left(), Editor.contentsRect().left() + Numbers.AreaWidth());

    // Hidden, the margin reports no width and the viewport moves back to the contents' left edge.
    Numbers.SetShown(false);
    EXPECT_EQ(Numbers.AreaWidth(), 0);
    EXPECT_FALSE(Numbers.isVisible());
    EXPECT_EQ(Editor.viewport()->geometry().left(), Editor.contentsRect().left());
}

// A page that comes in batches has its margin sized for its last line from
// the first batch on: a margin that widened when the last lines came in would
// change the text's width and lay every line of the page out again.
TEST_F(LineNumbers, APageComingInBatchesHasItsMarginFromTheStart)
{
    const QString Name = LargePageFile();
    ASSERT_FALSE(Name.isEmpty());

    // Width of the margin for the empty editor, before the load starts.
    const int Empty = Numbers.AreaWidth();
    Editor.LoadFromFile(Name);
    // LoadFromFile returns while the page is still coming in, so the width below is the one the
    // first batch gave.
    ASSERT_TRUE(Editor.Loading());
    const int Loading = Numbers.AreaWidth();
    EXPECT_GT(Loading, Empty) << "five digits from the first batch on";
    EXPECT_EQ(Editor.viewport()->geometry().left(), Editor.contentsRect().left() + Loading);
    WaitForTheLoad(Editor);
    ASSERT_FALSE(Editor.Loading());
    EXPECT_EQ(Editor.blockCount(), PageLines);
    EXPECT_EQ(Numbers.AreaWidth(), Loading);
}

// The text's width is settled before the page's first line goes in, the
// margin's and the scroll bar's room taken, and stays so to the end: Qt's
// layout remembers its widest line by number, and a change of width left
// that number behind to make it measure every line of the page again, with
// a layout for each that took most of the memory of the page's text.
TEST_F(LineNumbers, APageComingInBatchesKeepsTheTextsWidthFromItsFirstLine)
{
    const QString Name = LargePageFile();
    ASSERT_FALSE(Name.isEmpty());
    // contentsChange fires at each batch, recording the text's width at that moment.
    std::vector<int> Widths;  // the text's width at each change of the text
    QObject::connect(Editor.document(), &QTextDocument::contentsChange,
                     [&] { Widths.push_back(Editor.viewport()->width()); });

    Editor.LoadFromFile(Name);
    ASSERT_TRUE(Editor.Loading());
    EXPECT_TRUE(Editor.verticalScrollBar()->isVisible());
    WaitForTheLoad(Editor);
    ASSERT_FALSE(Editor.Loading());
    QCoreApplication::processEvents();
    // The width after the load has settled is added as the last entry.
    Widths.push_back(Editor.viewport()->width());

    // More than three entries show that the page came in more than one batch.
    ASSERT_GT(Widths.size(), 3u);
    // Every recorded width must equal the final one.
    EXPECT_EQ(std::count(Widths.begin(), Widths.end(), Widths.back()), static_cast<long>(Widths.size()));
    EXPECT_TRUE(Editor.verticalScrollBar()->isVisible());
    EXPECT_EQ(Editor.verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
}

TEST_F(LineNumbers, TheVisibleLinesAreNumbered)
{
    Editor.setPlainText(Lines(200));

    // Each line's number is drawn in the top part of its own line only:
    // ink in the rows of the first line and of a line far down the screen.
    const auto InkInRows = [&](int Top, int Bottom) {
        const QImage Shot = Numbers.grab().toImage();
        const QRgb Background = Shot.pixel(0, Top);
        int Ink = 0;
        for (int Y = Top; Y < Bottom && Y < Shot.height(); ++Y)
            for (int X = 0; X < Shot.width(); ++X)
                Ink += Shot.pixel(X, Y) != Background;
        return Ink;
    };
    const QTextBlock First = Editor.document()->firstBlock();
    const QRect FirstLine = Editor.cursorRect(QTextCursor(First));
    EXPECT_GT(InkInRows(FirstLine.top(), FirstLine.bottom()), 0);
    // Block number 9 is the tenth line.
    const QRect TenthLine = Editor.cursorRect(QTextCursor(Editor.document()->findBlockByNumber(9)));
    EXPECT_GT(InkInRows(TenthLine.top(), TenthLine.bottom()), 0);
}

// ---------------------------------------------------------------------------
// The status bar

TEST(DocumentStatus, ShowsLineAndColumnInCharacters)
{
    TRichEdit Editor;
    QStatusBar Bar;
    TDocumentStatus Status(Bar);
    Status.Follow(Editor);
    // Positions count UTF-16 units: a is 0, the line break 2, the tab 3, c 4, the emoji takes 5
    // and 6, and d is 7.
    Editor.setPlainText(QString::fromUtf8("ab\n\tc\U0001F600d"));

    struct TCase {
        int Position;
        const char* Shown;
    } const Cases[] = {
        {0, "Line 1, Column 1"},
        {2, "Line 1, Column 3"},
        {3, "Line 2, Column 1"},
        {4, "Line 2, Column 2"},  // a tab is one character
        {7, "Line 2, Column 4"},  // behind the emoji: two UTF-16 units, one character
        {8, "Line 2, Column 5"},
    };
    for (const TCase& C : Cases) {
        Editor.SetSelStart(C.Position);
        EXPECT_EQ(Status.Position->text(), C.Shown) << C.Position;
    }
}

TEST(DocumentStatus, ShowsTheEncodingTheLineBreaksAndUnsavedChanges)
{
    QTemporaryDir Dir;
    TRichEdit Editor;
    QStatusBar Bar;
    TDocumentStatus Status(Bar);
    Status.Follow(Editor);
    // Before any load the bar shows the defaults: UTF-8, CR LF, and no unsaved changes.
    EXPECT_EQ(Status.Encoding->text(), "UTF-8");
    EXPECT_EQ(Status.LineBreak->text(), "CR LF");
    EXPECT_EQ(Status.Modified->text(), "");

    // A load says what it found, without being asked.
    const struct {
        // The "s" literal keeps the embedded zero bytes of the UTF-16 text in the string. Plain
        // ASCII with LF is shown as Windows-1252; a UTF-16 little-endian byte-order mark gives
        // UTF-16 LE; a page with UTF-8 sequences and one CR LF among LFs gives UTF-8 and "LF
        // (mixed)".
        std::string Bytes;
        const char* Encoding;
        const char* LineBreak;
    } Loads[] = {
        {"<p>a</p>\n<p>b</p>\n", "Windows-1252", "LF"},
        {"\xFF\xFE<\0p\0>\0\r\0\n\0"s, "UTF-16 LE", "CR LF"},
        {"<p>\xC2\xA7</p>\n<p>b</p>\r\n<p>c</p>\n", "UTF-8", "LF (mixed)"},
    };
    for (const auto& Load : Loads) {
        WriteBytes(Dir.filePath("page.htm"), QByteArray::fromStdString(Load.Bytes));
        Editor.LoadFromFile(Dir.filePath("page.htm"));
        EXPECT_EQ(Status.Encoding->text(), Load.Encoding);
        EXPECT_EQ(Status.LineBreak->text(), Load.LineBreak);
    }

    // The editor is shown so that the key clicks reach it.
    Editor.show();
    QTest::keyClicks(&Editor, "x");
    EXPECT_EQ(Status.Modified->text(), "Modified");
    Editor.SetModified(false);
    EXPECT_EQ(Status.Modified->text(), "");
}

// ---------------------------------------------------------------------------
// The program's state file

TEST(ProgramState, KeepsTheTenLatestFilesThatStillExist)
{
    // Removing the state file first means no recent file from an earlier run is counted.
    QFile::remove(TProgramState::FileName());
    QTemporaryDir Dir;
    QStringList Files;
    for (int I = 0; I < 12; ++I) {
        Files << Dir.filePath(QString("page%1.htm").arg(I));
        WriteBytes(Files.last(), "x");
        TProgramState::AddRecentFile(Files.last());
    }
    // Only the ten newest of the twelve are kept, newest first: Files[11] down to Files[2].
    QStringList Latest;
    for (int I = 11; I >= 2; --I)
        Latest << Files[I];
    EXPECT_EQ(TProgramState::RecentFiles(), Latest);

    TProgramState::AddRecentFile(Files[5]);  // opened again: to the top, once
    EXPECT_EQ(TProgramState::RecentFiles().first(), Files[5]);
    EXPECT_EQ(TProgramState::RecentFiles().count(Files[5]), 1);
    EXPECT_EQ(TProgramState::RecentFiles().size(), 10);

    // A file that no longer exists is dropped when the list is read, leaving nine.
    QFile::remove(Files[11]);
    EXPECT_FALSE(TProgramState::RecentFiles().contains(Files[11]));
    EXPECT_EQ(TProgramState::RecentFiles().size(), 9);
    EXPECT_TRUE(QFile::exists(TProgramState::FileName()));
    EXPECT_TRUE(TProgramState::FileName().startsWith(qEnvironmentVariable("XDG_STATE_HOME") + "/markwright/"));
}

// ---------------------------------------------------------------------------
// Dialogs that fit their font

TEST(SpecialTagEditor, AWiderFontGrowsTheDialogInsteadOfCuttingCaptions)
{
    TSpecialTagDlg Dialog;
    Dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Dialog));
    // The dialog starts at least at its designed size of 275 by 178.
    EXPECT_GE(Dialog.width(), 275);
    EXPECT_GE(Dialog.height(), 178);

    QFont Wide("DejaVu Sans");
    Wide.setPixelSize(19);
    Dialog.setFont(Wide);
    // The short wait lets the layout react to the new font before sizes are read.
    QTest::qWait(50);
    QApplication::processEvents();
    for (QWidget* Control : std::initializer_list<QWidget*>{Dialog.Label1, Dialog.Label3, Dialog.Label4,
                                                            Dialog.BitBtn1, Dialog.BitBtn2, Dialog.BitBtn3}) {
        SCOPED_TRACE(Control->objectName().toStdString());
        // Each control must be at least as large as it asks to be and lie wholly inside the
        // dialog.
        EXPECT_GE(Control->width(), Control->sizeHint().width());
        EXPECT_GE(Control->height(), Control->sizeHint().height());
        EXPECT_TRUE(Dialog.rect().contains(Control->geometry()));
    }
}

TEST(SpecialTagEditor, EachButtonHasAnAltKeyOfItsOwn)
{
    TSpecialTagDlg Dialog;
    std::set<QChar> Keys;
    for (const QPushButton* Button : {Dialog.BitBtn1, Dialog.BitBtn2, Dialog.BitBtn3}) {
        const QString Caption = Button->text();
        const qsizetype Amp = Caption.indexOf(u'&');
        ASSERT_GE(Amp, 0) << Caption.toStdString();
        // The letter after "&" is lower-cased and inserted into a set; insert reports false for a
        // letter already taken by another button.
        EXPECT_TRUE(Keys.insert(Caption.at(Amp + 1).toLower()).second) << Caption.toStdString();
    }
    EXPECT_EQ(Dialog.BitBtn1->text(), "&Ok");
    EXPECT_EQ(Dialog.BitBtn2->text(), "&Cancel");
}

TEST(SpecialTagEditor, ALongTagIsCutRatherThanWideningTheDialog)
{
    TSpecialTagDlg Dialog;
    Dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Dialog));
    const int Width = Dialog.width();
    // Eighty characters of tag text must not widen the dialog.
    Dialog.Edit1->setText(QString(80, u'x'));
    QApplication::processEvents();
    EXPECT_EQ(Dialog.width(), Width);
}

// ---------------------------------------------------------------------------
// The template chooser

TEST(TemplateChooser, OpensWithTheFirstRowSelectedSoThatEnterPicksIt)
{
    TSettingsFolder Settings;
    // The templates' path is set to the folder holding the two templates.
    Settings.Set("Html Templates/Path", Settings.Dir.path());
    WriteBytes(Settings.Dir.filePath("b.tpl"), "<p>b</p>");
    WriteBytes(Settings.Dir.filePath("A.tpl"), "<p>A</p>");
    TEditorWindow W;
    // Return on the freshly opened chooser must pick the first row, which is A.tpl's template
    // here.
    AnswerNextModal([&](QWidget& Dialog) {
        EXPECT_EQ(&Dialog, &W.Form->TemplateDialog());
        QTest::keyClick(&Dialog, Qt::Key_Return);
    });
    W.Form->Action("FileNew1")->trigger();
    EXPECT_EQ(W.Editor().Text(), "<p>A</p>");
}

// ---------------------------------------------------------------------------
// The file dialogs

TEST(FileDialogs, ShowEachPatternOnceAndOpenOffersStyleSheetsAndFormulas)
{
    TEditorWindow W;
    QStringList OpenFilters, SaveFilters;
    // Each answer is queued before its action is triggered, since the trigger waits in the dialog
    // until the answer closes it.
    AnswerNextModal([&](QWidget& Dialog) {
        if (auto* Files = qobject_cast<QFileDialog*>(&Dialog))
            OpenFilters = Files->nameFilters();
    });
    W.Form->Action("FileOpen1")->trigger();
    AnswerNextModal([&](QWidget& Dialog) {
        if (auto* Files = qobject_cast<QFileDialog*>(&Dialog))
            SaveFilters = Files->nameFilters();
    });
    W.Form->Action("FileSaveAs1")->trigger();

    // Open offers style sheets and formula files besides pages and templates; Save As only pages
    // and templates; each pattern appears once.
    EXPECT_EQ(OpenFilters, QStringList({"Html files (*.htm *.html)", "Template files (*.tpl)", "Style sheets (*.css)",
                                        "Formula files (*.ff1)", "All Files (*)"}));
    EXPECT_EQ(SaveFilters, QStringList({"Html files (*.htm *.html)", "Template files (*.tpl)", "All Files (*)"}));
    EXPECT_TRUE(W.Messages.isEmpty()) << W.Messages.join('\n').toStdString();
}

// ---------------------------------------------------------------------------
// The companion tool, About and the command line

TEST(CompanionTool, IsStartedAsAProgram)
{
    TSettingsFolder Settings;
    const QString Started = Settings.Dir.filePath("started");
    const QString Tool = Settings.Dir.filePath("wickett");
    // The tool is a shell script that writes a file; that file's appearance is the proof the tool
    // was started.
    WriteBytes(Tool, QString("#!/bin/sh\necho started > '%1'\n").arg(Started).toLocal8Bit());
    QFile::setPermissions(Tool, QFile::permissions(Tool) | QFile::ExeOwner);
    Settings.Set("Html Wickett/Path", Tool);

    TEditorWindow W;
    // The window starts the tool while it is being made; up to five seconds are allowed for the
    // file to appear.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(Started); }, 5000));
    EXPECT_TRUE(W.Messages.isEmpty());
}

TEST(About, ShowsTheVersionAndTheCopyright)
{
    TEditorWindow W;
    W.Form->Action("HelpAbout1")->trigger();
    ASSERT_EQ(W.Messages.size(), 1);
    const QStringList Lines = W.Messages[0].split('\n');
    ASSERT_EQ(Lines.size(), 3) << W.Messages[0].toStdString();
    EXPECT_EQ(Lines[0], "About Quorvane Markwright: Quorvane Markwright");
    EXPECT_TRUE(QRegularExpression("^Version \\d+\\.\\d+").match(Lines[1]).hasMatch()) << Lines[1].toStdString();
    EXPECT_EQ(Lines[1], "Version " + ProgramVersion());
    EXPECT_TRUE(Lines[2].startsWith(QString::fromUtf8("Copyright \u00A9 "))) << Lines[2].toStdString();
}

TEST(CommandLine, VersionAndHelpAnswerWithoutADisplay)
{
    struct TCase {
        const char* Argument;
        const char* Begins;
    } const Cases[] = {
        {"--version", "markwright "},
        {"--help", "Usage: markwright [OPTION]... [FILE]\n"},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Argument);
        QProcess Program;
        // The display variables are removed so that the program has to answer these options
        // without any window system.
        QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
        for (const char* Name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            Environment.remove(Name);
        Program.setProcessEnvironment(Environment);
        Program.start(MARKWRIGHT_PROGRAM, {C.Argument});
        ASSERT_TRUE(Program.waitForFinished(10000));
        EXPECT_EQ(Program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(Program.exitCode(), 0);
        const QString Out = QString::fromLocal8Bit(Program.readAllStandardOutput());
        EXPECT_TRUE(Out.startsWith(C.Begins)) << Out.toStdString();
        // Nothing may be written to standard error.
        EXPECT_TRUE(Program.readAllStandardError().isEmpty());
    }
    QProcess Version;
    Version.start(MARKWRIGHT_PROGRAM, {"--version"});
    ASSERT_TRUE(Version.waitForFinished(10000));
    EXPECT_EQ(QString::fromLocal8Bit(Version.readAllStandardOutput()),
              "markwright " + ProgramVersion() + "\n" + CopyrightLine() + "\n");
}

// ---------------------------------------------------------------------------
// The window

namespace {

// A window with a fresh state file: no recent files, the designed size.
struct TFreshWindow {
    // Declared before any window, this removes the state file before the window reads it.
    TFreshWindow() { QFile::remove(TProgramState::FileName()); }
};

QString PanelText(const TEditorWindow& W, const char* Panel)
{
    const auto* Label = W.Form->findChild<QLabel*>(Panel);
    // A missing panel yields a text naming it, so the comparison fails with that name instead of
    // dereferencing null.
    return Label ? Label->text() : QString("no panel ") + Panel;
}

} // namespace

TEST(Window, TheCaptionAndTheStatusBarShowUnsavedChanges)
{
    TEditorWindow W;
    EXPECT_EQ(ShownCaption(*W.Form), "Quorvane Markwright - Untitled");
    EXPECT_EQ(PanelText(W, "ModifiedPanel"), "");
    W.Editor().setFocus();
    QTest::keyClicks(&W.Editor(), "x");
    EXPECT_TRUE(W.Form->isWindowModified());
    // An unsaved change adds "*" to the caption.
    EXPECT_EQ(ShownCaption(*W.Form), "Quorvane Markwright - Untitled*");
    EXPECT_EQ(PanelText(W, "ModifiedPanel"), "Modified");
    W.Editor().SetModified(false);
    EXPECT_EQ(ShownCaption(*W.Form), "Quorvane Markwright - Untitled");
}

TEST(Window, TheStatusBarFollowsTheCaretAndTheFileLoaded)
{
    QTemporaryDir Dir;
    const QString Page = Dir.filePath("unix.htm");
    WriteBytes(Page, "<p>a</p>\n<p>b</p>\n");
    TEditorWindow W({Page});
    EXPECT_EQ(PanelText(W, "LineBreakPanel"), "LF");
    EXPECT_EQ(PanelText(W, "EncodingPanel"), "Windows-1252");
    W.Editor().SetSelStart(11);
    EXPECT_EQ(PanelText(W, "PositionPanel"), "Line 2, Column 3");
    // The hints still have the bar's message area.
    W.Form->statusBar()->showMessage("hint");
    EXPECT_EQ(W.Form->statusBar()->currentMessage(), "hint");
    EXPECT_TRUE(W.Form->findChild<QLabel*>("PositionPanel")->isVisible());
}

TEST(Window, CtrlGGoesToTheLineChosen)
{
    TEditorWindow W;
    W.Editor().SetSelStart(0);
    int AskedCurrent = 0, AskedLast = 0;
    W.Form->FGoToLineDialog = [&](int Current, int Last) {
        AskedCurrent = Current;
        AskedLast = Last;
        return 9;
    };
    W.Editor().setFocus();
    QTest::keyClick(&W.Editor(), Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(AskedCurrent, 1);
    EXPECT_EQ(AskedLast, 12);
    EXPECT_EQ(W.Editor().textCursor().blockNumber(), 8);
    EXPECT_EQ(W.Editor().textCursor().positionInBlock(), 0);
    EXPECT_EQ(PanelText(W, "PositionPanel"), "Line 9, Column 1");

    // Returning 0 stands for Cancel and leaves the caret where it was.
    W.Form->FGoToLineDialog = [](int, int) { return 0; };  // Cancel
    W.Form->Action("SearchGoToLine1")->trigger();
    EXPECT_EQ(W.Editor().textCursor().blockNumber(), 8);
}

TEST(Window, RecentFilesOpenFromTheFileMenuWithoutTheMissingOnes)
{
    TFreshWindow Fresh;
    QTemporaryDir Dir;
    const QString First = Dir.filePath("first.htm"), Second = Dir.filePath("second.htm");
    WriteBytes(First, "<p>first</p>");
    WriteBytes(Second, "<p>second</p>");
    TEditorWindow W;
    for (const QString& Page : {First, Second}) {
        // The open dialog is replaced by a function returning the page, so FileOpen1 opens it
        // without asking.
        W.Form->FOpenDialog = [Page] { return Page; };
        W.Form->Action("FileOpen1")->trigger();
    }
    const QString Gone = Dir.filePath("gone.htm");
    WriteBytes(Gone, "x");
    W.Form->OpenFile(Gone);
    // Gone was opened and thus added to the recent files, then deleted.
    QFile::remove(Gone);

    QMenu& Recent = W.Form->RecentFilesMenu();
    // The menu's items are made when it is about to show, so the signal is emitted by hand here.
    emit Recent.aboutToShow();
    QStringList Items;
    for (const QAction* Item : Recent.actions())
        Items << Item->text();
    // Items are numbered with "&" for their key, newest first, and the deleted file is left out.
    EXPECT_EQ(Items, QStringList({"&1 " + Second, "&2 " + First}));

    Recent.actions().at(1)->trigger();
    EXPECT_EQ(W.Editor().Text(), "<p>first</p>");
    EXPECT_EQ(W.Form->FileName(), First);
}

TEST(Window, AFileDroppedOntoTheWindowIsOpened)
{
    TFreshWindow Fresh;
    QTemporaryDir Dir;
    const QString Page = Dir.filePath("dropped.htm");
    WriteBytes(Page, "<b>dropped</b>");
    TSettingsFolder Settings;
    ChooseOneDocumentPerWindow();  // each drop opens the page again in its place
    TEditorWindow W;
    // Straight to the window; and to the edit control's viewport, where a
    // drop on the text arrives, entered first: the application hands a drop
    // only to the widget that took the drag's entry.
    const auto OnText = [&](QDropEvent& Drop) {
        // The enter event must be sent and accepted first, since a drop only goes to the widget
        // that accepted the drag's entry.
        QWidget* Text = W.Editor().viewport();
        QDragEnterEvent Enter(QPoint(10, 10), Qt::CopyAction, Drop.mimeData(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Text, &Enter);
        EXPECT_TRUE(Enter.isAccepted());
        QApplication::sendEvent(Text, &Drop);
    };
    const std::pair<const char*, std::function<void(QDropEvent&)>> Targets[] = {
        {"on the window", [&](QDropEvent& Drop) { static_cast<QObject*>(W.Form.get())->event(&Drop); }},
        {"on the text", OnText}};
    for (const auto& [Where, DropOn] : Targets) {
        SCOPED_TRACE(Where);
        // The document is emptied before each drop so the text checked below can only come from
        // the dropped file.
        SetDocument(W.Editor(), "", 0);
        QMimeData Data;
        Data.setUrls({QUrl::fromLocalFile(Page)});
        Data.setText(Page);  // file managers offer the name as text too
        QDropEvent Drop(QPointF(10, 10), Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
        // Ignored first, the event's accepted state afterwards can only come from the handler.
        Drop.ignore();
        DropOn(Drop);
        EXPECT_TRUE(Drop.isAccepted());
        EXPECT_EQ(W.Editor().Text(), "<b>dropped</b>");
        EXPECT_EQ(W.Form->FileName(), Page);
        // The dropped page is coloured as an opened page is: the format at its first character
        // starts with "bold".
        EXPECT_EQ(FormatAt(W.Editor(), 0).left(4), "bold");
    }
    // The dropped file becomes the newest recent file.
    EXPECT_EQ(TProgramState::RecentFiles().value(0), Page);
}

TEST(Window, RemembersItsSizeAndPlaceAndTheViewMenu)
{
    TFreshWindow Fresh;
    {
        TEditorWindow First;
        // On the first run both View items start checked.
        EXPECT_EQ(First.Form->geometry().size(), QSize(580, 307)) << "the first run keeps the designed size";
        EXPECT_TRUE(First.Form->Action("ViewLineNumbers1")->isChecked());
        EXPECT_TRUE(First.Form->Action("ViewWordWrap1")->isChecked());
        First.Form->setGeometry(40, 50, 500, 280);
        First.Form->Action("ViewLineNumbers1")->trigger();
        First.Form->Action("ViewWordWrap1")->trigger();
        EXPECT_FALSE(First.Form->LineNumbers().isVisible());
        EXPECT_EQ(First.Editor().lineWrapMode(), QPlainTextEdit::NoWrap);
        // Closing the first window inside its scope is what stores its size and View choices for
        // the second.
        First.Form->close();
    }
    TEditorWindow Second;
    EXPECT_EQ(Second.Form->geometry().size(), QSize(500, 280));
    EXPECT_FALSE(Second.Form->Action("ViewLineNumbers1")->isChecked());
    EXPECT_FALSE(Second.Form->LineNumbers().isVisible());
    EXPECT_EQ(Second.Editor().lineWrapMode(), QPlainTextEdit::NoWrap);
    Second.Form->Action("ViewLineNumbers1")->trigger();
    EXPECT_TRUE(Second.Form->LineNumbers().isVisible());
    EXPECT_GT(Second.Form->LineNumbers().width(), 0);
}

TEST(Window, TabStopsAreTheDocumentsHalfInch)
{
    TEditorWindow W;
    // Half of the logical horizontal dots per inch is half an inch.
    EXPECT_DOUBLE_EQ(W.Editor().tabStopDistance(), W.Editor().logicalDpiX() / 2.0);
}

TEST(Window, AFontCanBeChosenInTheSettings)
{
    TSettingsFolder Settings;
    {
        TEditorWindow W;
        // Without the setting, the editor uses its default family.
        EXPECT_EQ(W.Editor().document()->defaultFont().family(), "MS Sans Serif");
    }
    // "monospace" selects the system's fixed-width font.
    Settings.Set("Markwright/Font", "monospace");
    TEditorWindow W;
    EXPECT_EQ(W.Editor().document()->defaultFont().family(),
              QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
}

TEST(Window, SaveWithoutTheDialogWhenTheSettingsSaySo)
{
    TSettingsFolder Settings;
    const QString Page = Settings.Dir.filePath("page.htm");
    WriteBytes(Page, "<p>a</p>");
    // Each call opens a new window on the page, types "x" at its start and triggers the action.
    // The replaced save dialog counts itself and returns an empty name, which cancels that save.
    const auto SaveAndCountDialogs = [&](const char* Action) {
        TEditorWindow W({Page});
        int Dialogs = 0;
        W.Form->FSaveDialog = [&](const QString&) {
            ++Dialogs;
            return QString();
        };
        W.Editor().SetSelStart(0);
        W.Editor().setFocus();
        QTest::keyClicks(&W.Editor(), "x");
        W.Form->Action(Action)->trigger();
        return Dialogs;
    };
    EXPECT_EQ(SaveAndCountDialogs("FileSave1"), 1) << "Save shows the dialog by default";
    // The file is only opened for reading after the last save, so what it holds is that save's
    // result.
    QFile File(Page);
    Settings.Set("Markwright/SaveWithoutDialog", true);
    EXPECT_EQ(SaveAndCountDialogs("FileSaveAs1"), 1) << "Save As always asks";
    EXPECT_EQ(SaveAndCountDialogs("FileSave1"), 0);
    ASSERT_TRUE(File.open(QIODevice::ReadOnly));
    // Only the save made without the dialog wrote the file, so it holds the one typed "x" before
    // the old text.
    EXPECT_EQ(File.readAll(), "x<p>a</p>");
}

TEST(Window, RedoIsEnabledAsUndoIsAndAnswersBothKeys)
{
    TEditorWindow W;
    SetDocument(W.Editor(), "", 0);
    W.Editor().setFocus();
    // Redo starts disabled, with no step undone yet.
    EXPECT_FALSE(W.Form->Action("EditRedo1")->isEnabled());
    EXPECT_TRUE(W.Form->Action("EditRedo1")->shortcuts().contains(QKeySequence("Ctrl+Y")));
    // The same round is run for Ctrl+Shift+Z and for Ctrl+Y: type, undo, redo.
    for (const QKeyCombination Redo : {Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_Z,
                                       Qt::ControlModifier | Qt::Key_Y}) {
        QTest::keyClicks(&W.Editor(), "a");
        const QString Typed = W.Editor().Text();
        QTest::keyClick(&W.Editor(), Qt::Key_Z, Qt::ControlModifier);
        EXPECT_NE(W.Editor().Text(), Typed);
        EXPECT_TRUE(W.Form->Action("EditRedo1")->isEnabled());
        QTest::keyClick(&W.Editor(), Redo.key(), Redo.keyboardModifiers());
        EXPECT_EQ(W.Editor().Text(), Typed);
        // After the redo nothing is left to redo, so the action is disabled again.
        EXPECT_FALSE(W.Form->Action("EditRedo1")->isEnabled());
    }
}

TEST(Window, FindStartsFromTheSelectedText)
{
    TEditorWindow W;
    SetDocument(W.Editor(), "one two\nthree", 0);
    // Selecting 3 characters from position 4 selects "two".
    Select(W.Editor(), 4, 3);
    W.Editor().setFocus();
    QTest::keyClick(&W.Editor(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(W.Form->FindDialog1().isVisible());
    EXPECT_EQ(W.Form->FindDialog1().FindText(), "two");
    W.Form->FindDialog1().hide();

    // From position 4, six characters run through "two", the line break and "th".
    Select(W.Editor(), 4, 6);  // across a line break: the dialog keeps its text
    W.Form->Action("EditReplace1")->trigger();
    EXPECT_TRUE(W.Form->ReplaceDialog1().isVisible());
    EXPECT_EQ(W.Form->ReplaceDialog1().FindText(), "");
    W.Form->ReplaceDialog1().hide();
}

// A dark palette set on the desktop while the program runs: the drawn
// pictures take its text colour, the editor shows its colours with contrast.
TEST(Window, FollowsTheDesktopsPaletteInItsPicturesAndItsColours)
{
    TEditorWindow W;
    const QPalette Light = QApplication::palette();
    // The guard puts the light palette back when the test ends, whether or not it fails.
    const auto Restore = qScopeGuard([&] { QApplication::setPalette(Light); });
    // The darkest and the lightest ink of the drawn pictures of "<#>" and
    // the rule.
    const auto Ink = [&](const char* Action) {
        const QImage Picture = W.Form->Action(Action)->icon().pixmap(16, 16).toImage();
        int Lightest = 0;
        for (int Y = 0; Y < Picture.height(); ++Y)
            for (int X = 0; X < Picture.width(); ++X)
                if (qAlpha(Picture.pixel(X, Y)) > 200)
                    Lightest = std::max(Lightest, qGray(Picture.pixel(X, Y)));
        return Lightest;
    };
    for (const char* Action : {"SpecialTags", "HRTag"})
        EXPECT_LT(Ink(Action), 100) << Action;

    QPalette Dark = Light;
    // A dark background and light text are set for the three roles of each kind.
    for (const QPalette::ColorRole Role : {QPalette::Base, QPalette::Window, QPalette::Button})
        Dark.setColor(Role, QColor(0x23, 0x26, 0x29));
    for (const QPalette::ColorRole Role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        Dark.setColor(Role, QColor(0xef, 0xf0, 0xf1));
    QApplication::setPalette(Dark);
    QApplication::processEvents();
    for (const char* Action : {"SpecialTags", "HRTag"})
        EXPECT_GT(Ink(Action), 200) << Action;
    int Over = 0;
    // The formats laid over the editor's lines are counted; the page a new window opens with must
    // show some colouring under the dark palette.
    for (QTextBlock Line = W.Editor().document()->begin(); Line.isValid(); Line = Line.next())
        Over += static_cast<int>(Line.layout()->formats().size());
    EXPECT_GT(Over, 0) << "the template's comment is shown lighter than navy";
}
