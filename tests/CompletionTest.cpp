// Completion of names as one types a page: what the list offers where, what
// accepting it writes and how it is undone, and that the list takes no key
// while it is hidden.
#include <gtest/gtest.h>

#include <QFile>
#include <QListView>
#include <QScrollBar>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "EditorWindow.h"
#include "PageWindow.h"
#include "Loading.h"
#include "editor/PageColouring.h"
#include "editor/PageCompletion.h"
#include "platform/PageText.h"
#include "platform/RichEdit.h"
#include "platform/State.h"

namespace {

// Drives a whole editor window through key clicks. W, Dir, Open, Shown and SetSetting come from
// TPageWindowTest; Open puts a page in with the caret at its "|", and Shown gives the text back
// with "|" at the caret.
class Completion : public TPageWindowTest {
protected:
    void SetUp() override
    {
        TPageWindowTest::SetUp();
        // The end tags that "</" writes are not what these tests look at.
        SetSetting("CloseTags", "off");
    }

    // The list is found by its object name among the viewport's children, so it is null until
    // completion has made one.
    QListView* List() const { return W->Editor().viewport()->findChild<QListView*>("CompletionList"); }

    bool ListShown() const
    {
        // Pending events are handled first so that whatever the last key queued has shown or
        // hidden the list before its visibility is read.
        QCoreApplication::processEvents();
        return List() && List()->isVisible();
    }

    // The names the list offers, none while it is hidden.
    QStringList Offered() const
    {
        if (!ListShown())
            return {};
        // Each name is read from the row's Qt::UserRole rather than from what the row displays.
        QStringList Names;
        for (int Row = 0; Row < List()->model()->rowCount(); ++Row)
            Names << List()->model()->index(Row, 0).data(Qt::UserRole).toString();
        return Names;
    }
};

struct TOfferCase {
    const char* Page;
    const char* Typed;
    // An empty Expected means the list must be hidden after the keys.
    QStringList Expected;  // the whole list, in order; empty: no list
};

TEST_F(Completion, TheListOffersWhatFitsAsOneTypes)
{
    // Typing the opening quote of input's type offers all its values in order. The list is gone
    // once the word is ended: by a space after an element name, by ";" after a reference, or once
    // the typed word is a whole name, as "type" is.
    const TOfferCase Cases[] = {
        {"<body>\n|", "<di", {"dialog", "dir", "div"}},
        {"<body>\n|", "<TAB", {"table"}},
        {"<p><input |", "ty", {"type"}},
        {"<p><form\n  |", "me", {"method"}},
        {"<p><input type=|", "\"", {"button", "checkbox", "color", "date", "datetime-local", "email", "file", "hidden",
                                   "image", "month", "number", "password", "radio", "range", "reset", "search",
                                   "submit", "tel", "text", "time", "url", "week"}},
        {"<a href=x |", "target='_", {"_blank", "_parent", "_self", "_top"}},
        {"<link rel=\"|", "st", {"stylesheet"}},
        {"<p>|", "&eac", {"eacute", "Eacute"}},
        {"<a href=\"?a=1|", "&amp", {"amp", "AMP"}},
        // Nothing in a script, a style sheet, a comment, an end tag or text
        {"<script>\n|", "<", {}},
        {"<script>|", "if (a &", {}},
        {"<style>|", "p::after { content: '<", {}},
        {"<!-- |", "<", {}},
        {"<!-- |", "&am", {}},
        {"<div>|", "</d", {}},
        {"<p>|", "some text", {}},
        {"<p>|", "a & b", {}},
        // Closed by what ends the word
        {"<body>\n|", "<div ", {}},
        {"<p>|", "&amp;", {}},
        {"<p><input |", "type", {}},
    };
    for (const TOfferCase& Case : Cases) {
        SCOPED_TRACE(std::string(Case.Page) + " + " + Case.Typed);
        // Each case opens its page anew, so no list or text carries over from the case before.
        TRichEdit& Edit = Open(Case.Page);
        QTest::keyClicks(&Edit, Case.Typed);
        EXPECT_EQ(Offered(), Case.Expected);
    }
}

// A page of many lines just opened, its colouring still reading it from the
// top, the caret at the page's end: the key's place would be read from the
// colouring's last line, the lines above the caret's read at the key. The
// list waits for the colouring, and then offers what a read page offers;
// with a comment opened at the top, nothing.
TEST_F(Completion, InAPageStillBeingReadTheListWaitsForTheColouring)
{
    struct TCase {
        const char* Top;
        const char* Typed;
        QStringList Expected;
    };
    const TCase Cases[] = {
        {"<body>\n", "<di", {"dialog", "dir", "div"}},
        {"<body>\n", "<", {}},  // the full list: checked against a read page below
        {"<body>\n", "&eac", {"eacute", "Eacute"}},
        {"<body><!--\n", "<di", {}},
    };
    // The many lines keep the colouring from reaching the page's end before the keys are typed.
    QString Lines;
    for (int Line = 0; Line < 40000; ++Line)
        Lines += QString("<p class=\"x\">Line %1 of the page</p>\n").arg(Line);
    int Number = 0;
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(std::string(Case.Top) + " + " + Case.Typed);
        const QString Page = Case.Top + Lines;
        // Each case writes a file of its own and opens it in a new window.
        const QString Name = Dir.filePath(QString("long%1.htm").arg(++Number));
        QFile File(Name);
        ASSERT_TRUE(File.open(QIODevice::WriteOnly | QIODevice::Truncate));
        File.write(Page.toUtf8());
        File.close();
        // The old window goes before the new one is made, so only one window exists at a time.
        W.reset();
        W = std::make_unique<TEditorWindow>(QStringList{Name});
        TRichEdit& Edit = W->Editor();
        // The load is complete here, while the colouring may still be working through the page.
        WaitForTheLoad(Edit);
        auto* Colouring = Edit.findChild<TPageColouring*>();
        ASSERT_NE(Colouring, nullptr);
        Edit.setFocus();
        Edit.SetSelStart(Edit.TextLength());
        // If the colouring had already reached the caret's line, nothing in this case would test
        // the waiting.
        ASSERT_FALSE(Colouring->Reached(Edit.Page().LineCount() - 1)) << "the colouring is past the caret already";
        QTest::keyClicks(&Edit, Case.Typed);
        EXPECT_FALSE(ListShown()) << "read at the key";
        Colouring->Finish();
        const bool Opened = QTest::qWaitFor([&] { return ListShown(); }, 2000);
        const QStringList Waited = Offered();
        // A list opens only where names fit, or for a bare "<", which opens the full list of
        // elements that the comparison below checks.
        EXPECT_EQ(Opened, Case.Expected.size() > 0 || QString(Case.Typed) == "<");
        if (!Case.Expected.isEmpty()) {
            EXPECT_EQ(Waited, Case.Expected);
        }
        // The same keys once the page is read.
        for (int Key = 0; Key < static_cast<int>(qstrlen(Case.Typed)); ++Key)
            QTest::keyClick(&Edit, Qt::Key_Backspace);
        // Escape closes any list still open before the keys are typed again.
        QTest::keyClick(&Edit, Qt::Key_Escape);
        ASSERT_TRUE(Colouring->Reached(Edit.Page().LineCount() - 1));
        QTest::keyClicks(&Edit, Case.Typed);
        EXPECT_EQ(Offered(), Waited) << "as a read page offers";
    }
}

