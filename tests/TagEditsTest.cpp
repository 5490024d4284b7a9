// The commands that edit a page's tags, in the window: abbreviations expanded
// by Tab and by their command, comments out and in, wrapping in an element and
// taking its tags away; each one undo step, the page looking as a fresh load
// of its text afterwards, a note where nothing is done.
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <memory>
#include <random>

#include "EditorWindow.h"
#include "Loading.h"
#include "PageLooks.h"
#include "editor/PageColouring.h"
#include "platform/PageText.h"
#include "platform/RichEdit.h"
#include "platform/State.h"

namespace {

// Each test opens its own editor window over a page written into its own temporary directory.
class TagEdits : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        // The user and system INI paths both point into the temporary directory, so the window
        // reads and writes settings only there.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, Dir.filePath("config"));
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, Dir.filePath("system"));
        // The tag commands are checked under the page colouring; tests of the classic colouring
        // switch it on after SetUp.
        TProgramState::SetValue("View/ClassicColouring", false);
    }

    // Opens Page as an HTML file, the caret where its "|" stands, or the
    // selection between its "[" and "]".
    TRichEdit& Open(QString Page, const QString& Name = "page.htm")
    {
        // A "[" followed later by "]" marks a selection whose anchor is where "[" stood.
        int Anchor = static_cast<int>(Page.indexOf('['));
        int Caret;
        if (Anchor >= 0 && Page.indexOf(']') > Anchor) {
            Page.remove(Anchor, 1);
            // Removing "[" moves every later index down by one, so "]" is looked up only after
            // that; "a[bc]d" gives Anchor 1 and Caret 3, selecting "bc" in "abcd".
            Caret = static_cast<int>(Page.indexOf(']'));
            Page.remove(Caret, 1);
        } else {
            // Without a selection "|" marks the caret; a page with no "|" has its caret at 0, and
            // Anchor equals Caret, so nothing is selected.
            Caret = std::max(static_cast<int>(Page.indexOf('|')), 0);
            if (Page.indexOf('|') >= 0)
                Page.remove(Caret, 1);
            Anchor = Caret;
        }
        const QString Path = Written(Dir, Name, Page.toUtf8());
        // Any window from an earlier case is destroyed here, so each case starts with fresh undo
        // and state.
        W = std::make_unique<TEditorWindow>(QStringList{Path});
        TRichEdit& Edit = W->Editor();
        WaitForTheLoad(Edit);
        // The colouring is finished before the caret is placed, so the looks compared later do not
        // depend on timing.
        if (auto* Colouring = Edit.findChild<TPageColouring*>())
            Colouring->Finish();
        Edit.setFocus();
        QTextCursor Cursor = Edit.textCursor();
        // Anchor first, then Caret with KeepAnchor, so a selection keeps the direction the markers
        // give it.
        Cursor.setPosition(Anchor);
        Cursor.setPosition(Caret, QTextCursor::KeepAnchor);
        Edit.setTextCursor(Cursor);
        // Lets the window handle the new cursor before the test sends keys.
        QCoreApplication::processEvents();
        return Edit;
    }

    // The text with "|" at the caret, or "[" and "]" around the selection.
    QString Shown() const
    {
        // Puts the markers back as Open reads them, so Shown() after Open gives back the page it
        // was given.
        QString Text = W->Editor().Text();
        const QTextCursor Cursor = W->Editor().textCursor();
        if (!Cursor.hasSelection())
            return Text.insert(Cursor.position(), '|');
        // "]" goes in first so the start index still points where "[" belongs; "abcd" with 1 to 3
        // selected shows "a[bc]d".
        Text.insert(Cursor.selectionEnd(), ']');
        return Text.insert(Cursor.selectionStart(), '[');
    }

    QString Note() const { return W->Form->Note(); }

    void Run(const char* Action)
    {
        // Runs the command as its menu item would and lets the window handle what it posted.
        W->Form->findChild<QAction*>(Action)->trigger();
        QCoreApplication::processEvents();
    }

    void ExpectLooksFresh()
    {
        TRichEdit& Edit = W->Editor();
        auto* Colouring = Edit.findChild<TPageColouring*>();
        ASSERT_NE(Colouring, nullptr);
        Colouring->Finish();
        // The edited page's runs must equal those of a page freshly loaded from the same text;
        // Parting is streamed to show where the two lists differ.
        const std::vector<TRtfRun> Shown = LooksOf(Edit), Fresh = FreshLooks(Dir, Edit);
        EXPECT_TRUE(Shown == Fresh) << Edit.Text().toStdString() << ": " << Parting(Shown, Fresh);
    }

    // After the edit: the looks of a fresh load, and one undo back to Before.
    void ExpectOneStepLookingFresh(const QString& Before)
    {
        TRichEdit& Edit = W->Editor();
        ExpectLooksFresh();
        // One undo must give back Before, and nothing may be left to undo, so the edit was a
        // single undo step.
        Edit.undo();
        EXPECT_EQ(Edit.Text(), Before);
        EXPECT_FALSE(Edit.document()->isUndoAvailable()) << "one undo step";
    }

    QTemporaryDir Dir;
    std::unique_ptr<TEditorWindow> W;
};

