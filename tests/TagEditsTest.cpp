// The commands that edit a page's tags, in the window: abbreviations expanded
// by Tab and by their command; each one undo step, the page looking as a
// fresh load of its text afterwards, a note where nothing is done.
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "EditorWindow.h"
#include "Loading.h"
#include "PageLooks.h"
#include "editor/PageColouring.h"
#include "platform/PageText.h"
#include "platform/RichEdit.h"
#include "platform/State.h"

namespace {

class TagEdits : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, Dir.filePath("config"));
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, Dir.filePath("system"));
        TProgramState::SetValue("View/ClassicColouring", false);
    }

    // Opens Page as an HTML file, the caret where its "|" stands, or the
    // selection between its "[" and "]".
    TRichEdit& Open(QString Page, const QString& Name = "page.htm")
    {
        int Anchor = static_cast<int>(Page.indexOf('['));
        int Caret;
        if (Anchor >= 0 && Page.indexOf(']') > Anchor) {
            Page.remove(Anchor, 1);
            Caret = static_cast<int>(Page.indexOf(']'));
            Page.remove(Caret, 1);
        } else {
            Caret = std::max(static_cast<int>(Page.indexOf('|')), 0);
            if (Page.indexOf('|') >= 0)
                Page.remove(Caret, 1);
            Anchor = Caret;
        }
        const QString Path = Written(Dir, Name, Page.toUtf8());
        W = std::make_unique<TEditorWindow>(QStringList{Path});
        TRichEdit& Edit = W->Editor();
        WaitForTheLoad(Edit);
        if (auto* Colouring = Edit.findChild<TPageColouring*>())
            Colouring->Finish();
        Edit.setFocus();
        QTextCursor Cursor = Edit.textCursor();
        Cursor.setPosition(Anchor);
        Cursor.setPosition(Caret, QTextCursor::KeepAnchor);
        Edit.setTextCursor(Cursor);
        QCoreApplication::processEvents();
        return Edit;
    }

    // The text with "|" at the caret, or "[" and "]" around the selection.
    QString Shown() const
    {
        QString Text = W->Editor().Text();
        const QTextCursor Cursor = W->Editor().textCursor();
        if (!Cursor.hasSelection())
            return Text.insert(Cursor.position(), '|');
        Text.insert(Cursor.selectionEnd(), ']');
        return Text.insert(Cursor.selectionStart(), '[');
    }

    QString Note() const { return W->Form->statusBar()->currentMessage(); }

    void Run(const char* Action)
    {
        W->Form->findChild<QAction*>(Action)->trigger();
        QCoreApplication::processEvents();
    }

    // After the edit: the looks of a fresh load, and one undo back to Before.
    void ExpectOneStepLookingFresh(const QString& Before)
    {
        TRichEdit& Edit = W->Editor();
        auto* Colouring = Edit.findChild<TPageColouring*>();
        ASSERT_NE(Colouring, nullptr);
        Colouring->Finish();
        EXPECT_TRUE(LooksOf(Edit) == FreshLooks(Dir, Edit)) << Edit.Text().toStdString();
        Edit.undo();
        EXPECT_EQ(Edit.Text(), Before);
        EXPECT_FALSE(Edit.document()->isUndoAvailable()) << "one undo step";
    }

    QTemporaryDir Dir;
    std::unique_ptr<TEditorWindow> W;
};

struct TCase {
    const char* Page;
    const char* Expected;
};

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
    {"|", "\t|"},
};

TEST_F(TagEdits, TabExpandsTheAbbreviationBeforeTheCaretInThePagesText)
{
    for (const TCase& Case : TabCases) {
        SCOPED_TRACE(Case.Page);
        TRichEdit& Edit = Open(Case.Page);
        const QString Before = Edit.Text();
        QTest::keyClick(&Edit, Qt::Key_Tab);
        EXPECT_EQ(Shown(), Case.Expected);
        ExpectOneStepLookingFresh(Before);
    }
}

TEST_F(TagEdits, TabWithASelectionExpandsNothing)
{
    TRichEdit& Edit = Open("<p>[ul>li]</p>");
    QTest::keyClick(&Edit, Qt::Key_Tab);
    EXPECT_EQ(Shown(), "<p>\t|</p>");
}

TEST_F(TagEdits, TheCommandExpandsAnyNameAndSaysWhenThereIsNone)
{
    Open("<p>hello|</p>");
    Run("EditExpandAbbreviation1");
    EXPECT_EQ(Shown(), "<p><hello>|</hello></p>");
    ExpectOneStepLookingFresh("<p>hello</p>");

    Open("<p>x |</p>");
    Run("EditExpandAbbreviation1");
    EXPECT_EQ(Shown(), "<p>x |</p>");
    EXPECT_EQ(Note(), "No abbreviation stands in the page's text before the caret");

    Open("<p>[x]</p>");
    Run("EditExpandAbbreviation1");
    EXPECT_EQ(Note(), "An abbreviation is expanded at the caret, with nothing selected");
}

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

TEST_F(TagEdits, TheCommandHasItsKeyAndMenuItem)
{
    TRichEdit& Edit = Open("<p>b.x|</p>");
    QTest::keyClick(&Edit, Qt::Key_Y, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Shown(), "<p><b class=\"x\">|</b></p>");
    auto* Action = W->Form->findChild<QAction*>("EditExpandAbbreviation1");
    EXPECT_FALSE(Action->statusTip().isEmpty());
    EXPECT_TRUE(W->Form->findChild<QMenu*>("Edit1")->actions().contains(Action));
}

} // namespace