TEST_F(Completion, AnElementsAttributesAndTheGlobalOnes)
{
    // The caret sits before the tag's ">", after the space that starts a new attribute.
    TRichEdit& Edit = Open("<body>\n<img |>");
    QTest::keyClicks(&Edit, "a");
    EXPECT_TRUE(Offered().contains("alt"));
    EXPECT_TRUE(Offered().contains("accesskey")) << "a global attribute";
    EXPECT_FALSE(Offered().contains("action")) << "a form's";
    // Every offered name starts with the typed "a".
    for (const QString& Name : Offered())
        EXPECT_TRUE(Name.startsWith('a')) << Name.toStdString();
    QTest::keyClick(&Edit, Qt::Key_Backspace);
    EXPECT_TRUE(Offered().contains("src") && Offered().contains("class")) << "back at the blank: all of them";
    // With the space gone, the caret touches the element's name and is no longer in an attribute's
    // place.
    QTest::keyClick(&Edit, Qt::Key_Backspace);
    EXPECT_FALSE(ListShown()) << "out of the word";
}

struct TAcceptCase {
    const char* Page;
    const char* Typed;
    std::vector<Qt::Key> Keys;
    const char* Expected;
};

TEST_F(Completion, EnterOrTabPutsTheChosenNameInPlaceOfWhatWasTyped)
{
    // The first row starts selected, so "<di", Down, Down picks "div". Down stops at the last row:
    // for "<DI" three Downs stay on "div" and Up goes back to "dir". Accepting an attribute writes
    // ="" with the caret between the quotes, except for a name without a value such as "disabled"
    // or where "=" already follows; its values are then offered at once. Accepting a reference
    // adds ";" unless one follows the caret.
    const TAcceptCase Cases[] = {
        {"<body>\n|", "<sec", {Qt::Key_Return}, "<body>\n<section|"},
        {"<body>\n|", "<di", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Tab}, "<body>\n<div|"},
        {"<body>\n|", "<DI", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Up, Qt::Key_Enter}, "<body>\n<dir|"},
        {"<p><input |>", "ty", {Qt::Key_Tab}, "<p><input type=\"|\">"},
        {"<p><input |>", "ty", {Qt::Key_Tab, Qt::Key_C, Qt::Key_H, Qt::Key_Return}, "<p><input type=\"checkbox|\">"},
        {"<p><input |>", "disa", {Qt::Key_Tab}, "<p><input disabled|>"},
        {"<p><input |=\"x\">", "ty", {Qt::Key_Tab}, "<p><input type|=\"x\">"},
        {"<a href=x |>", "target=\"_b", {Qt::Key_Return}, "<a href=x target=\"_blank|>"},
        {"<p>|", "&hel", {Qt::Key_Return}, "<p>&hellip;|"},
        {"<p>|;", "&hel", {Qt::Key_Tab}, "<p>&hellip|;"},
        {"<p>|", "&Eac", {Qt::Key_Down, Qt::Key_Return}, "<p>&eacute;|"},
        // Shown, the list's Tab goes before the abbreviations' ("b" is one)
        {"<p>|", "&bu", {Qt::Key_Tab}, "<p>&bull;|"},
    };
    for (const TAcceptCase& Case : Cases) {
        SCOPED_TRACE(std::string(Case.Page) + " + " + Case.Typed);
        TRichEdit& Edit = Open(Case.Page);
        QTest::keyClicks(&Edit, Case.Typed);
        for (Qt::Key Key : Case.Keys)
            QTest::keyClick(&Edit, Key);
        EXPECT_EQ(Shown(), Case.Expected);
    }
}