// One page with its markers and the text expected after the key, with markers where the caret or
// selection should end.
struct TCase {
    const char* Page;
    const char* Expected;
};

// In the cases before "Tab as ever" Tab expands the abbreviation: the expansion takes the line's
// own indent, numbers "$" by its place, and leaves the caret at the first empty place. The later
// cases are places where Tab only inserts a tab character.
const TCase TabCases[] = {
    {"<body>\nul>li.item$*3|\n</body>",
     "<body>\n<ul>\n\t<li class=\"item1\">|</li>\n\t<li class=\"item2\"></li>\n\t<li class=\"item3\"></li>\n</ul>\n</body>"},
    {"<div>\n  nav>p*2|\n</div>", "<div>\n  <nav>\n    <p>|</p>\n    <p></p>\n  </nav>\n</div>"},
    {"<div>\n  nav>a*2|\n</div>", "<div>\n  <nav><a href=\"|\"></a><a href=\"\"></a></nav>\n</div>"},
    {"<p>x</p>\n\ttable>tr>td|", "<p>x</p>\n\t<table>\n\t\t<tr>\n\t\t\t<td>|</td>\n\t\t</tr>\n\t</table>"},
    {"<p>em{Grüße}|</p>", "<p><em>Grüße</em>|</p>"},
    {"<p>Text p>a|", "<p>Text <p><a href=\"|\"></a></p>"},
    {"<ul>li|", "<ul><li>|</li>"},
    {"<p>section|", "<p><section>|</section>"},
    // Tab as ever
    {"<p>hello|</p>", "<p>hello\t|</p>"},
    {"<p>ul>li|x</p>", "<p>ul>li\t|x</p>"},
    {"<div class=\"ul>li|\">", "<div class=\"ul>li\t|\">"},
    {"<div ul>li|>", "<div ul>li\t|>"},
    {"<script>\nul>li|\n</script>", "<script>\nul>li\t|\n</script>"},
    {"<style>\np.x|\n</style>", "<style>\np.x\t|\n</style>"},
    {"<!-- ul>li| -->", "<!-- ul>li\t| -->"},
    {"<textarea>ul>li|</textarea>", "<textarea>ul>li\t|</textarea>"},
    {"<p>p*0|", "<p>p*0\t|"},
    {"<p>&b|", "<p>&b\t|"},
    {"|", "\t|"},
};

TEST_F(TagEdits, TabExpandsTheAbbreviationBeforeTheCaretInThePagesText)
{
    // Every case opens a fresh window, so one case's undo history cannot reach the next.
    for (const TCase& Case : TabCases) {
        SCOPED_TRACE(Case.Page);
        TRichEdit& Edit = Open(Case.Page);
        const QString Before = Edit.Text();
        QTest::keyClick(&Edit, Qt::Key_Tab);
        EXPECT_EQ(Shown(), Case.Expected);
        ExpectOneStepLookingFresh(Before);
    }
}

// A list widget shown over the viewport plays the list: while it shows, Tab only inserts a tab.
// Once it is hidden, Backspace takes that tab away and Tab expands.
TEST_F(TagEdits, TabWithAListShownOverThePageIsTheListsKey)
{
    TRichEdit& Edit = Open("<p>ul>li|</p>");
    auto* List = new QListWidget(Edit.viewport());
    List->addItem("li");
    List->show();
    QTest::keyClick(&Edit, Qt::Key_Tab);
    EXPECT_EQ(Shown(), "<p>ul>li\t|</p>");
    List->hide();
    QTest::keyClick(&Edit, Qt::Key_Backspace);
    QTest::keyClick(&Edit, Qt::Key_Tab);
    EXPECT_EQ(Shown(), "<p><ul>\n\t<li>|</li>\n</ul></p>");
}

