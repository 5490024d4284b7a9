// The Edit menu's conversions between characters and character references:
// the text they write, one undo step each, the selection after, line breaks
// and long lines kept, and a note in the status bar where there is nothing
// to do.
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "EditorWindow.h"
#include "Loading.h"
#include "platform/PageText.h"
#include "platform/RichEdit.h"
#include "platform/State.h"

namespace {

// Each test gets a temporary folder for its settings and files, a window opened on a page written
// there, and helpers to run a command by its action name and to read the text back with the
// selection marked.
class ReferenceCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        // Both settings scopes point into the temporary folder, so a test neither reads nor writes
        // settings outside it.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, Dir.filePath("config"));
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, Dir.filePath("system"));
        TProgramState::SetValue("View/ClassicColouring", false);
    }

    // Opens the UTF-8 bytes of Page as an HTML file, the text between its
    // "[" and "]" selected.
    TRichEdit& Open(QString Page, const char* Name = "page.htm")
    {
        // Counted in the text, where a CR LF is one line break.
        const QString Text = QString(Page).replace("\r\n", "\n");
        // Indices are taken in Text but removed from Page, so a CR LF before a bracket counts as
        // one character; To is one less because removing "[" moves "]" left. For "a[bc]d" From is
        // 1, To is 4 - 1 = 3, and "bc" of "abcd" is selected.
        const int From = static_cast<int>(Text.indexOf('['));
        const int To = static_cast<int>(Text.indexOf(']')) - 1;
        Page.remove(Page.indexOf('['), 1);
        Page.remove(Page.indexOf(']'), 1);
        const QString Path = Dir.filePath(Name);
        QFile File(Path);
        EXPECT_TRUE(File.open(QIODevice::WriteOnly | QIODevice::Truncate));
        File.write(Page.toUtf8());
        File.close();
        // The old window goes first, so only one window is ever open.
        W.reset();
        W = std::make_unique<TEditorWindow>(QStringList{Path});
        TRichEdit& Edit = W->Editor();
        // The selection is set only after the whole load and its queued events, or later loading
        // work could move it.
        WaitForTheLoad(Edit);
        QCoreApplication::processEvents();
        QTextCursor Selection = Edit.textCursor();
        // Text indices go through the page because document positions need not equal them.
        Selection.setPosition(Edit.Page().PositionOfTextIndex(From));
        Selection.setPosition(Edit.Page().PositionOfTextIndex(To), QTextCursor::KeepAnchor);
        Edit.setTextCursor(Selection);
        // "[]" gives From equal to To: a caret with no selection.
        EXPECT_EQ(Edit.textCursor().hasSelection(), From != To);
        return Edit;
    }

    // The text with the selection in "[" and "]".
    QString Shown() const
    {
        const TRichEdit& Edit = W->Editor();
        const QTextCursor Selection = Edit.textCursor();
        QString Text = Edit.Text();
        const int From = Edit.TextIndexOf(Selection.selectionStart()), To = Edit.TextIndexOf(Selection.selectionEnd());
        // "]" goes in first; inserting "[" first would push To one place off.
        return Text.insert(To, ']').insert(From, '[');
    }

    // The action is found by its object name and triggered as the menu would trigger it.
    void Run(const char* Command) { W->Form->Action(Command)->trigger(); }

    QTemporaryDir Dir;
    std::unique_ptr<TEditorWindow> W;
};

struct TCase {
    const char* Command;
    const char* Page;
    const char* Expected;
};

constexpr const char* Named = "EditToNamedReferences1";
constexpr const char* Numeric = "EditToNumericReferences1";
constexpr const char* Back = "EditFromReferences1";