TEST_F(Completion, EscapeClosesTheListAndLeavesTheText)
{
    // Escape only closes the list; the typed "&hel" stays as it was.
    TRichEdit& Edit = Open("<p>|");
    QTest::keyClicks(&Edit, "&hel");
    ASSERT_TRUE(ListShown());
    QTest::keyClick(&Edit, Qt::Key_Escape);
    EXPECT_FALSE(ListShown());
    EXPECT_EQ(Shown(), "<p>&hel|");
    // Closed, it stays closed for the rest of the word, and the keys are the
    // text's again.
    QTest::keyClick(&Edit, 'l');
    EXPECT_FALSE(ListShown());
    // With the list closed, Return goes to the text and breaks the line.
    QTest::keyClick(&Edit, Qt::Key_Return);
    EXPECT_EQ(Shown(), "<p>&hell\n|");
}

TEST_F(Completion, AcceptingIsUndoneWithTheKeysTypedBeforeIt)
{
    TRichEdit& Edit = Open("<body>\n|");
    // No undo step is available before typing, so the single undo below must take everything back.
    ASSERT_FALSE(Edit.document()->isUndoAvailable());
    QTest::keyClicks(&Edit, "<sec");
    QTest::keyClick(&Edit, Qt::Key_Return);
    EXPECT_EQ(Shown(), "<body>\n<section|");
    // One Ctrl+Z takes back both the typed "<sec" and the accepted name.
    QTest::keyClick(&Edit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Edit.Text(), "<body>\n");
    EXPECT_FALSE(Edit.document()->isUndoAvailable()) << "one step";
    // Ctrl+Shift+Z redoes that same single step.
    QTest::keyClick(&Edit, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Edit.Text(), "<body>\n<section");
    // What is typed next is a step of its own.
    QTest::keyClick(&Edit, '>');
    // Undoing now takes back only the ">", leaving the accepted name in place.
    QTest::keyClick(&Edit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Edit.Text(), "<body>\n<section");
}