// Tab replaces the selection with a tab character, as plain editing does.
TEST_F(TagEdits, TabWithASelectionExpandsNothing)
{
    TRichEdit& Edit = Open("<p>[ul>li]</p>");
    QTest::keyClick(&Edit, Qt::Key_Tab);
    EXPECT_EQ(Shown(), "<p>\t|</p>");
}

// The command takes any name before the caret as an element, even one unknown like "hello"; where
// there is none, or text is selected, it only leaves a note.
TEST_F(TagEdits, TheCommandExpandsAnyNameAndSaysWhenThereIsNone)
{
    Open("<p>hello|</p>");
    Run("EditExpandAbbreviation1");
    EXPECT_EQ(Shown(), "<p><hello>|</hello></p>");
    ExpectOneStepLookingFresh("<p>hello</p>");

    Open("<p>x |</p>");
    Run("EditExpandAbbreviation1");
    EXPECT_EQ(Shown(), "<p>x |</p>");
    EXPECT_EQ(Note(), "No abbreviation before the caret");

    Open("<p>[x]</p>");
    Run("EditExpandAbbreviation1");
    EXPECT_EQ(Note(), "An abbreviation is expanded at the caret, with nothing selected");
}

// Under the classic colouring Tab only inserts a tab, and the command leaves the text as it is and
// says why.
TEST_F(TagEdits, UnderTheClassicColouringTabIsATabAndTheCommandSaysWhy)
{
    TProgramState::SetValue("View/ClassicColouring", true);
    TRichEdit& Edit = Open("<p>ul>li|</p>");
    QTest::keyClick(&Edit, Qt::Key_Tab);
    EXPECT_EQ(Shown(), "<p>ul>li\t|</p>");
    Run("EditExpandAbbreviation1");
    EXPECT_EQ(Shown(), "<p>ul>li\t|</p>");
    EXPECT_EQ(Note(), "Tags are edited in HTML pages under the page colouring (View > Classic Colouring off)");
}

// Ctrl+Shift+Y runs the same command, which must also stand in the Edit menu with a status tip.
TEST_F(TagEdits, TheCommandHasItsKeyAndMenuItem)
{
    TRichEdit& Edit = Open("<p>b.x|</p>");
    QTest::keyClick(&Edit, Qt::Key_Y, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Shown(), "<p><b class=\"x\">|</b></p>");
    auto* Action = W->Form->findChild<QAction*>("EditExpandAbbreviation1");
    EXPECT_FALSE(Action->statusTip().isEmpty());
    EXPECT_TRUE(W->Form->findChild<QMenu*>("Edit1")->actions().contains(Action));
}

// Also used for Remove Tags, where Commented holds the text after the command.
struct TToggleCase {
    const char* Page;
    const char* Commented;  // "" where nothing is done
    const char* Note;
};

