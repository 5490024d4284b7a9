// The main window under Qt's offscreen platform: start-up, the action table,
// the coloured paste and the document commands, driven through the real
// widgets and read back from the document's text and character formats.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <QToolBar>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <csignal>
#include <memory>
#include <random>

#include "EditorWindow.h"
#include "Loading.h"
#include "editor/DocumentGuard.h"
#include "editor/Pictures.h"
#include "colour/RtfConv.h"
#include "platform/LongLines.h"

using namespace std::string_literals;

namespace {

// The text a new window shows; tests compare the editor's text against it.
const QString TemplateText = QString(THtmlForm::DefaultTemplate);

using TWindow = TEditorWindow;

// The parts of a character's format that the tests compare: weight as a flag, italic, point size
// and colour.
struct TShownFormat {
    bool Bold;
    bool Italic;
    double Points;
    QColor Color;
};

// The format of the character at Index of the text (the one behind it),
// wherever the pieces of a long line put it in the control.
TShownFormat ShownFormatAt(const TRichEdit& Editor, int Index)
{
    // Positions in the control can run ahead of text indices, because the pieces of a long line
    // add joining separators. The loop steps forward until the position maps to Index and does not
    // sit on such a separator.
    int Position = Index;
    while (Editor.TextIndexOf(Position) < Index || IsJoiningSeparator(*Editor.document(), Position))
        ++Position;
    QTextCursor Cursor(Editor.document());
    // QTextCursor::charFormat reports the character before the cursor, so the cursor goes one past
    // the character to read.
    Cursor.setPosition(Position + 1);
    const QTextCharFormat F = Cursor.charFormat();
    // A foreground with no brush draws in the default colour, which the tests count as black.
    const QColor Color = F.foreground().style() == Qt::NoBrush ? QColor(Qt::black) : F.foreground().color();
    // Any weight from QFont::Bold up counts as bold.
    return {F.fontWeight() >= QFont::Bold, F.fontItalic(), F.fontPointSize(), Color};
}

// The look of a tag: every character from Start for Length characters is bold at 9 points.
void ExpectTag(const TRichEdit& Editor, int Start, int Length)
{
    for (int I = Start; I < Start + Length; ++I) {
        const TShownFormat F = ShownFormatAt(Editor, I);
        EXPECT_TRUE(F.Bold) << "at " << I;
        EXPECT_EQ(F.Points, 9) << "at " << I;
    }
}

// The look of plain text: not bold, not italic, 10 points, black.
void ExpectPlain(const TRichEdit& Editor, int Start, int Length)
{
    for (int I = Start; I < Start + Length; ++I) {
        const TShownFormat F = ShownFormatAt(Editor, I);
        EXPECT_FALSE(F.Bold) << "at " << I;
        EXPECT_FALSE(F.Italic) << "at " << I;
        EXPECT_EQ(F.Points, 10) << "at " << I;
        EXPECT_EQ(F.Color, QColor(Qt::black)) << "at " << I;
    }
}

QString ClipboardFormats()
{
    const QMimeData* Data = QApplication::clipboard()->mimeData();
    // No mime data gives an empty list. Sorting makes the joined string independent of the order
    // the platform lists formats in.
    QStringList Formats = Data ? Data->formats() : QStringList();
    Formats.sort();
    return Formats.join(',');
}

QByteArray ReadBytes(const QString& FileName)
{
    QFile File(FileName);
    // EXPECT rather than ASSERT, so a failed open is reported while the helper still returns what
    // readAll gives.
    EXPECT_TRUE(File.open(QIODevice::ReadOnly)) << FileName.toStdString();
    return File.readAll();
}

void WriteBytes(const QString& FileName, const QByteArray& Bytes)
{
    QFile File(FileName);
    // An ASSERT here ends only this helper; the calling test goes on to its next line.
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.write(Bytes);
}

// Closes the next modal run of the template chooser through Answer, and
// cancels it if Answer left it open, so that no test can hang on it.
void AnswerNextDialog(THtmlForm& Form, const std::function<void(TTemplateDialog&)>& Answer)
{
    // A zero-delay timer fires once the event loop turns, which happens inside the modal run the
    // command starts. Answer therefore acts on the open dialog.
    QTimer::singleShot(0, [&Form, Answer] {
        // Lets the dialog show and lay out its list before Answer clicks on its rows.
        QApplication::processEvents();
        TTemplateDialog& Dialog = Form.TemplateDialog();
        Answer(Dialog);
        // A dialog still open would keep the modal run, and the test, waiting. Rejecting it ends
        // the run.
        if (Dialog.isVisible()) {
            ADD_FAILURE() << "the template chooser stayed open";
            Dialog.reject();
        }
    });
}

// ---------------------------------------------------------------------------
// Start-up

TEST(StartUp, WithoutArgumentsShowsTheColouredTemplate)
{
    // Set before the window starts, so the test can see that start-up leaves the clipboard as it
    // was.
    QApplication::clipboard()->setText("whatever was there");
    TWindow W;
    EXPECT_EQ(ShownCaption(*W.Form), "Quorvane Markwright - Untitled");
    EXPECT_EQ(W.Editor().Text(), TemplateText);
    EXPECT_EQ(W.Editor().document()->blockCount(), 12);
    EXPECT_EQ(W.Editor().document()->findBlockByNumber(6).text(),
              "<!-- Template for Quorvane Markwright and Pembrix Editor -->");
    EXPECT_FALSE(W.Editor().Modified());
    EXPECT_EQ(QApplication::clipboard()->text(), "whatever was there");

    // The first six characters, "<html>", show as a tag.
    ExpectTag(W.Editor(), 0, 6);  // <html>
    const int Comment = TemplateText.indexOf("<!--");
    // Adding 3, the length of "-->", puts CommentEnd just past the comment. Every character from
    // "<!--" through "-->" is italic, not bold, and navy (0, 0, 128).
    const int CommentEnd = TemplateText.indexOf("-->") + 3;
    for (int I = Comment; I < CommentEnd; ++I) {
        const TShownFormat F = ShownFormatAt(W.Editor(), I);
        EXPECT_TRUE(F.Italic && !F.Bold) << I;
        EXPECT_EQ(F.Color, QColor(0, 0, 128)) << I;
    }
    const int Text = TemplateText.indexOf("[Enter Text Here]");
    // 17 is the length of "[Enter Text Here]", which shows as plain text.
    ExpectPlain(W.Editor(), Text, 17);
    EXPECT_TRUE(W.Messages.isEmpty()) << W.Messages.join('\n').toStdString();
}

// The template is what the program puts in a new document, not an edit of
// the user's: Undo finds nothing to take back, and leaves it coloured and
// unmodified.
TEST(StartUp, TheTemplateIsNoStepToUndo)
{
    TWindow W;
    EXPECT_FALSE(W.Editor().CanUndo());
    const QString Before = Formats(W.Editor());
    W.Editor().setFocus();
    // Both the key and the command itself are tried. Neither may change the text, its formats or
    // the modified state.
    QTest::keyClick(&W.Editor(), Qt::Key_Z, Qt::ControlModifier);
    W.Form->EditUndo1Execute(nullptr);
    EXPECT_EQ(W.Editor().Text(), TemplateText);
    EXPECT_EQ(Formats(W.Editor()), Before);
    EXPECT_FALSE(W.Editor().Modified());
    EXPECT_EQ(ShownCaption(*W.Form), "Quorvane Markwright - Untitled");
}

TEST(StartUp, WithAnExistingPageShowsItColouredAndLeavesTheClipboard)
{
    QTemporaryDir Dir;
    const QString Page = Dir.filePath("page.HTM");
    // The file ends its first line with CR LF, and the editor's text holds a single LF in its
    // place. The upper-case extension is coloured like any other page.
    WriteBytes(Page, "<b>x</b>\r\n&amp;");
    QApplication::clipboard()->setText("keep me");
    TWindow W({Page});
    EXPECT_EQ(ShownCaption(*W.Form), "Quorvane Markwright - " + Page);
    EXPECT_EQ(W.Editor().Text(), "<b>x</b>\n&amp;");
    // Worked through the text "<b>x</b>\n&amp;": "<b>" at 0 to 2 is a tag, "x" at 3 is plain,
    // "</b>" at 4 to 7 is a tag, and the entity from 9 is green.
    ExpectTag(W.Editor(), 0, 3);
    ExpectPlain(W.Editor(), 3, 1);
    ExpectTag(W.Editor(), 4, 4);
    EXPECT_EQ(ShownFormatAt(W.Editor(), 9).Color, QColor(0, 128, 0));
    EXPECT_EQ(QApplication::clipboard()->text(), "keep me");
    EXPECT_FALSE(W.Editor().Modified());
    // A freshly opened page has no selection and no step to undo, so Cut, Copy and Undo start
    // disabled.
    EXPECT_FALSE(W.Form->Action("EditCut1")->isEnabled());
    EXPECT_FALSE(W.Form->Action("EditCopy1")->isEnabled());
    EXPECT_FALSE(W.Form->Action("EditUndo1")->isEnabled());
}

TEST(StartUp, WithAMissingOrUntitledNameShowsTheTemplateUnderThatName)
{
    QTemporaryDir Dir;
    // A name with no file behind it and the name UNTITLED both show the template, yet keep the
    // name given.
    for (const QString& Name : {Dir.filePath("missing.htm"), QString("UNTITLED")}) {
        TWindow W({Name});
        EXPECT_EQ(ShownCaption(*W.Form), "Quorvane Markwright - " + Name);
        EXPECT_EQ(W.Form->FileName(), Name);
        EXPECT_EQ(W.Editor().Text(), TemplateText);
        EXPECT_FALSE(W.Editor().Modified());
    }
}

// ---------------------------------------------------------------------------
// The action table

struct TActionCase {
    // One expected row per action. Shortcut is in QKeySequence's portable text form, and an empty
    // string means no shortcut.
    const char* Name;
    const char* Category;
    const char* Caption;
    const char* ShortHint;
    const char* LongHint;
    bool HasImage;
    const char* Shortcut;
};

// The order of rows does not matter, since each action is looked up by its object name. The row
// count must equal the window's action count.
const TActionCase Actions[] = {
    {"FileNew1", "File", "&New", "New", "Create a new file", true, "Ctrl+N"},
    {"FileOpen1", "File", "&Open", "Open", "Open a file", true, "Ctrl+O"},
    {"FileSave1", "File", "&Save", "Save", "Save current file", true, "Ctrl+S"},
    {"FileSaveAs1", "File", "Save &As...", "Save As", "Save current file with different name", false, "Ctrl+Shift+S"},
    {"FileSaveEncoding1", "File", "Save with &Encoding...", "Save with Encoding", "Save current file in another encoding",
     false, ""},
    {"FileReopenEncoding1", "File", "Reopen &with Encoding...", "Reopen with Encoding",
     "Read current file again in another encoding", false, ""},
    {"FileReload1", "File", "Reloa&d", "Reload", "Read current file again from the disk", false, "F5"},
    {"FilePrintPreview1", "File", "Print Pre&view...", "Print Preview", "Show the pages as they would print", false, ""},
    {"FileClose1", "File", "&Close", "Close", "Close the current document", false, "Ctrl+W"},
    {"ViewNextTab1", "View", "&Next Tab", "Next Tab", "Show the document of the next tab", false, "Ctrl+Tab"},
    {"ViewPreviousTab1", "View", "Pre&vious Tab", "Previous Tab", "Show the document of the tab before", false,
     "Ctrl+Shift+Tab"},
    {"FileExit1", "File", "E&xit", "Exit", "Exit application", false, "Ctrl+Q"},
    {"EditCut1", "Edit", "Cu&t", "Cut", "Cuts the selection and puts it on the Clipboard", true, "Ctrl+X"},
    {"EditCopy1", "Edit", "&Copy", "Copy", "Copies the selection and puts it on the Clipboard", true, "Ctrl+C"},
    {"EditPaste1", "Edit", "&Paste", "Paste", "Inserts Clipboard contents", true, "Ctrl+V"},
    {"ToolsSettings1", "Tools", "&Settings...", "Settings", "Change the program's settings", false, "Ctrl+,"},
    {"HelpAbout1", "Help", "&About...", "About", "Displays program information, version number, and copyright", false, ""},
    {"EditSelectAll1", "Edit", "Select &All", "Select All", "Select the entire document", false, ""},
    {"EditDelete1", "Edit", "&Delete", "Delete", "Deletes selection", true, ""},
    {"EditUndo1", "Edit", "&Undo", "Undo", "Undo last action", true, "Ctrl+Z"},
    {"EditFind1", "Edit", "&Find", "Find", "Find text in document", true, "Ctrl+F"},
    {"EditReplace1", "Edit", "&Replace", "Replace", "Replace text in document", true, "Ctrl+H"},
    {"SpecialTags", "Insert", "&Special <#...> Tags", "Special Tags", "Enter WebBroker special tags", true, ""},
    {"LaunchBrowser", "File", "&Browse", "Launch", "Launch your browser", false, ""},
    {"FilePrintCmd", "File", "&Print", "Print", "Print current file.", true, "Ctrl+P"},
    {"BoldTag", "Insert", "Bold Tags", "Bold Tags", "Insert bold tags at cursor", true, "Ctrl+B"},
    {"ItalicTag", "Insert", "Italic Tags", "Italic Tags", "Insert italic tags at cursor", true, "Ctrl+I"},
    {"UnderlineTag", "Insert", "Underline Tags", "Underline Tags", "Insert underline tags at cursor", true, "Ctrl+U"},
    {"HRTag", "Insert", "Horz. Rule", "HR Tag", " Insert horizontal rule tag at cursor", true, "Ctrl+Shift+H"},
    {"ParaTag", "Insert", "Para. Tag", "P Tag", " Insert paragraph tag at cursor", true, "Ctrl+Shift+P"},
    {"BRTag", "Insert", "Line Break", "BR Tag", "Insert line break tag at cursor", true, "Ctrl+Return"},
    {"EditRedo1", "Edit", "Red&o", "Redo", "Redo the last action undone", false, "Ctrl+Shift+Z"},
    {"SearchGoToLine1", "Edit", "Go to L&ine...", "Go to Line", "Move to a line by its number", false, "Ctrl+G"},
    {"SearchFindNext1", "Edit", "Find &Next", "Find Next", "Find the next occurrence of the last search", false, "F3"},
    {"SearchFindPrevious1", "Edit", "Find Pre&vious", "Find Previous", "Find the previous occurrence of the last search",
     false, "Shift+F3"},
    {"ViewLineNumbers1", "View", "&Line Numbers", "Line Numbers", "Show or hide the line numbers", false, ""},
    {"ViewWordWrap1", "View", "&Word Wrap", "Word Wrap", "Wrap long lines at the window's edge", false, ""},
    {"ViewCurrentLine1", "View", "&Highlight Current Line", "Highlight Current Line",
     "Show the caret's line on a background of its own", false, ""},
    {"ViewWhiteSpace1", "View", "Show White &Space", "Show White Space", "Draw spaces as dots and tabs as arrows", false,
     ""},
    {"ViewZoomIn1", "View", "Zoom &In", "Zoom In", "Show the text larger", false, "Ctrl++"},
    {"ViewZoomOut1", "View", "Zoom &Out", "Zoom Out", "Show the text smaller", false, "Ctrl+-"},
    {"ViewZoomReset1", "View", "&Reset Zoom", "Reset Zoom", "Show the text at its own size", false, "Ctrl+0"},
    {"ViewClassicColouring1", "View", "&Classic Colouring", "Classic Colouring",
     "Colour HTML pages as markup alone, their scripts and style sheets as text", false, ""},
    {"EditMatchingTag1", "Edit", "&Matching Tag", "Matching Tag", "Move to the partner of the start or end tag at the caret",
     false, "Ctrl+Shift+M"},
    {"EditSelectElement1", "Edit", "Select &Element", "Select Element",
     "Select the element around the selection; again, the element around that", false, "Ctrl+Shift+E"},
    {"EditExpandAbbreviation1", "Edit", "E&xpand Abbreviation", "Expand Abbreviation",
     "Write out the abbreviation before the caret (ul>li*3) as its markup; Tab does it too", false, "Ctrl+Shift+Y"},
    {"EditToggleComment1", "Edit", "To&ggle Comment", "Toggle Comment",
     "Comment the selection or the line out, as markup, style sheet or script writes it; again, in", false, "Ctrl+/"},
    {"EditWrapTag1", "Edit", "&Wrap in Tag...", "Wrap in Tag",
     "Put the selection, or the word at the caret, into an element whose start tag you type", false, "Ctrl+Shift+W"},
    {"EditRemoveTags1", "Edit", "Remove Tag&s", "Remove Tags",
     "Take away the start and end tags of the element at the caret, keeping what it holds", false, "Ctrl+Shift+R"},
    {"EditComplete1", "Edit", "Comp&lete Name", "Complete Name",
     "Offer the element, attribute, value or character reference names that fit at the caret", false, "Ctrl+Space"},
    {"EditToNamedReferences1", "Edit", "Characters to &Named References", "Characters to Named References",
     "Write the selected characters as named character references (\"&eacute;\"), or as numbers where they have no "
     "name", false, ""},
    {"EditToNumericReferences1", "Edit", "Characters to N&umeric References", "Characters to Numeric References",
     "Write the selected characters as numeric character references (\"&#xE9;\")", false, ""},
    {"EditFromReferences1", "Edit", "References to &Characters", "References to Characters",
     "Write the character references in the selection as the characters they stand for", false, ""},
    {"EditNextMisspelling1", "Edit", "Next Spelling Mista&ke", "Next Spelling Mistake",
     "Select the next word that the spelling underlines", false, "F7"},
    {"ViewSpelling1", "View", "Check S&pelling", "Check Spelling",
     "Underline the misspelled words of the page's text, comments and the values a reader is shown", false, ""},
    {"ViewSpellingLanguage1", "View", "Spelling L&anguage", "Spelling Language",
     "Choose the dictionary for pages that do not name their language", false, ""},
    {"ToolsCheckPage1", "Tools", "&Check Page", "Check Page",
     "List the markup's mistakes that HTML Tidy finds in the page; double-click one to go there", false, "F8"},
};

TEST(Actions, EveryActionHasItsCaptionHintsShortcutAndPicture)
{
    TWindow W;
    // Every row found, together with equal counts, leaves no room for an action the table does not
    // describe.
    EXPECT_EQ(W.Form->actions().size(), std::size(Actions));
    for (const TActionCase& C : Actions) {
        SCOPED_TRACE(C.Name);
        const QAction* A = W.Form->Action(C.Name);
        ASSERT_NE(A, nullptr);
        EXPECT_EQ(A->property("category").toString(), C.Category);
        EXPECT_EQ(A->text(), C.Caption);
        EXPECT_EQ(A->toolTip(), C.ShortHint);
        EXPECT_EQ(A->statusTip(), C.LongHint);
        // QKeySequence of an empty string is empty, so rows with "" require the action to have no
        // shortcut at all.
        EXPECT_EQ(A->shortcut(), QKeySequence(C.Shortcut));
        if (C.HasImage) {
            EXPECT_FALSE(A->icon().isNull());
            // An icon can be non-null and still give nothing at a size, so a 16-pixel pixmap is
            // drawn as well.
            EXPECT_FALSE(A->icon().pixmap(16, 16).isNull());
        }
    }
}

// The offscreen platform has no icon theme, as a machine without the program
// installed finds none under its name: the pictures built in stand in.
TEST(ApplicationIcon, WithoutAThemeIsTheBuiltInPictureInEveryInstalledSize)
{
    const QIcon Icon = ApplicationIcon();
    // An empty name shows the icon was not taken from an icon theme.
    EXPECT_TRUE(Icon.name().isEmpty());
    for (const int Size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        SCOPED_TRACE(Size);
        // Each size in the list must be one the icon offers itself, not one scaled from another.
        EXPECT_TRUE(Icon.availableSizes().contains(QSize(Size, Size)));
        const QImage Picture = Icon.pixmap(Size, Size).toImage();
        ASSERT_EQ(Picture.size(), QSize(Size, Size));
        // Not a blank square: the page is drawn, its corners are clear.
        EXPECT_EQ(qAlpha(Picture.pixel(0, 0)), 0);
        EXPECT_GT(qAlpha(Picture.pixel(Size / 2, Size / 2)), 0);
    }
}

// The names of a menu's or a bar's actions, "-" for a separator.
QString ActionNames(const QWidget& Bar)
{
    // Separators appear as "-" and actions by object name, matching how the expected strings are
    // written.
    QStringList Names;
    for (const QAction* A : Bar.actions())
        Names << (A->isSeparator() ? "-" : A->objectName());
    return Names.join(' ');
}

TEST(Actions, ToolbarHoldsTheButtonsInOrder)
{
    TWindow W;
    // Four groups split by three separators: files, editing, tag insertion, then the browser.
    EXPECT_EQ(ActionNames(*W.Form->ToolBar()),
              "FileNew1 FileOpen1 FileSave1 FilePrintCmd - EditCut1 EditCopy1 EditPaste1 EditUndo1 - "
              "SpecialTags BoldTag ItalicTag UnderlineTag HRTag ParaTag BRTag - LaunchBrowser");
}

TEST(Actions, MenusHoldTheirActionsInOrder)
{
    TWindow W;
    // Each row gives a menu's object name, its title with the & mnemonic, and its items in order.
    const struct {
        const char* Menu;
        const char* Title;
        const char* Actions;
    } Menus[] = {
        {"File1", "&File",
         "FileNew1 FileSave1 FileOpen1 FileRecent1 FileSaveAs1 FileSaveEncoding1 FileReopenEncoding1 FileReload1 - LaunchBrowser - FilePrintPreview1 FilePrintCmd - FileClose1 FileExit1"},
        {"Edit1", "&Edit",
         "EditUndo1 EditRedo1 - EditCut1 EditCopy1 EditPaste1 EditDelete1 - EditSelectAll1 - EditFind1 SearchFindNext1 "
         "SearchFindPrevious1 EditReplace1 SearchGoToLine1 - EditMatchingTag1 EditSelectElement1 EditComplete1 "
         "EditNextMisspelling1 - EditExpandAbbreviation1 EditToggleComment1 EditWrapTag1 EditRemoveTags1 EditReferencesMenu1"},
        {"EditReferences1", "C&haracter References",
         "EditToNamedReferences1 EditToNumericReferences1 EditFromReferences1"},
        {"View1", "&View", "ViewLineNumbers1 ViewWordWrap1 ViewCurrentLine1 ViewWhiteSpace1 ViewSpelling1 ViewSpellingLanguage1 - "
                           "ViewZoomIn1 ViewZoomOut1 ViewZoomReset1 - ViewClassicColouring1 - ViewNextTab1 ViewPreviousTab1"},
        {"Insert1", "&Insert", "SpecialTags BoldTag ItalicTag UnderlineTag HRTag ParaTag BRTag"},
        {"Tools1", "&Tools", "ToolsCheckPage1 - ToolsSettings1"},
        {"Help1", "&Help", "HelpAbout1"},
    };
    QStringList Titles;
    // The menu bar's own entries give the menus' titles in the order they appear.
    for (const QAction* A : W.Form->menuBar()->actions())
        Titles << A->text();
    EXPECT_EQ(Titles.join(' '), "&File &Edit &View &Insert &Tools &Help");
    for (const auto& M : Menus) {
        SCOPED_TRACE(M.Menu);
        // findChild searches all descendants, so the submenu EditReferences1 is found as well as
        // the top-level menus.
        const auto* Menu = W.Form->findChild<QMenu*>(M.Menu);
        ASSERT_NE(Menu, nullptr);
        EXPECT_EQ(Menu->title(), M.Title);
        EXPECT_EQ(ActionNames(*Menu), M.Actions);
    }
}

TEST(Actions, TheEditorsMenuHoldsTheEditActions)
{
    TWindow W;
    QString Shown;
    // Emitting the signal runs the popup's event loop, which blocks. The timer fires inside that
    // loop, records the popup's items and closes it so the emit returns.
    QTimer::singleShot(0, [&] {
        if (QWidget* Popup = QApplication::activePopupWidget()) {
            Shown = ActionNames(*Popup);
            Popup->close();
        }
    });
    emit W.Editor().customContextMenuRequested(QPoint(10, 10));
    EXPECT_EQ(Shown, "EditUndo1 - EditCut1 EditCopy1 EditPaste1 EditDelete1 - EditSelectAll1");
}

TEST(Actions, EditActionsFollowTheEditorsState)
{
    TWindow W;
    // The caret at 0 with nothing selected: Cut and Delete have nothing to act on, while Select
    // All still has the whole page.
    W.Editor().SetSelStart(0);
    // Lets pending events run before the action states are read.
    QApplication::processEvents();
    EXPECT_FALSE(W.Form->Action("EditCut1")->isEnabled());
    EXPECT_FALSE(W.Form->Action("EditDelete1")->isEnabled());
    EXPECT_TRUE(W.Form->Action("EditSelectAll1")->isEnabled());
    // Selecting three characters enables Cut, Copy and Delete at once; no events need to run in
    // between.
    W.Editor().SetSelLength(3);
    EXPECT_TRUE(W.Form->Action("EditCut1")->isEnabled());
    EXPECT_TRUE(W.Form->Action("EditCopy1")->isEnabled());
    EXPECT_TRUE(W.Form->Action("EditDelete1")->isEnabled());
    // Paste follows the clipboard: with nothing there it is disabled, and with text it is enabled.
    QApplication::clipboard()->clear();
    EXPECT_FALSE(W.Form->Action("EditPaste1")->isEnabled());
    QApplication::clipboard()->setText("x");
    EXPECT_TRUE(W.Form->Action("EditPaste1")->isEnabled());
}

// ---------------------------------------------------------------------------
// The coloured paste

TEST(ColouredPaste, CtrlVInTheEditorColoursTheClipboardText)
{
    TWindow W;
    W.Editor().selectAll();
    // Removes all the text, so after the paste the editor holds only what was pasted.
    W.Editor().ClearSelection();
    QApplication::clipboard()->setText("<b>x</b>");
    W.Form->activateWindow();
    // Key events go to the focus widget of the active window only, so the window must be active
    // first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(W.Form.get()));
    W.Editor().setFocus();
    QTest::keyClick(&W.Editor(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(W.Editor().Text(), "<b>x</b>");
    ExpectTag(W.Editor(), 0, 3);
    ExpectPlain(W.Editor(), 3, 1);
    ExpectTag(W.Editor(), 4, 4);
    // After the paste the clipboard holds exactly plain text and RTF.
    EXPECT_EQ(ClipboardFormats(), "text/plain,text/rtf");
    // The caret ends just after the eight pasted characters.
    EXPECT_EQ(W.Editor().SelStart(), 8);
}

TEST(ColouredPaste, LeavesExactlyTheRtfDocumentAndTheTextOnTheClipboard)
{
    TWindow W;
    W.Editor().selectAll();
    // QClipboard takes ownership of the mime data it is given, so it is not deleted here.
    auto* Rich = new QMimeData;
    // The HTML format offered alongside is not used for the paste and does not remain on the
    // clipboard afterwards.
    Rich->setHtml("<b>x</b>");
    Rich->setText("<b>x</b>");
    QApplication::clipboard()->setMimeData(Rich);
    W.Form->Action("EditPaste1")->trigger();
    EXPECT_EQ(W.Editor().Text(), "<b>x</b>");
    ExpectTag(W.Editor(), 0, 3);
    ExpectPlain(W.Editor(), 3, 1);
    EXPECT_EQ(ClipboardFormats(), "text/plain,text/rtf");
    const QByteArray Rtf = QApplication::clipboard()->mimeData()->data("text/rtf");
    EXPECT_TRUE(Rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252"));
    // RTF sizes are in half-points, so \fs18 is the 9-point bold of a tag around each tag, with
    // the x between them plain.
    EXPECT_TRUE(Rtf.endsWith("{\\fs18\\b<b>}x{\\fs18\\b</b>}}"));
    EXPECT_EQ(QApplication::clipboard()->text(), "<b>x</b>");
}

// The editor takes lines of any length: a long one pasted is coloured whole.
TEST(ColouredPaste, ALineLongerThanTheTokenizersBufferIsColoured)
{
    TWindow W;
    W.Editor().selectAll();
    // 5007 characters: the tag at 0 to 2, the letters at 3 to 5002, and "</b>" at 5003 to 5006.
    const QString Long = "<b>" + QString(5000, QChar('a')) + "</b>";
    QApplication::clipboard()->setText(Long);
    W.Form->Action("EditPaste1")->trigger();
    EXPECT_EQ(W.Editor().Text(), Long);
    ExpectTag(W.Editor(), 0, 3);
    ExpectPlain(W.Editor(), 3, 5000);
    ExpectTag(W.Editor(), 5003, 4);
    EXPECT_TRUE(W.Messages.isEmpty()) << W.Messages.join('\n').toStdString();
}

TEST(ColouredPaste, KeepsCharactersThatCodePage1252CannotHold)
{
    TWindow W;
    W.Editor().selectAll();
    // One character outside code page 1252 but inside U+FFFF, and one beyond U+FFFF. Both must
    // reach the editor unchanged.
    QApplication::clipboard()->setText(QString::fromUtf8("<b>\u2192 \U0001F600</b>"));
    W.Form->Action("EditPaste1")->trigger();
    EXPECT_EQ(W.Editor().Text(), QString::fromUtf8("<b>\u2192 \U0001F600</b>"));
    ExpectTag(W.Editor(), 0, 3);
}

// ---------------------------------------------------------------------------
// A large paste: coloured on a thread and put in in batches, as a page that
// opens, with what the paste in one piece gives.

// HTML of about Characters characters, from Seed: tags, comments, scripts,
// entities, characters beyond code page 1252, the characters that Qt's
// document takes for structure, tabs and no-break spaces, lines
// ended by LF, CR LF or a lone CR, and now and then a line of many kilobytes.
QString GeneratedPaste(unsigned Seed, int Characters)
{
    // Includes a lone "<" and an unclosed "<!-- open", so colouring state carries across pieces
    // and line breaks. Also includes U+2029 and two noncharacters.
    static const QStringList Pieces = {
        "<p class=\"a\">", "</p>", "<!-- note -->", "&amp;", "&nbsp;", "some text ", "\t", "<a href='x.htm'>",
        "</a>", "<#tag name=v>", QString::fromUtf8("caf\u00e9 "), QString(QChar(0xA0)), QString::fromUtf8("\u2192"),
        QString::fromUtf8("\U0001F600"), "<b>", "</b>", "<style>p { color: red }</style>",
        "<script>if (a < b) x();</script>", "<!DOCTYPE html>", "\"quoted\" ", "<img src=x alt='y'>", "<!-- open",
        "-->", "&#8364;", "<", QString(QChar(0x2029)), QString(QChar(0xFDD0)), QString(QChar(0xFDD1))};
    static const QStringList Breaks = {"\n", "\r\n", "\r"};
    std::mt19937 Random(Seed);
    QString Text;
    // Counts down the pieces of a long line; zero means a break may come.
    int Unbroken = 0;  // pieces still to come before a line may break
    while (Text.size() < Characters) {
        // About once in 300 draws, a run of 1000 to 3999 pieces begins in which no break can come.
        // That gives a line of many kilobytes.
        if (Unbroken == 0 && Random() % 300 == 0)
            Unbroken = 1000 + static_cast<int>(Random() % 3000);
        if (Unbroken > 0)
            --Unbroken;
        else if (Random() % 6 == 0) {
            Text += Breaks[static_cast<int>(Random() % Breaks.size())];
            continue;
        }
        Text += Pieces[static_cast<int>(Random() % Pieces.size())];
    }
    // The text can overshoot Characters by up to the length of the last piece.
    return Text;
}

// A small page with Length characters from Start selected; Start -1 for its
// end.
void PrepareForPaste(TRichEdit& Editor, int Start = 17, int Length = 12)
{
    SetDocument(Editor, "<html>\n<body>\n<p>first</p>\n<p>second</p>\n</body>\n</html>", 0);
    // With the default arguments: "<html>\n" and "<body>\n" take 14 characters and "<p>" 3 more.
    // Start 17 and length 12 therefore select "first</p>\n<p", across a line break.
    Select(Editor, Start < 0 ? Editor.TextLength() : Start, Length);
}

// Today's paste in one piece, as the Paste command makes it for a small text.
void PasteInOnePiece(TRichEdit& Editor, const QString& Text)
{
    // Builds the coloured RTF of the text and places it on the clipboard with the text, then
    // pastes from there. This is the reference the batched paste must match.
    SetClipboardRtfAndText(HtmlRtfDocument(Text.toStdU16String()), Text);
    Editor.PasteFromClipboard();
}

// A snapshot of what a paste leaves behind. The defaulted == compares every field.
struct TPasted {
    QString Text;
    std::vector<TRtfRun> Runs;
    int Blocks = 0, Caret = 0;
    bool Modified = false;
    bool operator==(const TPasted&) const = default;
};

TPasted PastedOf(const TRichEdit& Editor)
{
    // Runs gives the formats, and the block count shows how long lines were cut into pieces.
    return {Editor.FileTextBetween(0, Editor.TextLength()), Editor.Runs(0, Editor.TextLength()),
            Editor.document()->blockCount(), Editor.SelStart(), Editor.Modified()};
}

// Generated texts from just above the size that is pasted in batches to
// several megabytes; each is pasted by the Paste command in one window and
// in one piece in another, over the same selection. The text, its formats,
// the pieces of its long lines, the caret, the clipboard and the undo step
// must be the same.
TEST(LargePaste, GivesWhatThePasteInOnePieceGives)
{
    // Two windows serve every case. PrepareForPaste resets each one's page before its paste.
    TWindow Batched, Whole;
    // Seed, characters, and where the paste goes: over a selection across a
    // line break, at the end of the page, at its start.
    const std::tuple<unsigned, int, int, int> Cases[] = {
        {1, 300000, 17, 12}, {2, 400000, -1, 0}, {3, 600000, 0, 0},
        {4, 900000, 17, 12}, {5, 1500000, -1, 0}, {6, 3000000, 17, 12}};
    for (const auto& [Seed, Characters, Start, Length] : Cases) {
        SCOPED_TRACE("seed " + std::to_string(Seed));
        const QString Text = GeneratedPaste(Seed, Characters);
        PrepareForPaste(Whole.Editor(), Start, Length);
        const TPasted Before = PastedOf(Whole.Editor());
        PasteInOnePiece(Whole.Editor(), Text);
        // The RTF the one-piece paste left, which the batched paste must leave byte for byte.
        const QByteArray Rtf = QApplication::clipboard()->mimeData()->data("text/rtf");

        PrepareForPaste(Batched.Editor(), Start, Length);
        // Only text goes on the clipboard, so the Paste command has to build the RTF itself.
        QApplication::clipboard()->setText(Text);
        Batched.Form->Action("EditPaste1")->trigger();
        // Loading right after the trigger shows the command took the batched route, not the
        // one-piece one.
        EXPECT_TRUE(Batched.Editor().Loading()) << "pasted in one piece";
        WaitForTheLoad(Batched.Editor());
        QApplication::processEvents();

        const TPasted Expected = PastedOf(Whole.Editor());
        // The text is compared on its own first, so a mismatch prints the differing text; the
        // whole snapshot is compared only as a flag.
        EXPECT_EQ(PastedOf(Batched.Editor()).Text, Expected.Text);
        EXPECT_TRUE(PastedOf(Batched.Editor()) == Expected);
        EXPECT_EQ(ClipboardFormats(), "text/plain,text/rtf");
        EXPECT_EQ(QApplication::clipboard()->text(), Text);
        EXPECT_TRUE(QApplication::clipboard()->mimeData()->data("text/rtf") == Rtf);

        // After the load the paste must be there to undo.
        EXPECT_TRUE(Batched.Form->Action("EditUndo1")->isEnabled());
        for (TWindow* W : {&Batched, &Whole}) {
            W->Editor().undo();
            QApplication::processEvents();
        }
        // Undo must restore the formats and the text the page had before the paste.
        EXPECT_TRUE(PastedOf(Batched.Editor()).Runs == Before.Runs);
        EXPECT_EQ(PastedOf(Batched.Editor()).Text, Before.Text);
        EXPECT_TRUE(PastedOf(Batched.Editor()) == PastedOf(Whole.Editor()));
        // Where Qt puts the caret on a redo is its own affair.
        for (TWindow* W : {&Batched, &Whole}) {
            W->Editor().redo();
            // The caret is set to the same place in both windows, so the comparison after redo
            // leaves out where each one put it.
            W->Editor().SetSelStart(0);
            QApplication::processEvents();
        }
        EXPECT_TRUE(PastedOf(Batched.Editor()) == PastedOf(Whole.Editor()));
        EXPECT_TRUE(Batched.Messages.isEmpty()) << Batched.Messages.join('\n').toStdString();
    }
}

// The window goes on answering while a large paste goes in: the command
// returns with the paste under way, the progress shows, nothing else edits
// the page meanwhile, and the page takes edits again once it is all in.
TEST(LargePaste, GoesInWhileTheWindowAnswers)
{
    TWindow W;
    PrepareForPaste(W.Editor());
    const QString Text = GeneratedPaste(7, 3000000);
    QApplication::clipboard()->setText(Text);
    W.Form->Action("EditPaste1")->trigger();
    ASSERT_TRUE(W.Editor().Loading());
    // Right after the trigger, only part of the text is in.
    EXPECT_LT(W.Editor().TextLength(), Text.size());
    // During the load Undo and Paste are disabled and the editor is read-only, so nothing else can
    // edit the page.
    EXPECT_FALSE(W.Form->Action("EditUndo1")->isEnabled());
    EXPECT_FALSE(W.Form->Action("EditPaste1")->isEnabled());
    EXPECT_TRUE(W.Editor().isReadOnly());
    int Turns = 0;
    // A zero-interval timer counts the event-loop turns taken during the wait. More than one turn
    // shows the window kept handling events.
    QTimer Ticker;
    QObject::connect(&Ticker, &QTimer::timeout, [&] { ++Turns; });
    Ticker.start(0);
    WaitForTheLoad(W.Editor());
    Ticker.stop();
    EXPECT_GT(Turns, 1);
    EXPECT_FALSE(W.Editor().isReadOnly());
    EXPECT_TRUE(W.Form->Action("EditUndo1")->isEnabled());
    EXPECT_TRUE(W.Form->isWindowModified());
    QString Lines = Text;
    // Only CR LF folds to LF; a lone CR stays as it is. The file text from 17, where the selection
    // began, up to the caret must equal the pasted text.
    Lines.replace("\r\n", "\n");
    EXPECT_TRUE(W.Editor().FileTextBetween(17, W.Editor().SelStart()) == Lines) << "the caret is not behind the text";
}

// Qt counts its undo commands as its undo steps. A paste recorded by Qt is
// one command for each coloured piece of the text and each line: tens of
// thousands for these 300,000 characters, more memory than the text itself.
TEST(LargePaste, IsOneUndoItemNotOneForEachPiece)
{
    TWindow W;
    PrepareForPaste(W.Editor());
    // The count taken before the paste, because setting up the page may already have left steps.
    const int Before = W.Editor().document()->availableUndoSteps();
    QApplication::clipboard()->setText(GeneratedPaste(8, 300000));
    W.Form->Action("EditPaste1")->trigger();
    WaitForTheLoad(W.Editor());
    // The step, and what the colouring of the caret's tag joined to it.
    EXPECT_LT(W.Editor().document()->availableUndoSteps() - Before, 10);
}

// A page with what its file needs kept beside its text: lines ending in LF
// and in CR LF, a carriage return and a U+2029 inside lines, characters
// beyond U+FFFF, a line long enough to be held in pieces, no final line
// break. A large paste over lines of it, into its long line and at its end
// gives the bytes that a paste in one piece gives; undo gives back the
// file's own bytes, unmodified, and redo the pasted ones.
TEST(LargePaste, UndoAndRedoGiveBackTheBytesOfTheFile)
{
    QTemporaryDir Dir;
    const QString Page = Dir.filePath("page.htm");
    // A line of at least 10000 bytes, long enough for the editor to hold in pieces.
    QByteArray Long;
    while (Long.size() < 10000)
        Long += "<b class=\"x\">caf\xC3\xA9</b> ";
    // Five lines, ended by CR LF, LF, CR LF and CR LF, with no break after the last. The lone CR
    // and U+2029 sit inside lines.
    const QByteArray Bytes = "<p>one</p>\r\n<p>a\rlone CR, \xF0\x9F\x98\x80</p>\n" + Long +
                             "\r\n<p>two\xE2\x80\xA9three</p>\r\n<p>last</p>";
    WriteBytes(Page, Bytes);
    TWindow Batched, Whole;
    const QString Text = GeneratedPaste(9, 400000);
    // Where the paste goes: from inside the second line to inside the long
    // one, inside the long line, at the end of the page.
    const std::pair<int, int> Selections[] = {{15, 5000}, {7000, 0}, {-1, 0}};
    for (const auto& [Start, Length] : Selections) {
        SCOPED_TRACE("selection at " + std::to_string(Start));
        for (TWindow* W : {&Batched, &Whole}) {
            // Both windows reload the file before each selection, so every case starts from the
            // file's own bytes.
            W->Editor().LoadFromFile(Page);
            WaitForTheLoad(W->Editor());
            Select(W->Editor(), Start < 0 ? W->Editor().TextLength() : Start, Length);
        }
        PasteInOnePiece(Whole.Editor(), Text);
        QApplication::clipboard()->setText(Text);
        Batched.Form->Action("EditPaste1")->trigger();
        WaitForTheLoad(Batched.Editor());
        const std::string Pasted = Whole.Editor().FileBytes();
        // ASSERT ends the test here; if the pasted bytes differed, the undo checks after it would
        // mean nothing.
        ASSERT_EQ(Batched.Editor().FileBytes(), Pasted);
        EXPECT_EQ(Batched.Editor().document()->blockCount(), Whole.Editor().document()->blockCount());
        // Two rounds show that undo and redo can be repeated and still give the same bytes.
        for (int Round = 0; Round < 2; ++Round) {
            Batched.Editor().undo();
            EXPECT_EQ(Batched.Editor().FileBytes(), Bytes.toStdString());
            EXPECT_FALSE(Batched.Editor().Modified());
            // Undo restores the page's five lines along with its bytes.
            EXPECT_EQ(Batched.Editor().PageLineCount(), 5);
            Batched.Editor().redo();
            EXPECT_EQ(Batched.Editor().FileBytes(), Pasted);
            EXPECT_TRUE(Batched.Editor().Modified());
            EXPECT_EQ(Batched.Editor().PageLineCount(), Whole.Editor().PageLineCount());
        }
    }
}

// ---------------------------------------------------------------------------
// Document commands

class DocumentCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        // Both settings scopes point into the temporary folder, so each test starts from empty
        // settings and leaves the user's own untouched.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, Dir.filePath("config"));
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, Dir.filePath("system"));
        // New and Open replace the document here, as in a single-document
        // editor; tabs have tests of their own.
        ChooseOneDocumentPerWindow();
        W = std::make_unique<TWindow>();
        // The save dialog is replaced. Each proposed name is recorded, and SaveAnswer is returned;
        // an empty answer counts as a cancel.
        W->Form->FSaveDialog = [this](const QString& Proposed) {
            Proposals << Proposed;
            return SaveAnswer;
        };
        // The open dialog is replaced and returns OpenAnswer.
        W->Form->FOpenDialog = [this] { return OpenAnswer; };
    }

    void SetTemplateFolder(const QString& Folder)
    {
        // The organisation and application names under which the template folder setting is read.
        QSettings Settings(QSettings::IniFormat, QSettings::UserScope, "Quorvane Software", "Quorvane Html Tools");
        Settings.setValue("Html Templates/Path", Folder);
    }

    void Modify()
    {
        W->Editor().SetSelStart(0);
        W->Editor().setFocus();
        // Typing "x" at the start modifies the document. Later expectations such as
        // "x<p>other</p>" rely on that prefix.
        QTest::keyClicks(&W->Editor(), "x");
        ASSERT_TRUE(W->Editor().Modified());
    }

    QTemporaryDir Dir;
    std::unique_ptr<TWindow> W;
    QStringList Proposals;
    QString SaveAnswer;
    QString OpenAnswer;
};

TEST_F(DocumentCommands, TheUnsavedChangesQuestionHasThreeAnswers)
{
    const QString Page = Dir.filePath("other.htm");
    WriteBytes(Page, "<p>other</p>");
    OpenAnswer = Page;

    Modify();
    const QString Before = W->Editor().Text();
    // Answer is the button that the next question returns. Cancel leaves the text and its modified
    // state alone.
    W->Answer = QMessageBox::Cancel;
    W->Form->Action("FileOpen1")->trigger();
    EXPECT_EQ(W->Editor().Text(), Before);
    EXPECT_TRUE(W->Editor().Modified());
    ASSERT_EQ(W->Messages.size(), 1);
    // The question asked is the only message.
    EXPECT_EQ(W->Messages[0], "Confirm: The file has been modified. Do you want to save it?");

    W->Answer = QMessageBox::No;
    W->Form->Action("FileOpen1")->trigger();
    // No throws away the change and opens the file without offering a save.
    EXPECT_EQ(W->Editor().Text(), "<p>other</p>");
    EXPECT_TRUE(Proposals.isEmpty());

    Modify();
    W->Answer = QMessageBox::Yes;
    SaveAnswer.clear();  // the save dialog is cancelled, and with it Open
    W->Form->Action("FileOpen1")->trigger();
    EXPECT_EQ(Proposals.size(), 1);
    // Yes followed by a cancelled save abandons the Open, so the typed "x" and the modified state
    // remain.
    EXPECT_EQ(W->Editor().Text(), "x<p>other</p>");
    EXPECT_TRUE(W->Editor().Modified());
}

TEST_F(DocumentCommands, NewLoadsTheChosenTemplateAsUntitled)
{
    SetTemplateFolder(Dir.path());
    WriteBytes(Dir.filePath("b.tpl"), "<p>b</p>");
    WriteBytes(Dir.filePath("A.tpl"), "<p>A</p>");
    WriteBytes(Dir.filePath("page.htm"), "<p>page</p>");
    WriteBytes(Dir.filePath(".hidden.tpl"), "<p>hidden</p>");
    // Besides the two templates, the folder holds a page, a hidden template and a folder with the
    // template extension. The list must show the two visible template files only, in case-blind
    // order.
    QDir(Dir.path()).mkdir("folder.tpl");
    // A name set beforehand, so the test can see New replace it with Untitled.
    W->Form->SetFileName("somewhere.htm");

    AnswerNextDialog(*W->Form, [](TTemplateDialog& D) {
        QStringList Rows;
        for (int I = 0; I < D.FileListBox1->count(); ++I)
            Rows << D.FileListBox1->item(I)->text();
        EXPECT_EQ(Rows.join(','), "A.tpl,b.tpl");
        // Row 1 is b.tpl. The click selects it and the double-click accepts it.
        const QPoint Row = D.FileListBox1->visualItemRect(D.FileListBox1->item(1)).center();
        QTest::mouseClick(D.FileListBox1->viewport(), Qt::LeftButton, {}, Row);
        QTest::mouseDClick(D.FileListBox1->viewport(), Qt::LeftButton, {}, Row);
    });
    W->Form->Action("FileNew1")->trigger();
    EXPECT_EQ(W->Editor().Text(), "<p>b</p>");
    EXPECT_EQ(W->Form->FileName(), "Untitled");
    EXPECT_EQ(ShownCaption(*W->Form), "Quorvane Markwright - Untitled");
    EXPECT_FALSE(W->Editor().Modified());
    // The template's "<p>" at 0 to 2 shows as a tag, so New colours what it loads.
    ExpectTag(W->Editor(), 0, 3);
}

TEST_F(DocumentCommands, NewCancelledOrWithoutSelectionChangesNothing)
{
    // The folder is given with a trailing slash, which works as well as without one.
    SetTemplateFolder(Dir.path() + "/");
    WriteBytes(Dir.filePath("a.tpl"), "<p>a</p>");
    W->Form->SetFileName("kept.htm");
    // The caption shows kept.htm beforehand, so an unchanged caption afterwards proves New left
    // the name alone.
    W->Form->ApplyCaption();
    const QString Before = W->Editor().Text();
    AnswerNextDialog(*W->Form, [](TTemplateDialog& D) { D.CancelBtn->click(); });
    W->Form->Action("FileNew1")->trigger();
    // OK with no row current and nothing selected must change nothing either.
    AnswerNextDialog(*W->Form, [](TTemplateDialog& D) {
        D.FileListBox1->clearSelection();
        D.FileListBox1->setCurrentItem(nullptr);
        D.OKBtn->click();
    });
    W->Form->Action("FileNew1")->trigger();
    EXPECT_EQ(W->Editor().Text(), Before);
    EXPECT_EQ(ShownCaption(*W->Form), "Quorvane Markwright - kept.htm");
}

TEST_F(DocumentCommands, NewWithAMissingTemplateFolderReportsAndDoesNothing)
{
    SetTemplateFolder(Dir.filePath("no-such-folder"));
    const QString Before = W->Editor().Text();
    W->Form->Action("FileNew1")->trigger();
    ASSERT_EQ(W->Messages.size(), 1);
    // The message names the missing folder.
    EXPECT_TRUE(W->Messages[0].contains("no-such-folder")) << W->Messages[0].toStdString();
    EXPECT_EQ(W->Editor().Text(), Before);
}

TEST_F(DocumentCommands, OpenOfAMissingFileReportsAndChangesNothing)
{
    OpenAnswer = Dir.filePath("missing.htm");
    const QString Before = W->Editor().Text();
    W->Form->Action("FileOpen1")->trigger();
    ASSERT_EQ(W->Messages.size(), 1);
    EXPECT_TRUE(W->Messages[0].endsWith("Cannot open file " + OpenAnswer)) << W->Messages[0].toStdString();
    EXPECT_EQ(W->Editor().Text(), Before);
    // The failed Open also keeps the document's name.
    EXPECT_EQ(W->Form->FileName(), "Untitled");
}

TEST_F(DocumentCommands, SaveProposesTheDocumentsNameAndSaveAsTheLastNameUsed)
{
    const QString First = Dir.filePath("first.htm");
    // The first Save As has no name to propose and offers "". Save then offers the document's
    // name, other.htm. The next Save As offers First, the last name chosen, giving {"",
    // "other.htm", First}.
    SaveAnswer = First;
    W->Form->Action("FileSaveAs1")->trigger();
    W->Form->SetFileName("other.htm");
    W->Form->Action("FileSave1")->trigger();
    W->Form->Action("FileSaveAs1")->trigger();
    EXPECT_EQ(Proposals, QStringList({"", "other.htm", First}));
}

TEST_F(DocumentCommands, SaveWritesTheSourceTextWithoutRtf)
{
    const QString Target = Dir.filePath("saved.htm");
    SaveAnswer = Target;
    Modify();
    W->Form->Action("FileSave1")->trigger();
    // The saved bytes are the typed "x" and the template, with each LF written as CR LF in Latin-1
    // and no RTF.
    EXPECT_EQ(ReadBytes(Target), QString("x" + TemplateText).replace("\n", "\r\n").toLatin1());
    EXPECT_FALSE(W->Editor().Modified());
    EXPECT_EQ(ShownCaption(*W->Form), "Quorvane Markwright - " + Target);
}

TEST_F(DocumentCommands, AFailedSaveReportsAndKeepsTheDocumentState)
{
    // A folder that does not exist, so the file cannot be created.
    SaveAnswer = Dir.filePath("no-such-folder/saved.htm");
    Modify();
    W->Form->Action("FileSave1")->trigger();
    ASSERT_EQ(W->Messages.size(), 1);
    EXPECT_TRUE(W->Messages[0].contains("Cannot create file")) << W->Messages[0].toStdString();
    EXPECT_TRUE(W->Editor().Modified());
    EXPECT_FALSE(W->Editor().PlainText());
    // The failed save keeps the modified state and leaves the name Untitled.
    EXPECT_EQ(W->Form->FileName(), "Untitled");
}

TEST_F(DocumentCommands, OpenAndSaveGiveTheSameBytes)
{
    // Sources with CR LF and LF endings, tabs and trailing spaces, bytes above 0x7F, braces and a
    // backslash, and one with no final break. Each must save back byte for byte.
    const QByteArray Sources[] = {
        "<html>\r\n  <b>bold</b>\t&amp; text  \r\n<!-- a\r\n comment -->\r\n",
        "<html>\n\t<p>tabbed</p>   \n\n<#special tag=\"x\">\n",
        "caf\xe9 \xa0nbsp \x80\x9f\xff {braces} back\\slash\r\n",
        "<p>no line break at the end",
    };
    int N = 0;
    for (const QByteArray& Source : Sources) {
        const QString In = Dir.filePath(QString("in%1.htm").arg(N));
        // N grows after the second name, so each source uses the pair in0/out0, in1/out1 and so
        // on.
        const QString Out = Dir.filePath(QString("out%1.htm").arg(N++));
        WriteBytes(In, Source);
        OpenAnswer = In;
        SaveAnswer = Out;
        W->Form->Action("FileOpen1")->trigger();
        W->Form->Action("FileSave1")->trigger();
        EXPECT_EQ(ReadBytes(Out), Source);
    }
    EXPECT_TRUE(W->Messages.isEmpty()) << W->Messages.join('\n').toStdString();
}

// A page that comes in batches can be read, not changed, saved or searched
// until it is whole; the button in the status bar stops its colouring.
TEST_F(DocumentCommands, APageComingInBatchesIsOnlyReadUntilItIsWhole)
{
    QByteArray Page;
    // About 600 KiB of lines, which the open loads in batches.
    while (Page.size() < 600 * 1024)
        Page += "<p class=\"x\">Text &amp; more <!-- note --> words</p>\r\n";
    const QString In = Dir.filePath("large.htm");
    WriteBytes(In, Page);
    OpenAnswer = In;
    const QStringList Blocked = {"FileSave1",   "FileSaveAs1", "FilePrintCmd", "EditFind1", "SearchFindNext1",
                                 "EditReplace1", "EditPaste1", "SpecialTags",  "BoldTag",   "HRTag"};
    W->Form->Action("FileOpen1")->trigger();
    ASSERT_TRUE(W->Editor().Loading());
    for (const QString& Name : Blocked)
        EXPECT_FALSE(W->Form->Action(Name)->isEnabled()) << Name.toStdString();
    // Open stays available while the page loads.
    EXPECT_TRUE(W->Form->Action("FileOpen1")->isEnabled());
    EXPECT_TRUE(W->Editor().isReadOnly());

    auto* Stop = W->Form->findChild<QPushButton*>("StopColouring");
    ASSERT_NE(Stop, nullptr);
    Stop->click();
    WaitForTheLoad(W->Editor());
    ASSERT_FALSE(W->Editor().Loading());
    // Stop ends only the colouring; the text still arrives whole. All the bytes are ASCII and each
    // CR LF becomes one LF, so the length is the byte count less the CRs.
    EXPECT_EQ(W->Editor().TextLength(), Page.size() - Page.count('\r'));
    for (const QString& Name : Blocked) {
        // Paste is left out because its state also depends on the clipboard.
        if (Name == "EditPaste1")
            continue;
        EXPECT_TRUE(W->Form->Action(Name)->isEnabled()) << Name.toStdString();
    }
    EXPECT_FALSE(W->Editor().isReadOnly());
    EXPECT_FALSE(W->Editor().Modified());
}

// Go to Line during the load offers the page's lines, those still to come
// too, and goes to the one chosen when it comes in.
TEST_F(DocumentCommands, GoToLineDuringALoadOffersTheWholePage)
{
    QByteArray Page;
    while (Page.size() < 600 * 1024)
        Page += "<p class=\"x\">Text &amp; more <!-- note --> words</p>\r\n";
    // The file ends in LF, so it has one more line than LFs, the last one empty.
    const int Lines = static_cast<int>(Page.count('\n')) + 1;
    const QString In = Dir.filePath("large.htm");
    WriteBytes(In, Page);
    OpenAnswer = In;
    W->Form->Action("FileOpen1")->trigger();
    ASSERT_TRUE(W->Editor().Loading());
    // At this moment fewer lines are loaded than the file holds.
    ASSERT_LT(W->Editor().Lines().LineCount(), Lines - 1);
    int Offered = 0;
    // The hook receives the last line number on offer and returns Last - 1. Lines - 1 counted from
    // 1 is index Lines - 2 counted from 0, which is where the caret must end after the load.
    W->Form->FGoToLineDialog = [&](int, int Last) {
        Offered = Last;
        return Last - 1;
    };
    W->Form->Action("SearchGoToLine1")->trigger();
    EXPECT_EQ(Offered, Lines);
    WaitForTheLoad(W->Editor());
    ASSERT_FALSE(W->Editor().Loading());
    EXPECT_EQ(W->Editor().Lines().LineOf(W->Editor().textCursor().block()), Lines - 2);
}

TEST_F(DocumentCommands, PrintGivesPagesWithTheDocumentsText)
{
    // QProcess::execute returns a negative value when the program cannot be started, and the test
    // is skipped then.
    if (QProcess::execute("pdftotext", {"-v"}) < 0)
        GTEST_SKIP() << "pdftotext is not installed";
    const QString Pdf = Dir.filePath("printed.pdf");
    // The print dialog is replaced by one that prints to a PDF file and accepts.
    W->Form->FPrintDialog = [&](QPrinter& Printer) {
        Printer.setOutputFormat(QPrinter::PdfFormat);
        Printer.setOutputFileName(Pdf);
        return true;
    };
    W->Form->Action("FilePrintCmd")->trigger();
    ASSERT_EQ(QProcess::execute("pdftotext", {Pdf, Dir.filePath("printed.txt")}), 0);
    const QString Printed = QString::fromUtf8(ReadBytes(Dir.filePath("printed.txt")));
    // The extracted text must contain template lines, showing that the pages hold the document's
    // text.
    EXPECT_TRUE(Printed.contains("[Enter Title Here]")) << Printed.toStdString();
    EXPECT_TRUE(Printed.contains("Template for Quorvane Markwright")) << Printed.toStdString();
}

// ---------------------------------------------------------------------------
// Keeping the user's work

const QString SaveQuestion = "Confirm: The file has been modified. Do you want to save it?";

// Exit, the close box and the end of the session ask as New and Open do;
// Cancel, or Yes and then Cancel in the save dialog, keeps the window.
TEST_F(DocumentCommands, LeavingAsksTheSameQuestionAndOnlyYesSavedOrNoLeaves)
{
    const struct {
        const char* Route;
        std::function<bool(THtmlForm&)> Leave;  // true: the window may go
    } Routes[] = {
        {"Exit",
         [](THtmlForm& F) {
             F.Action("FileExit1")->trigger();
             // Exit hides the window when it leaves, so visibility tells whether it stayed.
             return !F.isVisible();
         }},
        {"close box",
         [](THtmlForm& F) {
             F.close();
             return !F.isVisible();
         }},
        {"session end", [](THtmlForm& F) { return F.MayEndSession(true); }},
    };
    for (const auto& Route : Routes) {
        SCOPED_TRACE(Route.Route);
        // Each route that leaves hides the window, so it is shown again before the next route.
        W->Form->show();
        Modify();
        // Cancel to the question, and Yes with an empty SaveAnswer, which cancels the save dialog.
        // Both keep the window and the change.
        for (const auto Answer : {QMessageBox::Cancel, QMessageBox::Yes}) {
            W->Messages.clear();
            W->Answer = Answer;
            SaveAnswer.clear();
            EXPECT_FALSE(Route.Leave(*W->Form));
            EXPECT_EQ(W->Messages, QStringList{SaveQuestion});
            EXPECT_TRUE(W->Editor().Modified());
        }
        W->Answer = QMessageBox::No;
        // No lets the window go without saving.
        EXPECT_TRUE(Route.Leave(*W->Form));
    }
    W->Form->show();
    W->Editor().SetModified(false);
    W->Messages.clear();
    // An unmodified window closes without asking anything.
    EXPECT_TRUE(W->Form->close());
    EXPECT_TRUE(W->Messages.isEmpty());
}

// A session that ends without leave to ask still leaves the changes behind
// as a recovery copy.
TEST_F(DocumentCommands, ASessionEndWithoutQuestionsLeavesARecoveryCopy)
{
    Modify();
    // False means asking is not allowed. The session may still end, and no question appears.
    EXPECT_TRUE(W->Form->MayEndSession(false));
    EXPECT_TRUE(W->Messages.isEmpty());
    const QString Folder = qEnvironmentVariable("XDG_STATE_HOME") + "/markwright/recovery";
    // One folder for each recovery copy, so exactly one must exist after this single session end.
    const QStringList Copies = QDir(Folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(Copies.size(), 1);
    // The copy holds the typed "x" and the template, with each LF written as CR LF, encoded as
    // UTF-8.
    EXPECT_EQ(ReadBytes(Folder + "/" + Copies[0] + "/document.htm"), QString("x" + TemplateText).replace("\n", "\r\n").toUtf8());
}

TEST_F(DocumentCommands, SavingOverAnotherExistingFileAsksAndOverItsOwnDoesNot)
{
    const QString Other = Dir.filePath("other.htm");
    WriteBytes(Other, "<p>keep</p>");
    const QString Question = "Confirm: " + Other + " already exists.\nDo you want to replace it?";
    Modify();
    SaveAnswer = Other;
    W->Answer = QMessageBox::No;
    // No to the replace question leaves the other file untouched and the document unsaved and
    // still Untitled.
    W->Form->Action("FileSaveAs1")->trigger();
    EXPECT_EQ(W->Messages, QStringList{Question});
    EXPECT_EQ(ReadBytes(Other), "<p>keep</p>");
    EXPECT_TRUE(W->Editor().Modified());
    EXPECT_EQ(W->Form->FileName(), "Untitled");

    W->Answer = QMessageBox::Yes;
    W->Form->Action("FileSaveAs1")->trigger();
    // Yes writes the document over the file: the typed "x" and then the template.
    EXPECT_EQ(ReadBytes(Other).left(4), "x<ht");
    EXPECT_EQ(W->Form->FileName(), Other);

    W->Messages.clear();
    Modify();
    // Saving over the document's own file asks nothing. The second "x" shows it was written.
    W->Form->Action("FileSave1")->trigger();
    EXPECT_TRUE(W->Messages.isEmpty()) << W->Messages.join('\n').toStdString();
    EXPECT_EQ(ReadBytes(Other).left(4), "xx<h");
}

class ChangesOnDisk : public DocumentCommands {
protected:
    void SetUp() override
    {
        // The base set-up must run first, because it provides Dir and the window used below.
        DocumentCommands::SetUp();
        Page = Dir.filePath("a.htm");
        WriteBytes(Page, "<p>a</p>\n");
        OpenAnswer = SaveAnswer = Page;
        W->Form->Action("FileOpen1")->trigger();
        // Shortens the watch's wait before it reports, so the waits of 400 ms below cover it.
        W->Form->Guard().FileWatch().FSettleMs = 20;
    }
    void Append(const QByteArray& Line)
    {
        QFile File(Page);
        ASSERT_TRUE(File.open(QIODevice::Append));
        File.write(Line);
    }
    QString Page;
};

// Another program appends a line while the user types: the watch tells,
// and the save asks before it would drop the line.
TEST_F(ChangesOnDisk, AnotherProgramsChangeIsToldAndASaveAsksBeforeOverwritingIt)
{
    W->Answer = QMessageBox::No;
    Modify();
    Append("<p>appended</p>\n");
    // Lets the watch notice the change and ask its question.
    QTest::qWait(400);
    EXPECT_EQ(W->Messages, QStringList{"Confirm: " + Page +
                                       " has been changed by another program.\n"
                                       "Do you want to reload it and lose your changes?"});
    W->Messages.clear();
    // With the earlier No, the save asks again before overwriting the appended line. No leaves the
    // file as the other program wrote it.
    W->Form->Action("FileSave1")->trigger();
    EXPECT_EQ(W->Messages, QStringList{"Confirm: " + Page +
                                       " has been changed by another program since it was opened or saved.\n"
                                       "Do you want to overwrite it?"});
    EXPECT_EQ(ReadBytes(Page), "<p>a</p>\n<p>appended</p>\n");
    EXPECT_TRUE(W->Editor().Modified());

    W->Answer = QMessageBox::Yes;
    W->Form->Action("FileSave1")->trigger();
    // Yes writes the editor's text, which drops the appended line.
    EXPECT_EQ(ReadBytes(Page), "x<p>a</p>\n");
    W->Messages.clear();
    QTest::qWait(400);
    EXPECT_TRUE(W->Messages.isEmpty()) << "the editor's own save is not reported";
}

TEST_F(ChangesOnDisk, YesToTheQuestionReloadsTheFile)
{
    W->Answer = QMessageBox::Yes;
    Append("<p>appended</p>\n");
    QTest::qWait(400);
    EXPECT_EQ(W->Messages, QStringList{"Confirm: " + Page +
                                       " has been changed by another program.\nDo you want to reload it?"});
    // Yes reloads the file, so the appended line appears and the document counts as unmodified.
    EXPECT_EQ(W->Editor().Text(), "<p>a</p>\n<p>appended</p>\n");
    EXPECT_FALSE(W->Editor().Modified());
}

TEST_F(ChangesOnDisk, ADeletedFileIsToldAndTheTextCountsAsUnsaved)
{
    QFile::remove(Page);
    QTest::qWait(400);
    ASSERT_EQ(W->Messages.size(), 1);
    EXPECT_TRUE(W->Messages[0].endsWith(Page + " has been deleted or moved by another program.\n"
                                               "The text is still in the editor; save it to keep it."))
        << W->Messages[0].toStdString();
    EXPECT_EQ(W->Editor().Text(), "<p>a</p>\n");
    // The text stays in the editor and counts as modified, since nothing on disk holds it any
    // more.
    EXPECT_TRUE(W->Editor().Modified());
}

// Rich text alone on the clipboard, as a word processor may leave it, is
// pasted as its plain text, coloured, by the command and by every paste key.
TEST(ForeignRichText, IsPastedAsItsPlainTextColouredByTheCommandAndEveryKey)
{
    TWindow W;
    // Rebuilt before each route, because a paste replaces the clipboard with text and RTF of its
    // own.
    const auto RtfOnly = [] {
        auto* Data = new QMimeData;
        Data->setData(RtfMimeType(), "{\\rtf1\\ansi\\fs48 BIG <b>}");
        QApplication::clipboard()->setMimeData(Data);
    };
    const std::function<void()> Routes[] = {
        [&] { W.Form->Action("EditPaste1")->trigger(); },
        [&] { QTest::keyClick(&W.Editor(), Qt::Key_V, Qt::ControlModifier); },
        [&] { QTest::keyClick(&W.Editor(), Qt::Key_Insert, Qt::ShiftModifier); },
    };
    for (const auto& Paste : Routes) {
        SetDocument(W.Editor(), "", 0);
        W.Editor().setFocus();
        RtfOnly();
        // RTF alone is enough to enable Paste.
        EXPECT_TRUE(W.Form->Action("EditPaste1")->isEnabled());
        Paste();
        // Only the text of the RTF is pasted. Despite \fs48, "BIG " shows as plain 10-point text,
        // and "<b>" is coloured as a tag.
        EXPECT_EQ(W.Editor().Text(), "BIG <b>");
        ExpectPlain(W.Editor(), 0, 4);
        ExpectTag(W.Editor(), 4, 3);
    }
    EXPECT_TRUE(W.Messages.isEmpty()) << W.Messages.join('\n').toStdString();
}

// The editor in a process of its own, killed while a change is unsaved, as
// a crash would end it; run by the test below, never on its own.
TEST(Recovery, DISABLED_ChildEditsAndIsKilled)
{
    // The child takes its state folder from the parent through the environment, so its recovery
    // copy lands where the parent looks.
    qputenv("XDG_STATE_HOME", qgetenv("MARKWRIGHT_TEST_STATE"));
    TWindow W({qEnvironmentVariable("MARKWRIGHT_TEST_PAGE")});
    // A 50 ms recovery timer and a 500 ms wait leave time for the copy to be written before the
    // kill.
    W.Form->Guard().RecoveryTimer().setInterval(50);
    W.Editor().SetSelStart(0);
    QTest::keyClicks(&W.Editor(), "unsaved ");
    QTest::qWait(500);
    ::raise(SIGKILL);
}

TEST(Recovery, AfterAKillTheNextStartOffersTheUnsavedTextAndCanDiscardIt)
{
    QTemporaryDir Dir;
    const QString Page = Dir.filePath("page.htm");
    WriteBytes(Page, "<p>saved</p>\r\n");
    const auto KilledEditor = [&] {
        QProcess Child;
        QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
        Environment.insert("MARKWRIGHT_TEST_PAGE", Page);
        Environment.insert("MARKWRIGHT_TEST_STATE", qEnvironmentVariable("XDG_STATE_HOME"));
        Child.setProcessEnvironment(Environment);
        // Runs this same test program on the disabled child test alone; the extra flag is needed
        // for it to run.
        Child.start(QApplication::applicationFilePath(), {"--gtest_also_run_disabled_tests",
                                                          "--gtest_filter=Recovery.DISABLED_ChildEditsAndIsKilled"});
        ASSERT_TRUE(Child.waitForFinished(30000));
        // A crash exit proves the child was killed, not finished. Its output is printed if it was
        // not.
        ASSERT_EQ(Child.exitStatus(), QProcess::CrashExit) << Child.readAllStandardOutput().toStdString();
    };
    // The question comes as the window shows: the answer is set before.
    QStringList Messages;
    // The hook goes in before show, because the recovery question comes as the window shows.
    const auto Start = [&](QMessageBox::StandardButton Answer) {
        Messages.clear();
        // Records each message as "Caption: Message" and answers it with Answer.
        SetMessageHook([&Messages, Answer](const QString& Caption, const QString& Message) {
            Messages << Caption + ": " + Message;
            return Answer;
        });
        auto Form = std::make_unique<THtmlForm>(QStringList{Page});
        Form->show();
        QTest::qWait(200);
        SetMessageHook(nullptr);
        return Form;
    };
    KilledEditor();
    {
        const auto Form = Start(QMessageBox::Yes);
        ASSERT_EQ(Messages.size(), 1);
        EXPECT_TRUE(Messages[0].startsWith("Confirm: A recovery copy of " + Page + " from "))
            << Messages[0].toStdString();
        // The recovered text: the typed words before the file's text, with CR LF shown as LF.
        EXPECT_EQ(Form->Editor().Text(), "unsaved <p>saved</p>\n");
        EXPECT_TRUE(Form->Editor().Modified());
        EXPECT_EQ(Form->FileName(), Page);
        Form->Editor().SetModified(false);  // as a save does: the copy goes
    }
    // The third start asks nothing, because the copy went when the document was marked unmodified.
    // Start returns a non-null window, so only the message list decides the check.
    EXPECT_TRUE(Start(QMessageBox::Yes) && Messages.isEmpty()) << Messages.join('\n').toStdString();
    KilledEditor();
    {
        const auto Form = Start(QMessageBox::No);
        EXPECT_EQ(Messages.size(), 1);
        // No gives the file's text, unmodified.
        EXPECT_EQ(Form->Editor().Text(), "<p>saved</p>\n");
        EXPECT_FALSE(Form->Editor().Modified());
    }
    // After No, the next start asks nothing, because No discarded the copy.
    EXPECT_TRUE(Start(QMessageBox::Yes) && Messages.isEmpty()) << "No discarded the copy";
}

} // namespace

namespace {

std::string FileBytes(const QString& FileName)
{
    QFile File(FileName);
    // A file that cannot be opened reads as "(missing)", so a comparison fails with a readable
    // value rather than empty bytes.
    return File.open(QIODevice::ReadOnly) ? File.readAll().toStdString() : "(missing)";
}

void PutFile(const QString& FileName, const std::string& Bytes)
{
    QFile File(FileName);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.write(Bytes.data(), static_cast<qint64>(Bytes.size()));
}

} // namespace

TEST_F(DocumentCommands, CodePage1252RefusalOffersUtf8)
{
    const QString Page = Dir.filePath("page.htm");
    // A byte above 0x7F, which the open reads as code page 1252.
    PutFile(Page, "<p>caf\xE9</p>");
    OpenAnswer = SaveAnswer = Page;
    W->Form->Action("FileOpen1")->trigger();
    ASSERT_EQ(W->Editor().Encoding(), Cp1252Encoding());
    W->Editor().SetSelStart(3);
    // Inserts, after "<p>", a character that code page 1252 has no byte for.
    W->Editor().SetSelText(QString::fromUtf16(u"Ж"));

    W->Answer = QMessageBox::No;
    W->Form->Action("FileSave1")->trigger();
    ASSERT_EQ(W->Messages.size(), 1);
    EXPECT_TRUE(W->Messages[0].startsWith("Confirm: Cannot save: the character")) << W->Messages[0].toStdString();
    EXPECT_TRUE(W->Messages[0].endsWith("Save the document as UTF-8 instead?")) << W->Messages[0].toStdString();
    // No to the UTF-8 offer writes nothing; the file keeps its old bytes.
    EXPECT_EQ(FileBytes(Page), "<p>caf\xE9</p>");

    W->Answer = QMessageBox::Yes;
    W->Form->Action("FileSave1")->trigger();
    // Yes saves the whole text as UTF-8, with the inserted character after "<p>", and makes UTF-8
    // the document's encoding.
    EXPECT_EQ(FileBytes(Page), "<p>\xD0\x96" "caf\xC3\xA9</p>");
    EXPECT_EQ(W->Editor().Encoding(), Utf8Encoding());
    EXPECT_FALSE(W->Editor().Modified());
}

// The offer of UTF-8 for a character that code page 1252 lacks asks about
// the declaration too.
TEST_F(DocumentCommands, CodePage1252RefusalOffersToChangeTheDeclarationToo)
{
    const QString Page = Dir.filePath("page.htm");
    PutFile(Page, "<meta charset=\"iso-8859-1\"><p>caf\xE9</p>");
    OpenAnswer = SaveAnswer = Page;
    W->Form->Action("FileOpen1")->trigger();
    ASSERT_EQ(W->Editor().Encoding(), Cp1252Encoding());
    // "<meta charset=\"iso-8859-1\">" takes 27 characters, so 30 is just after "<p>".
    W->Editor().SetSelStart(30);
    W->Editor().SetSelText(QString::fromUtf16(u"Ж"));
    W->Answer = QMessageBox::Yes;
    W->Form->Action("FileSave1")->trigger();
    // Two questions: the offer of UTF-8, then whether to change the declaration. The Yes to it
    // writes "utf-8" into the meta tag.
    ASSERT_EQ(W->Messages.size(), 2);
    EXPECT_TRUE(W->Messages[1].startsWith("Confirm: The page declares its encoding as \"iso-8859-1\" (line 1)"))
        << W->Messages[1].toStdString();
    EXPECT_EQ(FileBytes(Page), "<meta charset=\"utf-8\"><p>\xD0\x96" "caf\xC3\xA9</p>");
}

TEST_F(DocumentCommands, SaveAndReopenWithAnotherEncoding)
{
    const QString Page = Dir.filePath("page.htm");
    PutFile(Page, "<p>\xD0\x97</p>");
    OpenAnswer = SaveAnswer = Page;
    W->Form->Action("FileOpen1")->trigger();
    // UTF-16 big-endian; the FE FF at the start of the saved bytes is its byte order mark.
    TEncoding Answer{TEncodingKind::Utf16BE, true, {}};
    W->Form->FEncodingDialog = [&](const TEncoding&, TEncoding& Chosen) {
        Chosen = Answer;
        return true;
    };
    W->Form->Action("FileSaveEncoding1")->trigger();
    // Each ASCII character takes a zero high byte. The s suffix makes a std::string that keeps the
    // embedded zeros.
    EXPECT_EQ(FileBytes(Page), "\xFE\xFF\0<\0p\0>\x04\x17\0<\0/\0p\0>"s);

    Answer = {TEncodingKind::Legacy, false, "KOI8-R"};
    W->Form->Action("FileSaveEncoding1")->trigger();
    // Saved in a named legacy encoding, the non-ASCII character takes a single byte.
    EXPECT_EQ(FileBytes(Page), "<p>\xFA</p>");

    Answer = Cp1252Encoding();
    W->Form->Action("FileReopenEncoding1")->trigger();
    // Reopen reads the same bytes again in code page 1252, so that byte becomes U+00FA rather than
    // being converted back.
    EXPECT_EQ(W->Editor().Text(), QString::fromUtf16(u"<p>\u00FA</p>"));
    EXPECT_TRUE(W->Messages.isEmpty()) << W->Messages.join('\n').toStdString();
}

// A page that names its encoding, saved in another: the declarations are
// changed with the user's leave, as one undo step, so that the page reopens
// as it was saved; No saves it as it is, Cancel saves nothing, and a save
// that fails leaves the declarations as they were.
TEST_F(DocumentCommands, SaveWithEncodingOffersToChangeTheDeclaration)
{
    const std::string Head = "<html><head>\r\n"
                             "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=%s\">\r\n"
                             "<META CHARSET=\"%s\">\r\n</head><body>%s</body></html>\r\n";
    // Fills the three %s in order: the lower-case charset, the upper-case one, and the body. 512
    // bytes hold these pages.
    const auto PageOf = [&](const char* Lower, const char* Upper, const std::string& Body) {
        char Bytes[512];
        std::snprintf(Bytes, sizeof Bytes, Head.c_str(), Lower, Upper, Body.c_str());
        return std::string(Bytes);
    };
    const std::string Cyrillic = PageOf("windows-1251", "WINDOWS-1251", "\xCF\xF0\xE8\xE2\xE5\xF2");
    // The body's bytes as the save in UTF-8 writes them. Case No expects them inside the unchanged
    // declarations.
    const std::string Utf8 = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82";
    const QString Page = Dir.filePath("page.htm");
    OpenAnswer = SaveAnswer = Page;
    W->Form->FEncodingDialog = [](const TEncoding&, TEncoding& Chosen) {
        Chosen = Utf8Encoding();
        return true;
    };
    const QString Question = "Confirm: The page declares its encoding as \"windows-1251\" (line 2), but is to be "
                             "saved as UTF-8: opened again, it would be read wrongly.\n\n"
                             "Change the declaration to \"utf-8\" before saving? No saves the page as it is.";
    const struct {
        QMessageBox::StandardButton Answer;
        std::string Saved;
    } Cases[] = {
        {QMessageBox::Cancel, Cyrillic},
        {QMessageBox::No, PageOf("windows-1251", "WINDOWS-1251", Utf8)},
        {QMessageBox::Yes, PageOf("utf-8", "UTF-8", Utf8)},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Answer);
        PutFile(Page, Cyrillic);
        W->Answer = QMessageBox::No;  // to saving the undone change before the next open
        W->Form->Action("FileOpen1")->trigger();
        ASSERT_EQ(W->Editor().Encoding().DisplayName(), "WINDOWS-1251");
        const QString Before = W->Editor().Text();
        // The caret is put before "<body>" to check that changing the declarations leaves it
        // before the body.
        W->Editor().SetSelStart(static_cast<int>(Before.indexOf("<body>")));
        W->Messages.clear();
        W->Answer = Case.Answer;
        W->Form->Action("FileSaveEncoding1")->trigger();
        EXPECT_EQ(W->Messages, QStringList{Question});
        EXPECT_EQ(FileBytes(Page), Case.Saved);
        EXPECT_FALSE(W->Editor().Modified());
        // Cancel saves nothing and keeps the encoding; No and Yes both switch it to UTF-8.
        EXPECT_EQ(W->Editor().Encoding().DisplayName(), Case.Answer == QMessageBox::Cancel ? "WINDOWS-1251" : "UTF-8");
        EXPECT_EQ(W->Editor().SelStart(), W->Editor().Text().indexOf("<body>")) << "the caret stays before the body";
        if (Case.Answer == QMessageBox::Yes) {
            EXPECT_EQ(W->Editor().Text(),
                      QString(Before).replace("windows-1251", "utf-8").replace("WINDOWS-1251", "UTF-8"));
            // Coloured as the saved page is when it is opened.
            QTest::qWait(50);
            QStringList Shown;
            for (int I = 0; I < W->Editor().TextLength(); ++I)
                Shown << FormatAt(W->Editor(), I);
            // A single undo takes back both declaration changes.
            W->Form->Action("EditUndo1")->trigger();
            EXPECT_EQ(W->Editor().Text(), Before) << "one undo step";
            // No to saving the undone change, so the page reopens from the file.
            W->Answer = QMessageBox::No;
            W->Form->Action("FileOpen1")->trigger();
            EXPECT_EQ(W->Editor().Encoding(), Utf8Encoding());
            // The reopened text is the saved file, with CR LF read as LF.
            EXPECT_EQ(W->Editor().Text(), QString::fromStdString(Case.Saved).replace("\r\n", "\n"));
            QStringList Opened;
            for (int I = 0; I < W->Editor().TextLength(); ++I)
                Opened << FormatAt(W->Editor(), I);
            EXPECT_EQ(Shown, Opened);
        }
    }