TEST_F(Completion, ShownByTheCommandWithNothingTypedItIsAStepOfItsOwn)
{
    // The "y" is typed first so that there is an earlier step that undoing the accepted name must
    // leave in place.
    TRichEdit& Edit = Open("<p>x|\n<p>&hel");
    QTest::keyClick(&Edit, 'y');
    Edit.SetSelStart(Edit.TextLength());
    // Ctrl+Space opens the list for the "&hel" already at the page's end.
    QTest::keyClick(&Edit, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(Offered(), QStringList{"hellip"});
    QTest::keyClick(&Edit, Qt::Key_Return);
    EXPECT_EQ(Shown(), "<p>xy\n<p>&hellip;|");
    QTest::keyClick(&Edit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Shown(), "<p>xy\n<p>&hel|") << "the key typed before stays";
    QTest::keyClick(&Edit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Edit.Text(), "<p>x\n<p>&hel");
    // Where nothing fits, the status bar says so.
    Edit.SetSelStart(3);
    W->Form->Action("EditComplete1")->trigger();
    EXPECT_FALSE(ListShown());
    EXPECT_EQ(W->Form->Note(), "No name to complete at the caret");
}

TEST_F(Completion, MovingTheCaretOutOfTheWordClosesTheList)
{
    TRichEdit& Edit = Open("<p>|");
    QTest::keyClicks(&Edit, "&he");
    ASSERT_TRUE(ListShown());
    // One Left puts the caret between "h" and "e", so the word is "h" and the list widens to every
    // name starting with it.
    QTest::keyClick(&Edit, Qt::Key_Left);
    EXPECT_TRUE(ListShown()) << "still in the word";
    EXPECT_TRUE(Offered().contains("heartsuit") && Offered().contains("hbar")) << "filtered by \"h\"";
    QTest::keyClick(&Edit, Qt::Key_Left);
    QTest::keyClick(&Edit, Qt::Key_Left);
    // After two more Lefts the caret is out of the reference and the list is gone.
    EXPECT_FALSE(ListShown());
}

TEST_F(Completion, TheListGoesWithItsWordAsTheViewScrolls)
{
    // Three hundred lines give the view room to scroll.
    TRichEdit& Edit = Open(QString("<p>line\n").repeated(300) + "|");
    QTest::keyClicks(&Edit, "&he");
    ASSERT_TRUE(ListShown());
    // The word "&he" starts three characters before the caret; its top on screen is what the list
    // has to follow.
    const auto WordTop = [&] {
        QTextCursor Word = Edit.textCursor();
        Word.setPosition(Word.position() - 3);
        return Edit.cursorRect(Word).top();
    };
    const int Gap = List()->geometry().top() - WordTop();
    // Scrolling the view up moves the word, and the list must keep the same distance from it.
    Edit.verticalScrollBar()->setValue(Edit.verticalScrollBar()->value() - 3);
    QCoreApplication::processEvents();
    ASSERT_TRUE(ListShown());
    EXPECT_EQ(List()->geometry().top() - WordTop(), Gap);
}

// Each key pressed with the list hidden does what it does with completion
// turned off.
TEST_F(Completion, HiddenTheListTakesNoKey)
{
    // Each page and key is tried first with completion off, then on; the result with it off is
    // what the result with it on must equal.
    const char* Pages[] = {"<p>a|b\nc", "<p><input |>", "<p>&amp;|x", "<script>\n<|\n</script>"};
    const Qt::Key Keys[] = {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Tab, Qt::Key_Escape, Qt::Key_Up, Qt::Key_Down,
                            Qt::Key_PageUp, Qt::Key_PageDown};
    for (const char* Page : Pages)
        for (Qt::Key Key : Keys) {
            SCOPED_TRACE(std::string(Page) + " key " + std::to_string(Key));
            QString Expected;
            for (const char* Setting : {"off", "on"}) {
                SetSetting("Completion", Setting);
                TRichEdit& Edit = Open(Page);
                // Completion's object exists only when its setting is on.
                ASSERT_EQ(W->Form->findChild<TPageCompletion*>() != nullptr, QString(Setting) == "on");
                ASSERT_FALSE(ListShown());
                QTest::keyClick(&Edit, Key);
                // Expected stays a null string until the first run, with completion off, fills it.
                if (Expected.isNull())
                    Expected = Shown();
                else
                    EXPECT_EQ(Shown(), Expected);
            }
        }
}

TEST_F(Completion, TurnedOffInTheSettingsNothingIsOffered)
{
    // With the setting off, neither typing nor Ctrl+Space shows a list, the note names the
    // setting, and Return just breaks the line.
    SetSetting("Completion", "off");
    TRichEdit& Edit = Open("<body>\n|");
    QTest::keyClicks(&Edit, "<di");
    EXPECT_FALSE(ListShown());
    QTest::keyClick(&Edit, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_FALSE(ListShown());
    EXPECT_TRUE(W->Form->Note().contains("Completion=off"));
    QTest::keyClick(&Edit, Qt::Key_Return);
    EXPECT_EQ(Shown(), "<body>\n<di\n|");
}

} // namespace