TEST_F(ReferenceCommands, TheSelectionIsWrittenAndStaysSelected)
{
    // Every case checks the written text and the selection over it: a pair of code points written
    // as one name, a character beyond U+FFFF numeric even under the named command, and on the way
    // back only complete references read, "&amp;lt;" read once.
    const TCase Cases[] = {
        {Named, "<p>[café <b>\"x\" & ©]</p>", "<p>[caf&eacute; &lt;b&gt;&quot;x&quot; &amp; &copy;]</p>"},
        {Named, "<p>a[é\nü\n\n—]b", "<p>a[&eacute;\n&uuml;\n\n&mdash;]b"},
        {Named, "[\U0001F600 \u2242\u0338]", "[&#x1F600; &nesim;]"},
        {Numeric, "<p>[café 😀 <]</p>", "<p>[caf&#xE9; &#x1F600; &#x3C;]</p>"},
        {Back, "<p>[caf&eacute; &#x1F600; &amp;lt; &copy &bogus; &#0;]</p>",
         "<p>[café 😀 &lt; &copy &bogus; &#0;]</p>"},
        {Back, "[&lt;p&gt;\n&#233;&#xe9;]", "[<p>\néé]"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(std::string(Case.Command) + " " + Case.Page);
        Open(QString::fromUtf8(Case.Page));
        Run(Case.Command);
        EXPECT_EQ(Shown(), QString::fromUtf8(Case.Expected));
    }
}

TEST_F(ReferenceCommands, EachIsOneUndoStep)
{
    for (const char* Command : {Named, Numeric, Back}) {
        SCOPED_TRACE(Command);
        TRichEdit& Edit = Open(QString::fromUtf8("<p>[é &amp; è\n<b>ü</b> &#xFC;]</p>"));
        // A fresh load has no undo history, so a single Ctrl+Z leaving none proves the command was
        // one step.
        ASSERT_FALSE(Edit.document()->isUndoAvailable());
        const QString Before = Edit.Text();
        Run(Command);
        EXPECT_NE(Edit.Text(), Before);
        QTest::keyClick(&Edit, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(Edit.Text(), Before);
        EXPECT_FALSE(Edit.document()->isUndoAvailable());
    }
}

TEST_F(ReferenceCommands, ThereAndBackGivesTheFileItsBytesAgain)
{
    // Lines of their own breaks, a long line held in pieces, characters of
    // every kind: to references and back, the file's bytes as they were.
    const QString Long = QString::fromUtf8("é—x ").repeated(3000);
    // CR LF breaks, a line of 12000 characters, U+0085 before an LF, and characters no name
    // covers.
    const QString Page = QString::fromUtf8("<p>ça & <b>\"là\"</b>\r\n") + Long + "\r\n\U0001F600 \u00A0 \u0085\n<p>x\r\n";
    for (const char* Command : {Named, Numeric}) {
        SCOPED_TRACE(Command);
        // The whole page is bracketed, so the whole text is converted.
        TRichEdit& Edit = Open("[" + Page + "]");
        const std::string Bytes = Edit.FileBytes();
        ASSERT_EQ(Bytes, Page.toStdString());
        Run(Command);
        EXPECT_FALSE(Edit.Text().contains(QString::fromUtf8("é")));
        EXPECT_TRUE(Edit.Text().contains("&#x1F600;"));
        // Line breaks are counted before and after, so none is added, lost or merged.
        EXPECT_EQ(Edit.Text().count('\n'), Page.count('\n'));
        Run(Back);
        EXPECT_TRUE(Edit.FileBytes() == Bytes);
        EXPECT_TRUE(Shown() == "[" + Edit.Text() + "]") << "the whole text selected";
    }
}

TEST_F(ReferenceCommands, TheConvertedTextLooksAsAFreshLoadOfIt)
{
    // The expected texts stay empty; these cases compare looks, not text. The second turns
    // "&lt;!-- " into a comment opener that runs into the next paragraph.
    const TCase Cases[] = {
        {Named, "<p title=\"[é\">x <b>é</b> ü]</p>\n<p>&amp;</p>", ""},
        {Back, "<p>[&lt;b&gt;x&lt;/b&gt; &lt;!-- ]</p>\n<p>é &amp; ü</p>", ""},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Page);
        TRichEdit& Edit = Open(QString::fromUtf8(Case.Page));
        Run(Case.Command);
        // Text and runs are copied before Open, since Open destroys the window Edit belongs to.
        const QString Text = Edit.Text();
        const std::vector<TRtfRun> Looks = Edit.Runs(0, Edit.TextLength());
        // "[]" opens the copy with an empty selection at its start.
        TRichEdit& Fresh = Open("[]" + Text, "fresh.htm");
        ASSERT_EQ(Fresh.Text(), Text);
        EXPECT_TRUE(Fresh.Runs(0, Fresh.TextLength()) == Looks);
    }
}

TEST_F(ReferenceCommands, NothingToDoIsSaidInTheStatusBar)
{
    const TCase Cases[] = {
        {Named, "<p>|plain</p>", "Select the text to convert first"},
        {Named, "<p>[plain ascii]</p>", "The selection holds no character to write as a reference"},
        {Numeric, "<p>[it's]</p>", "The selection holds no character to write as a reference"},
        {Back, "<p>[&copy &#0; & x]</p>", "The selection holds no character reference to read"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Page);
        QString Page = Case.Page;
        // A page without "[" marks the caret with "|", which becomes an empty selection.
        if (!Page.contains('['))
            Page.replace('|', "[]");
        TRichEdit& Edit = Open(Page);
        const QString Before = Edit.Text();
        Run(Case.Command);
        EXPECT_EQ(W->Form->Note(), Case.Expected);
        EXPECT_EQ(Edit.Text(), Before);
        EXPECT_FALSE(Edit.document()->isUndoAvailable());
        // Nothing to do is told only in the status bar, with no message box.
        EXPECT_TRUE(W->Messages.isEmpty()) << "no message box";
    }
}

} // namespace