    // A save that fails takes the change back with the encoding.
    PutFile(Page, Cyrillic);
    W->Answer = QMessageBox::No;
    W->Form->Action("FileOpen1")->trigger();
    const QString Before = W->Editor().Text();
    // The file is replaced by a folder of the same name, so the write fails.
    ASSERT_TRUE(QFile::remove(Page) && QDir().mkdir(Page));
    W->Messages.clear();
    W->Answer = QMessageBox::Yes;
    W->Form->Action("FileSaveEncoding1")->trigger();
    ASSERT_EQ(W->Messages.size(), 3);
    EXPECT_TRUE(W->Messages[2].contains("Is a directory")) << W->Messages[2].toStdString();
    // The failed save puts back both the declarations and the encoding.
    EXPECT_EQ(W->Editor().Text(), Before);
    EXPECT_EQ(W->Editor().Encoding().DisplayName(), "WINDOWS-1251");
}

TEST_F(DocumentCommands, NewDocumentsAreUtf8UnlessTheSettingsSayOtherwise)
{
    EXPECT_EQ(W->Editor().Encoding(), Utf8Encoding());
    QSettings Settings(QSettings::IniFormat, QSettings::UserScope, "Quorvane Software", "Quorvane Html Tools");
    Settings.setValue("Html Editor/Encoding", "koi8-r");
    // Written out before the next window starts and reads the settings.
    Settings.sync();
    TWindow Other;
    EXPECT_EQ(Other.Editor().Encoding().DisplayName(), "KOI8-R");
}