const TToggleCase CommentCases[] = {
    {"<body>\n  <p>x|</p>\n</body>", "<body>\n  <!-- <p>x</p> -->|\n</body>", ""},
    {"[<div>\n<p>a</p>\n</div>]\n", "[<!-- <div>\n<p>a</p>\n</div> -->]\n", ""},
    {"<p>a [<b>b</b>] c</p>", "<p>a [<!-- <b>b</b> -->] c</p>", ""},
    {"<style>\n  p { color: red }|\n</style>", "<style>\n  /* p { color: red } */|\n</style>", ""},
    {"<style>p { [color: red;] }</style>", "<style>p { [/* color: red; */] }</style>", ""},
    {"<script>\n[  a();\n  b();\n]</script>", "<script>\n[  // a();\n  // b();]\n</script>", ""},
    {"<script>\nvar x = 1;|\n</script>", "<script>\n// var x = 1;|\n</script>", ""},
    {"<script>[\n  a();\n]</script>", "<script>\n[  // a();]\n</script>", ""},
    {"<script>[x];\n</script>", "", "Select the script's lines to comment them out"},
    {"<script>\n  f([x]);\n</script>", "<script>\n[  // f(x);]\n</script>", ""},
    {"<div>\n<!-- <p>a</p>\n<p>b|</p> -->\n</div>", "<div>\n[<p>a</p>\n<p>b</p>]\n</div>", ""},
    {"<div>\n<!-- <p>a</p>\n\n|\n<p>b</p> -->\n</div>", "<div>\n[<p>a</p>\n\n\n<p>b</p>]\n</div>", ""},
    {"<p>a <!-- b| --> c</p>", "<p>a [b] c</p>", ""},
    {"<p>a |<!-- b --> c</p>", "<p>a [b] c</p>", ""},
    {"<style>\np { /* color:| red; */ }\n</style>", "<style>\np { [color: red;] }\n</style>", ""},
    {"<style>\np { /* color: red;\n  margin: 0| */ }\n</style>", "<style>\np { [color: red;\n  margin: 0] }\n</style>", ""},
    {"<style>\n/* a */ p { color:| red }\n</style>", "", "The text holds a comment's end (*/): comment out its parts one by one"},
    {"<!-- a [b] -->", "", "The selection begins inside a comment: with the caret in it, the comment is commented in"},
    {"<div\n  class=x|>", "", "Nothing is commented out inside a tag"},
    {"<[b>x</b>]", "", "Nothing is commented out inside a tag"},
    {"<textarea>\nx|\n</textarea>", "", "Nothing is commented out in the text of this element"},
    {"<p>[a --> b]</p>", "", "The text holds a comment's end (-->): comment out its parts one by one"},
    {"<script>\n[\n  \n]</script>", "", "The lines hold nothing to comment out"},
};

TEST_F(TagEdits, CtrlSlashCommentsOutAndInAgainAsTheLanguageWritesComments)
{
    for (const TToggleCase& Case : CommentCases) {
        SCOPED_TRACE(Case.Page);
        TRichEdit& Edit = Open(Case.Page);
        const QString Before = Edit.Text(), ShownBefore = Shown();
        QTest::keyClick(&Edit, Qt::Key_Slash, Qt::ControlModifier);
        // An empty expected text means the page, caret and selection stay unchanged, the note
        // explains, and nothing is added to undo.
        if (*Case.Commented == 0) {
            EXPECT_EQ(Shown(), ShownBefore);
            EXPECT_EQ(Note(), Case.Note);
            EXPECT_FALSE(Edit.document()->isUndoAvailable());
            continue;
        }
        EXPECT_EQ(Shown(), Case.Commented);
        ExpectLooksFresh();
        // Again: the text as it was, byte for byte.
        QTest::keyClick(&Edit, Qt::Key_Slash, Qt::ControlModifier);
        EXPECT_EQ(Edit.Text(), Before);
        ExpectLooksFresh();
        Edit.undo();
        // Undoing the comment-in must give back the commented text, markers removed, so each press
        // is an undo step of its own.
        EXPECT_EQ(Edit.Text(), QString(Case.Commented).remove('[').remove(']').remove('|')) << "one undo step each";
        ExpectOneStepLookingFresh(Before);
    }
}

// Typed is what the stubbed dialog returns; Wrapped marks the caret after the wrap.
struct TWrapCase {
    const char* Page;
    const char* Typed;
    const char* Wrapped;  // "" where nothing is done
    const char* Note;
};

// With no selection the word at the caret is wrapped. The caret goes into the first empty
// attribute value, else to the end of the element's content. A typed "<b>" is taken as the tag b.
const TWrapCase WrapCases[] = {
    {"<p>Go |home now</p>", "a href=\"\"", "<p>Go <a href=\"|\">home</a> now</p>", ""},
    {"<p>Go home|</p>", "<b>", "<p>Go <b>home|</b></p>", ""},
    {"<p>[two words]</p>", "em", "<p><em>two words|</em></p>", ""},
    {"<div>\n[<p>a</p>\n<p>b</p>]\n</div>", "section class=\"s\"",
     "<div>\n<section class=\"s\"><p>a</p>\n<p>b</p>|</section>\n</div>", ""},
    {"<p>Grüße| x</p>", "i title=''", "<p><i title='|'>Grüße</i> x</p>", ""},
    {"<p title=\"[x]\">", "b", "",
     "Only the page's text and elements are wrapped in tags, not a part of a tag, script, style sheet or comment"},
    {"<script>[x]</script>", "b", "",
     "Only the page's text and elements are wrapped in tags, not a part of a tag, script, style sheet or comment"},
    {"<[b>x</b>]", "i", "",
     "Only the page's text and elements are wrapped in tags, not a part of a tag, script, style sheet or comment"},
    {"<p>[x]</p>", "br", "", "<br> holds nothing, so it wraps nothing"},
    {"<p>[x]</p>", "1x", "", "\"1x\" is no start tag"},
};

