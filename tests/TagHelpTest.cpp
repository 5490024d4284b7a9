// Help with tags in the window: end tags written as "</" (or a start tag's
// ">") is typed, one undo step with the key; the tag at the caret marked with
// its partner; the commands that go to the partner and select the element.
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "EditorWindow.h"
#include "PageWindow.h"
#include "Loading.h"
#include "editor/PageColouring.h"
#include "editor/PageTagHelp.h"
#include "platform/PageText.h"
#include "platform/RichEdit.h"
#include "platform/State.h"

namespace {

class TagHelp : public TPageWindowTest {
protected:
    // The value is stored under "CloseTags" through SetSetting; the tests below use "ongt" and
    // "off" and set it before opening the page they type in.
    void SetCloseTags(const QString& Value) { SetSetting("CloseTags", Value); }

    // The marked stretches, as "start-end".
    QStringList Marks() const
    {
        // Pending events are handled first, so marks that follow a caret move or key made just
        // before are present in the layer that is read.
        QCoreApplication::processEvents();
        QStringList Shown;
        // Only the Tags layer is read, in the order the editor holds it; the tests expect the tag
        // at the caret first and its partner second.
        for (const QTextEdit::ExtraSelection& Mark : W->Editor().Marks(TRichEdit::TMarkLayer::Tags))
            Shown << QString("%1-%2").arg(Mark.cursor.selectionStart()).arg(Mark.cursor.selectionEnd());
        return Shown;
    }
};

// Page is the text to open with '|' at the caret, Typed the keys sent, and Expected the text shown
// afterwards with '|' at the caret.
struct TTypedCase {
    const char* Page;
    const char* Typed;
    const char* Expected;
};

// The first group closes the innermost open element. A second li or td before the caret counts as
// closing the one before it, and void or self-closed tags (br, img, x/) are passed over. The
// second group writes nothing: inside script, style, a comment, an attribute value or a textarea;
// when no element is left open; when text follows the caret; or when the key is not a slash.
const TTypedCase SlashCases[] = {
    {"<div><p>x|", "</", "<div><p>x</p>|"},
    {"<div><p>x</p>|", "</", "<div><p>x</p></div>|"},
    {"<ul>\n<li>a\n<li>b|\n</ul>", "</", "<ul>\n<li>a\n<li>b</li>|\n</ul>"},
    {"<table><tr><td>a<td>b|", "</", "<table><tr><td>a<td>b</td>|"},
    {"<div><br><img src=x.png>|", "</", "<div><br><img src=x.png></div>|"},
    {"<div><x/>|", "</", "<div><x/></div>|"},
    {"<section>\n  <h1>t</h1>\n  |", "</", "<section>\n  <h1>t</h1>\n  </section>|"},
    // Where nothing is written
    {"<div><script>var s = '|';</script>", "</", "<div><script>var s = '</|';</script>"},
    {"<div><style>a { content: '|' }</style>", "</", "<div><style>a { content: '</|' }</style>"},
    {"<div><!-- | -->", "</", "<div><!-- </| -->"},
    {"<div title=\"|\">", "</", "<div title=\"</|\">"},
    {"<div><textarea>|</textarea>", "</", "<div><textarea></|</textarea>"},
    {"<p>a<div>b</div>|", "</", "<p>a<div>b</div></|"},
    {"<div>|span>", "</", "<div></|span>"},
    {"<div>x|", "<\\", "<div>x<\\|"},
};

// Each case opens a fresh page, and the '|' in it marks the caret. The keys go in one by one, so
// each case checks what the last key of "</" (or "<\\") writes.
TEST_F(TagHelp, TypingSlashAfterLessThanWritesTheEndTagOfTheOpenElement)
{
    for (const TTypedCase& Case : SlashCases) {
        SCOPED_TRACE(Case.Page);
        TRichEdit& Edit = Open(Case.Page);
        QTest::keyClicks(&Edit, Case.Typed);
        EXPECT_EQ(Shown(), Case.Expected);
    }
}

TEST_F(TagHelp, OneUndoTakesBackTheSlashAndTheEndTagItWrote)
{
    // A page just opened: the key makes the only undo step there is.
    TRichEdit& Edit = Open("<div>\n<p>x<|");
    ASSERT_FALSE(Edit.document()->isUndoAvailable());
    QTest::keyClick(&Edit, '/');
    EXPECT_EQ(Shown(), "<div>\n<p>x</p>|");
    QTest::keyClick(&Edit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Edit.Text(), "<div>\n<p>x<");
    EXPECT_FALSE(Edit.document()->isUndoAvailable());
    QTest::keyClick(&Edit, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Edit.Text(), "<div>\n<p>x</p>");
    // What is typed next goes on from behind the end tag.
    QTest::keyClick(&Edit, Qt::Key_Return);
    QTest::keyClicks(&Edit, "</");
    EXPECT_EQ(Shown(), "<div>\n<p>x</p>\n</div>|");
}

// The '>' typed inside the quoted attribute value does not end the tag, so "</div>" appears only
// after the last '>'. Void tags, self-closed tags, end tags, comments, script content and a bare
// '>' in text get no end tag.
TEST_F(TagHelp, WithCloseTagsOnGreaterThanAStartTagsEndTagIsWrittenBehindTheCaret)
{
    SetCloseTags("ongt");
    const TTypedCase Cases[] = {
        {"<body>\n|", "<div class=\"a>b\">", "<body>\n<div class=\"a>b\">|</div>"},
        {"|", "<ul>", "<ul>|</ul>"},
        {"|", "<br>", "<br>|"},
        {"|", "<x/>", "<x/>|"},
        {"|", "</p>", "</p>|"},
        {"<!-- |", "<b>", "<!-- <b>|"},
        {"<script>|", "<b>", "<script><b>|"},
        {"|", "a > b", "a > b|"},
        // "</" still closes what is open
        {"<div>|", "x</", "<div>x</div>|"},
    };
    for (const TTypedCase& Case : Cases) {
        SCOPED_TRACE(Case.Page);
        TRichEdit& Edit = Open(Case.Page);
        QTest::keyClicks(&Edit, Case.Typed);
        EXPECT_EQ(Shown(), Case.Expected);
    }
    // The '>' and the "</b>" it writes are likewise one undo step.
    TRichEdit& Edit = Open("<p><b|");
    QTest::keyClick(&Edit, '>');
    EXPECT_EQ(Shown(), "<p><b>|</b>");
    QTest::keyClick(&Edit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Edit.Text(), "<p><b");
}

// With "off", "</" is left as typed even though a p and a div are open.
TEST_F(TagHelp, WithCloseTagsOffNothingIsWritten)
{
    SetCloseTags("off");
    TRichEdit& Edit = Open("<div>|");
    QTest::keyClicks(&Edit, "<p></");
    EXPECT_EQ(Shown(), "<div><p></|");
}

TEST_F(TagHelp, TheTagAtTheCaretAndItsPartnerAreMarkedWithNoChangeToTheDocument)
{
    // Offsets used below: "<div>" 0-5, "<p>" 6-9, "</p>" 11-15, "</div>" 16-22.
    TRichEdit& Edit = Open("<div>\n<p>xy</p>\n</div>");
    const std::vector<TRtfRun> Looks = Edit.Runs(0, Edit.TextLength());
    Edit.SetSelStart(2);
    EXPECT_EQ(Marks(), (QStringList{"0-5", "16-22"}));
    Edit.SetSelStart(18);
    EXPECT_EQ(Marks(), (QStringList{"16-22", "0-5"}));
    Edit.SetSelStart(10);  // between "x" and "y"
    EXPECT_EQ(Marks(), QStringList());
    // A caret just before a tag's '<' counts as being in that tag.
    Edit.SetSelStart(11);  // at "</p>"
    EXPECT_EQ(Marks(), (QStringList{"11-15", "6-9"}));
    EXPECT_FALSE(Edit.document()->isUndoAvailable());
    EXPECT_FALSE(Edit.Modified());
    // Looks was taken before any caret move, so marking leaves the formatting runs, the undo stack
    // and the modified flag as they were.
    EXPECT_TRUE(Edit.Runs(0, Edit.TextLength()) == Looks);
    // A tag typed in is marked once its partner is there.
    Edit.SetSelStart(Edit.TextLength());
    QTest::keyClicks(&Edit, "<b>y</");
    EXPECT_EQ(Shown(), "<div>\n<p>xy</p>\n</div><b>y</b>|");
    // After typing, "<b>" is 22-25 and "</b>" 26-30; the caret at 30, just after the end tag's
    // '>', still marks it.
    EXPECT_EQ(Marks(), (QStringList{"26-30", "22-25"}));
}

TEST_F(TagHelp, NoPartnerNoMarks)
{
    // The cases are a void br, an end span with no start, a tag inside a script string, and an li
    // that is only closed by the next li; none has a partner tag.
    for (const char* Page : {"<div><b|r></div>", "<div>a</sp|an></div>", "<div><script>'<b|>'</b></script>",
                             "<ul><l|i>a<li>b</ul>"}) {
        SCOPED_TRACE(Page);
        Open(Page);
        EXPECT_EQ(Marks(), QStringList());
    }
}

TEST_F(TagHelp, ALineTooLongToReadAtEveryMoveIsNotMarkedButTheCommandStillGoes)
{
    // Repeating "word " LongestMarkedLine / 5 + 1 times makes the second line longer than
    // LongestMarkedLine.
    const QString Words = QString("word ").repeated(TPageTagHelp::LongestMarkedLine / 5 + 1);
    TRichEdit& Edit = Open("<p>short</p>\n<d|iv>" + Words + "</div>\n");
    EXPECT_EQ(Marks(), QStringList());
    W->Form->Action("EditMatchingTag1")->trigger();
    // The caret position is passed through Page().TextIndexOf before it is compared with the index
    // of "</div>" in Text().
    EXPECT_EQ(Edit.Page().TextIndexOf(Edit.textCursor().position()), Edit.Text().lastIndexOf("</div>"));
    Edit.SetSelStart(2);
    // On the short first line marking still works: "<p>" is 0-3 and "</p>" 8-12.
    EXPECT_EQ(Marks(), (QStringList{"0-3", "8-12"}));
}

TEST_F(TagHelp, MatchingTagGoesToThePartnerAndBack)
{
    // Each press puts the caret at the start of the partner tag. That start also counts as inside
    // the tag, so a second press goes back.
    TRichEdit& Edit = Open("<div>\n<p>xy</p>\n<d|iv>y</div>\n</div>");
    const auto Press = [&] { QTest::keyClick(&Edit, Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier); };
    Press();
    EXPECT_EQ(Shown(), "<div>\n<p>xy</p>\n<div>y|</div>\n</div>");
    Press();
    EXPECT_EQ(Shown(), "<div>\n<p>xy</p>\n|<div>y</div>\n</div>");
    Edit.SetSelStart(2);
    Press();
    EXPECT_EQ(Shown(), "<div>\n<p>xy</p>\n<div>y</div>\n|</div>");
    Edit.SetSelStart(10);  // between "x" and "y"
    Press();
    // When the caret is in no tag, the command only sets a note and leaves the caret where it was.
    EXPECT_EQ(W->Form->Note(), "The caret is in no tag");
    EXPECT_EQ(Edit.textCursor().position(), 10);
}

TEST_F(TagHelp, SelectElementSelectsTheElementThenTheOneAroundIt)
{
    TRichEdit& Edit = Open("<body>\n<ul>\n<li>a <b>x|y</b>\n<li>b\n</ul>\n</body>\n");
    const auto Press = [&] { W->Form->Action("EditSelectElement1")->trigger(); };
    // U+2029 is the paragraph separator that QTextCursor::selectedText uses for block breaks,
    // turned back into '\n' here.
    const auto Selected = [&] { return Edit.textCursor().selectedText().replace(QChar(0x2029), '\n'); };
    Press();
    EXPECT_EQ(Selected(), "<b>xy</b>");
    Press();
    EXPECT_EQ(Selected(), "<li>a <b>xy</b>\n") << "an li ends where the next begins";
    Press();
    EXPECT_EQ(Selected(), "<ul>\n<li>a <b>xy</b>\n<li>b\n</ul>");
    Press();
    EXPECT_EQ(Selected(), "<body>\n<ul>\n<li>a <b>xy</b>\n<li>b\n</ul>\n</body>");
    // With body already selected there is no element around it: the selection stays and a note
    // says so.
    Press();
    EXPECT_EQ(Selected(), "<body>\n<ul>\n<li>a <b>xy</b>\n<li>b\n</ul>\n</body>");
    EXPECT_EQ(W->Form->Note(), "No element holds the selection");
    // With the caret in a tag, that tag's element.
    Edit.SetSelStart(static_cast<int>(Edit.Text().indexOf("</ul>")) + 2);
    Press();
    EXPECT_EQ(Selected(), "<ul>\n<li>a <b>xy</b>\n<li>b\n</ul>");
}

// After switching to the classic colouring, the tags are not marked, the matching-tag command
// leaves the caret at 2 and only notes the colouring, and "</" is not completed.
TEST_F(TagHelp, UnderTheClassicColouringTheCommandsSaySo)
{
    TRichEdit& Edit = Open("<d|iv></div>");
    W->Form->Action("ViewClassicColouring1")->trigger();
    EXPECT_EQ(Marks(), QStringList());
    W->Form->Action("EditMatchingTag1")->trigger();
    EXPECT_EQ(Edit.textCursor().position(), 2);
    EXPECT_TRUE(W->Form->Note().contains("page colouring"));
    QTest::keyClicks(&Edit, "</");
    EXPECT_EQ(Edit.Text(), "<d</iv></div>");
}

} // namespace