TEST_F(TagEdits, WrapPutsTheSelectionOrTheWordIntoTheElementTypedAndRemoveTagsTakesItOut)
{
    for (const TWrapCase& Case : WrapCases) {
        SCOPED_TRACE(Case.Page);
        TRichEdit& Edit = Open(Case.Page);
        const QString Before = Edit.Text(), ShownBefore = Shown();
        QString Offered;
        // The stub records the tag the dialog is offered and answers with the case's text, so no
        // dialog is shown.
        W->Form->FWrapTagDialog = [&](const QString& Last) {
            Offered = Last;
            return QString(Case.Typed);
        };
        QTest::keyClick(&Edit, Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier);
        // Every case expects the same offer, a href="", since each runs in a fresh window.
        EXPECT_EQ(Offered, "a href=\"\"");
        if (*Case.Wrapped == 0) {
            EXPECT_EQ(Shown(), ShownBefore);
            EXPECT_EQ(Note(), Case.Note);
            EXPECT_FALSE(Edit.document()->isUndoAvailable());
            continue;
        }
        EXPECT_EQ(Shown(), Case.Wrapped);
        ExpectLooksFresh();
        // The element's tags taken away again: the text as it was.
        QTest::keyClick(&Edit, Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(Edit.Text(), Before);
        ExpectLooksFresh();
        Edit.undo();
        // Undoing Remove Tags gives back the wrapped text; only the caret marker is stripped, as
        // Wrapped carries no selection.
        EXPECT_EQ(Edit.Text(), QString(Case.Wrapped).remove('|'));
        ExpectOneStepLookingFresh(Before);
    }
}

TEST_F(TagEdits, WrapOffersTheTagTypedLastAndCancelDoesNothing)
{
    // The caret sits before "b", so with no selection the word "b" is the one wrapped.
    TRichEdit& Edit = Open("<p>a |b</p>");
    QStringList Offered;
    QString Typed = "span class=x";
    W->Form->FWrapTagDialog = [&](const QString& Last) {
        Offered << Last;
        return Typed;
    };
    Run("EditWrapTag1");
    // An empty answer stands for Cancel: the second run changes nothing, yet its offer shows the
    // tag typed the first time.
    Typed = "";
    Run("EditWrapTag1");
    EXPECT_EQ(Offered, (QStringList{"a href=\"\"", "span class=x"}));
    EXPECT_EQ(Shown(), "<p>a <span class=x>b|</span></p>");
    // The first wrap was one undo step and the cancelled one added none.
    Edit.undo();
    EXPECT_FALSE(Edit.document()->isUndoAvailable());
}

// The caret may be in the content, in either tag, or just after an element. Tags of a void element
// such as img are kept, and the enclosing element's are taken instead. A start tag with no end tag
// goes alone, and the caret lands where the removed start tag stood.
const TToggleCase RemoveCases[] = {
    {"<div><p>a|b</p></div>", "<div>|ab</div>", ""},
    {"<div><p>ab</p>|</div>", "|<p>ab</p>", ""},
    {"<div><p cl|ass=x>ab</p></div>", "<div>|ab</div>", ""},
    {"<div><p>ab</|p></div>", "<div>|ab</div>", ""},
    {"<p>a<img sr|c=x>b</p>", "|a<img src=x>b", ""},
    {"<ul><li>a|x<li>b</ul>", "<ul>|ax<li>b</ul>", ""},
    {"<ul><li>a|<li>b</ul>", "<ul><li>a|b</ul>", ""},
    {"<div>\n  <p>a|</p>\n</div>", "<div>\n  |a\n</div>", ""},
    {"<b>x</b><section>\nno end|", "<b>x</b>|\nno end", ""},
    {"a</|b>", "", "</b> closes no element"},
    {"a|b", "", "No element holds the caret"},
};

TEST_F(TagEdits, RemoveTagsTakesAwayTheTagsOfTheElementAtTheCaret)
{
    for (const TToggleCase& Case : RemoveCases) {
        SCOPED_TRACE(Case.Page);
        TRichEdit& Edit = Open(Case.Page);
        const QString Before = Edit.Text(), ShownBefore = Shown();
        Run("EditRemoveTags1");
        // An empty expected text means the command refused: the page is unchanged, the note says
        // why, and nothing is added to undo.
        if (*Case.Commented == 0) {
            EXPECT_EQ(Shown(), ShownBefore);
            EXPECT_EQ(Note(), Case.Note);
            EXPECT_FALSE(Edit.document()->isUndoAvailable());
            continue;
        }
        EXPECT_EQ(Shown(), Case.Commented);
        ExpectOneStepLookingFresh(Before);
    }
}

TEST_F(TagEdits, UnderTheClassicColouringEachCommandSaysWhy)
{
    // Switched on before Open, so the window is built under the classic colouring.
    TProgramState::SetValue("View/ClassicColouring", true);
    Open("<p>[a]</p>");
    bool Asked = false;
    W->Form->FWrapTagDialog = [&](const QString&) {
        Asked = true;
        return QString("b");
    };
    for (const char* Action : {"EditToggleComment1", "EditWrapTag1", "EditRemoveTags1"}) {
        SCOPED_TRACE(Action);
        // Clearing the status bar first means each note checked is the one this command wrote.
        W->Form->statusBar()->clearMessage();
        Run(Action);
        EXPECT_EQ(Shown(), "<p>[a]</p>");
        EXPECT_EQ(Note(), "Tags are edited in HTML pages under the page colouring (View > Classic Colouring off)");
    }
    // Wrap must refuse before asking for a tag.
    EXPECT_FALSE(Asked);
}

} // namespace

namespace {

// A line far longer than the window is wide is held in pieces: the commands
// act on it as on the line held whole.
TEST_F(TagEdits, CommandsActOnALongLineAsOnTheLineWhole)
{
    // Words "w0 ", "w1 " and so on are added until the line passes 20000 characters.
    QString Line = "<p>";
    for (int Word = 0; Line.size() < 20000; ++Word)
        Line += QString("w%1 ").arg(Word);
    Line += "</p>";
    const QString Page = "<body>\n" + Line + "\n</body>";
    // Across the places where the pieces meet.
    const int From = 4000, To = 12500;
    for (const char* Action : {"EditWrapTag1", "EditToggleComment1"}) {
        SCOPED_TRACE(Action);
        TRichEdit& Edit = Open(Page);
        // The page has three lines, so more than four blocks shows the long line is split.
        ASSERT_GT(Edit.document()->blockCount(), 4) << "held in pieces";
        const TPageText Text = Edit.Page();
        QTextCursor Cursor = Edit.textCursor();
        // Places are given as line and column and turned into document positions by the page,
        // across the block boundaries.
        Cursor.setPosition(Text.PositionOf({1, From}));
        Cursor.setPosition(Text.PositionOf({1, To}), QTextCursor::KeepAnchor);
        Edit.setTextCursor(Cursor);
        W->Form->FWrapTagDialog = [](const QString&) { return QString("b"); };
        Run(Action);
        const QString Inner = Line.mid(From, To - From);
        // A selection inside the page's text is wrapped in <b> or put in an HTML comment, the text
        // on both sides unchanged.
        const QString Expected = QString(Action) == "EditWrapTag1" ? "<b>" + Inner + "</b>" : "<!-- " + Inner + " -->";
        EXPECT_EQ(Edit.Text(), "<body>\n" + Line.left(From) + Expected + Line.mid(To) + "\n</body>");
        ExpectLooksFresh();
        if (QString(Action) == "EditWrapTag1") {
            Run("EditRemoveTags1");
            EXPECT_EQ(Edit.Text(), Page);
        }
        // Wrap then Remove Tags are two undo steps, so the wrap needs a second undo; commenting
        // needs one.
        Edit.undo();
        if (QString(Action) == "EditWrapTag1")
            Edit.undo();
        EXPECT_EQ(Edit.Text(), Page);
    }
}

} // namespace

namespace {

// Random stretches and lines of a page with a style sheet, a script and
// comments, commented out and in again: the text comes back exactly, and the
// page looks as a fresh load of its text at every step.
TEST_F(TagEdits, CommentingOutAndInAgainGivesBackAnyStretchExactly)
{
    // The page mixes a doctype, entities, a style sheet with a comment, a script holding "<b>" and
    // a regular expression, an HTML comment holding "<script>", and nested lists.
    const QString Page =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<title>A &amp; B</title>\n"
        "<style>\nul > li { color: red } /* note */\np {\n  margin: 0;\n  padding: 1px\n}\n</style>\n</head>\n<body>\n"
        "  <p title=\"a>b\">Text &lt; more</p>\n<script>\nfor (i = 0; i < n; i++) { s += \"<b>\"; }\n"
        "  let r = /<\\/p>/g.test(s) ? 1 : 2; // done\n</script>\n"
        "<!-- a <script> here starts nothing -->\n<div>\n  <ul>\n    <li>one</li>\n    <li>two</li>\n  </ul>\n</div>\n"
        "</body>\n</html>\n";
    // A fixed seed gives the same stretches on every run, so a failure can be repeated.
    std::mt19937 Random(11);
    int Cases = 0, Acted = 0, Noted = 0;
    for (int Round = 0; Round < 200; ++Round) {
        TRichEdit& Edit = Open(Page);
        const int Length = static_cast<int>(Page.size());
        int Anchor = std::uniform_int_distribution<int>(0, Length)(Random);
        int Caret = Anchor;
        // One round in three places only a caret; the others select 1 to 80 characters, cut off at
        // the page's end.
        if (Round % 3 != 0)
            Caret = std::min(Length, Anchor + std::uniform_int_distribution<int>(1, 80)(Random));
        QTextCursor Cursor = Edit.textCursor();
        Cursor.setPosition(Anchor);
        Cursor.setPosition(Caret, QTextCursor::KeepAnchor);
        Edit.setTextCursor(Cursor);
        W->Form->statusBar()->clearMessage();
        ++Cases;
        SCOPED_TRACE(Shown().toStdString());
        QTest::keyClick(&Edit, Qt::Key_Slash, Qt::ControlModifier);
        // An unchanged text means the command refused, and a refusal must leave a note.
        if (Edit.Text() == Page) {
            EXPECT_FALSE(Note().isEmpty()) << "a note where nothing is done";
            ++Noted;
            continue;
        }
        ExpectLooksFresh();
        const QString Commented = Edit.Text();
        QTest::keyClick(&Edit, Qt::Key_Slash, Qt::ControlModifier);
        // ASSERT, as the checks after it make no sense once the text does not come back.
        ASSERT_EQ(Edit.Text(), Page) << "commented:\n" << Commented.toStdString();
        ExpectLooksFresh();
        Edit.undo();
        EXPECT_EQ(Edit.Text(), Commented);
        Edit.undo();
        EXPECT_EQ(Edit.Text(), Page);
        // Two undos back to the page, with nothing more to undo, show each press was exactly one
        // step.
        EXPECT_FALSE(Edit.document()->isUndoAvailable());
        ++Acted;
    }
    // More than half the random cases must be acted on, so a command that refuses nearly
    // everything cannot pass on notes alone.
    EXPECT_GT(Acted, Cases / 2);
    std::printf("%d random stretches and lines: %d commented out and in again exactly, %d with a note\n", Cases, Acted,
                Noted);
}

} // namespace

namespace {

// Tab is the list's while the names to complete are shown, an abbreviation's
// behind one in the page's text, and a tab elsewhere.
TEST_F(TagEdits, TabIsTheCompletionListsWhileItIsShown)
{
    TRichEdit& Edit = Open("<body>\n|\n</body>");
    // Typing "&amp" leaves a list of names to complete on show, so the first Tab completes the
    // entity with ";".
    QTest::keyClicks(&Edit, "<p>a &amp");
    QTest::keyClick(&Edit, Qt::Key_Tab);
    EXPECT_EQ(Shown(), "<body>\n<p>a &amp;|\n</body>");
    QTest::keyClicks(&Edit, " ul>li");
    // With no list shown, Tab expands "ul>li" behind the caret, though the caret is inside the
    // unclosed p.
    QTest::keyClick(&Edit, Qt::Key_Tab);
    EXPECT_EQ(Shown(), "<body>\n<p>a &amp; <ul>\n\t<li>|</li>\n</ul>\n</body>");
}

} // namespace
