// The page colouring in the edit control: after any edit, undo or redo, every
// character looks as it does when the page is saved and opened again.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <string>

#include "EditorWindow.h"
#include "Loading.h"
#include "PageLooks.h"
#include "colour/RtfConv.h"
#include "editor/PageColouring.h"
#include "platform/PageText.h"
#include "platform/RichEdit.h"
#include "platform/State.h"

namespace {

const char* const Pages[] = {
    "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<title>A &amp; B</title>\n"
    "<style>\nul > li { color: red } /* note */\np { margin: 0 }\n</style>\n</head>\n<body>\n"
    "<p title=\"a>b\">Text &lt; more</p>\n<script>\nfor (i = 0; i < n; i++) { s += \"<b>\"; }\n"
    "const t = `x ${a + `y ${b}`} z`; // done\nlet r = /<\\/p>/g.test(s) ? 1 : 2;\n</script>\n"
    "<!-- a <script> here starts nothing -->\n<textarea><b>raw</b> &amp;</textarea>\n</body>\n</html>\n",

    "<html>\r\n<body>\r\n<p>one</p>\r\n<script type=\"module\">\r\nimport x from './x.js';\r\n"
    "/* a\r\n   comment */\r\nconsole.log(\"</scr\" + \"ipt>\", 0x1F, 1_000n);\r\n</script>\r\n"
    "<?php echo \"<b>\"; ?>\r\n<style>a { b: c }</style><p>two</p>\r\n</body>\r\n</html>",
};

const char* const Typed[] = {"<script>", "</script>", "<style>", "</style>", "<!--", "-->", "\"", "'", "`",
                             "/*",       "*/",        "x",       "\n",       "<p title=\"a>b\">", "${", "}",
                             "<b>",      "&amp;",     "//",      "<title>",  "</title>", ">", "<"};

// A page whose comment nothing closes, 300 lines of it.
QByteArray UnclosedCommentPage()
{
    QByteArray Page = "<html>\n<!--\n";
    for (int Line = 0; Line < 300; ++Line)
        Page += "line " + QByteArray::number(Line) + " of the comment\n";
    return Page;
}

class TPage {
public:
    explicit TPage(const QString& FileName)
    {
        Edit.FColouringFor = PageConversion;
        Edit.resize(600, 400);
        Edit.show();
        Edit.LoadFromFile(FileName);
        WaitForTheLoad(Edit);
        Edit.SetPlainText(true);
        Colouring = new TPageColouring(Edit);
        Colouring->Finish();
    }

    TRichEdit Edit;
    TPageColouring* Colouring;
};

} // namespace

// Random edits of real page text (typing, pasting markup that opens and
// closes scripts, style sheets, comments and quotes, deleting, undo, redo):
// after each, the looks are those of a fresh load.
TEST(LivePageColour, EveryEditLooksAsAFreshLoadOfItsText)
{
    const int Rounds = qEnvironmentVariableIntValue("MARKWRIGHT_PAGE_COLOURING_CASES") > 0
                           ? qEnvironmentVariableIntValue("MARKWRIGHT_PAGE_COLOURING_CASES")
                           : 6;
    QTemporaryDir Dir;
    int Checked = 0;
    for (int Round = 0; Round < Rounds; ++Round) {
        const char* Source = Pages[Round % std::size(Pages)];
        const QString Name = Written(Dir, QString("page%1.htm").arg(Round), Source);
        TPage Page(Name);
        {
            const std::vector<TRtfRun> Shown = LooksOf(Page.Edit);
            const std::vector<TRtfRun> Fresh = FreshLooks(Dir, Page.Edit);
            ASSERT_TRUE(Shown == Fresh) << "as opened: " << Parting(Shown, Fresh);
        }
        QRandomGenerator Random(static_cast<quint32>(Round + 1));
        for (int Step = 0; Step < 40; ++Step, ++Checked) {
            TRichEdit& Edit = Page.Edit;
            const int Length = Edit.TextLength();
            const int At = static_cast<int>(Random.bounded(Length + 1));
            const QString Snippet = Typed[Random.bounded(static_cast<int>(std::size(Typed)))];
            std::string Did;
            switch (Random.bounded(6)) {
            case 0:
            case 1:  // typed
                Edit.SetSelStart(At);
                QTest::keyClicks(&Edit, Snippet == "\n" ? QString() : Snippet);
                if (Snippet == "\n")
                    QTest::keyClick(&Edit, Qt::Key_Return);
                Did = "typed " + Snippet.toStdString();
                break;
            case 2:  // pasted over a selection
                Edit.SetSelStart(At);
                Edit.SetSelLength(std::min(static_cast<int>(Random.bounded(6)), Length - At));
                Edit.SetSelText(Snippet + "\n" + Typed[Random.bounded(static_cast<int>(std::size(Typed)))]);
                Did = "pasted " + Snippet.toStdString();
                break;
            case 3:  // deleted
                Edit.SetSelStart(At);
                Edit.SetSelLength(std::min(static_cast<int>(Random.bounded(1, 12)), Length - At));
                QTest::keyClick(&Edit, Qt::Key_Delete);
                Did = "deleted";
                break;
            case 4:
                Edit.undo();
                Did = "undo";
                break;
            default:
                Edit.redo();
                Did = "redo";
            }
            Page.Colouring->Finish();
            const std::vector<TRtfRun> Shown = LooksOf(Edit);
            const std::vector<TRtfRun> Fresh = FreshLooks(Dir, Edit);
            ASSERT_TRUE(Shown == Fresh) << "round " << Round << ", step " << Step << " (" << Did << " at " << At
                                        << "): " << Parting(Shown, Fresh);
        }
    }
    std::printf("%d random edits, each looking as a fresh load\n", Checked);
}

// The colouring changes no text and adds no undo step of its own: the
// page opens unmodified with nothing to undo, and a typed word, which
// recolours the rest of the page, is undone in one step, its looks with it.
TEST(LivePageColour, ColouringIsNoEditAndNoUndoStep)
{
    QTemporaryDir Dir;
    const QString Name = Written(Dir, "page.htm", Pages[0]);
    TPage Page(Name);
    EXPECT_FALSE(Page.Edit.Modified());
    EXPECT_EQ(Page.Edit.document()->availableUndoSteps(), 0);
    Page.Edit.SetSelStart(0);
    QTest::keyClicks(&Page.Edit, "<script>");
    Page.Colouring->Finish();
    EXPECT_TRUE(Page.Edit.document()->isUndoAvailable());
    Page.Edit.undo();
    Page.Colouring->Finish();
    EXPECT_FALSE(Page.Edit.document()->isUndoAvailable());
    EXPECT_EQ(Page.Edit.FileBytes(), std::string(Pages[0]));
    EXPECT_TRUE(LooksOf(Page.Edit) == FreshLooks(Dir, Page.Edit));
}

// The window colours an HTML page as browsers read it, follows what is typed,
// and the View menu's choice switches to the classic colouring and back with
// the text untouched.
TEST(LivePageColour, TheWindowColoursPagesAndSwitchesToTheClassicColouring)
{
    TProgramState::SetValue("View/ClassicColouring", false);
    QTemporaryDir Dir;
    const QString Name = Written(Dir, "page.htm", Pages[1]);
    TEditorWindow W({Name});
    TRichEdit& Edit = W.Editor();
    WaitForTheLoad(Edit);
    auto* Colouring = Edit.findChild<TPageColouring*>();
    ASSERT_NE(Colouring, nullptr) << "an HTML page takes the page colouring";
    Colouring->Finish();
    EXPECT_TRUE(LooksOf(Edit) == FreshLooks(Dir, Edit));
    EXPECT_FALSE(Edit.Modified());

    Edit.SetSelStart(0);
    QTest::keyClicks(&Edit, "<script>");
    Colouring->Finish();
    const std::vector<TRtfRun> Typed = LooksOf(Edit);
    EXPECT_TRUE(Typed == FreshLooks(Dir, Edit)) << Parting(Typed, FreshLooks(Dir, Edit));

    const std::string Bytes = Edit.FileBytes();
    QAction* Classic = W.Form->findChild<QAction*>("ViewClassicColouring1");
    ASSERT_NE(Classic, nullptr);
    Classic->trigger();
    EXPECT_EQ(Edit.findChild<TPageColouring*>(), nullptr);
    EXPECT_EQ(Edit.FileBytes(), Bytes);
    TRichEdit Fresh;
    const QString Saved = Written(Dir, "classic.htm", QByteArray::fromStdString(Bytes));
    Fresh.LoadFromFile(Saved);
    WaitForTheLoad(Fresh);
    EXPECT_TRUE(LooksOf(Edit) == LooksOf(Fresh)) << "the classic looks";
    EXPECT_TRUE(Edit.Modified());

    Classic->trigger();
    Colouring = Edit.findChild<TPageColouring*>();
    ASSERT_NE(Colouring, nullptr);
    Colouring->Finish();
    EXPECT_TRUE(LooksOf(Edit) == FreshLooks(Dir, Edit)) << "the page's looks again";
    EXPECT_EQ(Edit.FileBytes(), Bytes);
}

// A paste large enough to go in batches, under the page colouring: the page
// then looks as a fresh load of it, and one undo gives back the page as it
// was, looks and all; a redo the pasted page again.
TEST(LivePageColour, ALargePasteUndoAndRedoLookAsAFreshLoad)
{
    TProgramState::SetValue("View/ClassicColouring", false);
    QTemporaryDir Dir;
    const QString Name = Written(Dir, "page.htm", Pages[0]);
    TEditorWindow W({Name});
    TRichEdit& Edit = W.Editor();
    WaitForTheLoad(Edit);
    auto* Colouring = Edit.findChild<TPageColouring*>();
    ASSERT_NE(Colouring, nullptr);
    Colouring->Finish();
    const std::vector<TRtfRun> Before = LooksOf(Edit);

    QString Text;
    while (Text.size() < 300000)
        Text += QString(Pages[Text.size() / 1000 % std::size(Pages)]) + "<script>let a = 1 < 2;\n";
    Edit.SetSelStart(Edit.Page().PositionOf({11, 0}));
    QApplication::clipboard()->setText(Text);
    QAction* Paste = W.Form->findChild<QAction*>("EditPaste1");
    ASSERT_NE(Paste, nullptr);
    Paste->trigger();
    EXPECT_TRUE(Edit.Loading()) << "pasted in one piece";
    WaitForTheLoad(Edit);
    QApplication::processEvents();
    Colouring->Finish();
    std::vector<TRtfRun> Shown = LooksOf(Edit), Fresh = FreshLooks(Dir, Edit);
    EXPECT_TRUE(Shown == Fresh) << "pasted: " << Parting(Shown, Fresh);

    Edit.undo();
    QApplication::processEvents();
    Colouring->Finish();
    EXPECT_EQ(Edit.FileBytes(), std::string(Pages[0]));
    Shown = LooksOf(Edit);
    EXPECT_TRUE(Shown == Before) << "undone: " << Parting(Shown, Before);
    Edit.redo();
    QApplication::processEvents();
    Colouring->Finish();
    Shown = LooksOf(Edit);
    Fresh = FreshLooks(Dir, Edit);
    EXPECT_TRUE(Shown == Fresh) << "redone: " << Parting(Shown, Fresh);
}

// A key that changes the state its line ends in recolours the lines behind
// it; one undo takes the key and its looks back, and leaves a redo that
// brings both again, with nothing of the colouring's own on either side.
TEST(LivePageColour, UndoAndRedoOfAKeyThatRecoloursTheLinesBehindIt)
{
    QTemporaryDir Dir;
    const QString Name = Written(Dir, "page.htm", "<p><b\nbold text\n<i>more</i>\n");
    TPage Page(Name);
    TRichEdit& Edit = Page.Edit;
    const std::vector<TRtfRun> Before = LooksOf(Edit);
    Edit.SetSelStart(5);
    QTest::keyClicks(&Edit, ">");
    Page.Colouring->Finish();
    const std::vector<TRtfRun> Typed = LooksOf(Edit);
    ASSERT_TRUE(Typed == FreshLooks(Dir, Edit));
    Edit.undo();
    Page.Colouring->Finish();
    EXPECT_EQ(Edit.FileBytes(), "<p><b\nbold text\n<i>more</i>\n");
    EXPECT_FALSE(Edit.document()->isUndoAvailable());
    EXPECT_TRUE(Edit.document()->isRedoAvailable());
    EXPECT_TRUE(LooksOf(Edit) == Before) << Parting(LooksOf(Edit), Before);
    Edit.redo();
    Page.Colouring->Finish();
    EXPECT_EQ(Edit.FileBytes(), "<p><b>\nbold text\n<i>more</i>\n");
    EXPECT_TRUE(LooksOf(Edit) == Typed) << Parting(LooksOf(Edit), Typed);
}

// The same in the window, with its tag help and marks, Ctrl+Z and Ctrl+Y.
TEST(LivePageColour, UndoAndRedoOfAKeyInTheWindow)
{
    TProgramState::SetValue("View/ClassicColouring", false);
    QTemporaryDir Dir;
    const QString Name = Written(Dir, "page.htm", "<p><b\nbold text\n<i>more</i>\n");
    TEditorWindow W({Name});
    TRichEdit& Edit = W.Editor();
    WaitForTheLoad(Edit);
    auto* Colouring = Edit.findChild<TPageColouring*>();
    ASSERT_NE(Colouring, nullptr);
    Colouring->Finish();
    QApplication::processEvents();
    const std::vector<TRtfRun> Before = LooksOf(Edit);
    Edit.SetSelStart(5);
    QTest::keyClicks(&Edit, ">");
    QApplication::processEvents();
    Colouring->Finish();
    const std::vector<TRtfRun> Typed = LooksOf(Edit);
    EXPECT_TRUE(Typed == FreshLooks(Dir, Edit));
    QTest::keyClick(&Edit, Qt::Key_Z, Qt::ControlModifier);
    QApplication::processEvents();
    Colouring->Finish();
    EXPECT_EQ(Edit.FileBytes(), "<p><b\nbold text\n<i>more</i>\n");
    EXPECT_FALSE(Edit.document()->isUndoAvailable());
    EXPECT_TRUE(Edit.document()->isRedoAvailable());
    EXPECT_TRUE(LooksOf(Edit) == Before) << Parting(LooksOf(Edit), Before);
    QTest::keyClick(&Edit, Qt::Key_Y, Qt::ControlModifier);
    QApplication::processEvents();
    Colouring->Finish();
    EXPECT_EQ(Edit.FileBytes(), "<p><b>\nbold text\n<i>more</i>\n");
    EXPECT_TRUE(LooksOf(Edit) == Typed) << Parting(LooksOf(Edit), Typed);
}

// A comment that nothing closes runs to the end of the page, as browsers read
// it: the page opens with every line of it in the comment's look, and keeps
// them after an edit at its end.
TEST(LivePageColour, AnUnclosedCommentOpensInTheCommentsLook)
{
    QTemporaryDir Dir;
    const QByteArray Page = UnclosedCommentPage();
    const QString Name = Written(Dir, "comment.htm", Page);
    TPage Opened(Name);
    const auto ItalicThrough = [](const std::vector<TRtfRun>& Runs) {
        std::u16string Italic;
        for (const TRtfRun& Run : Runs)
            if (Run.Format.Italic)
                Italic += Run.Text;
        return Italic.size();
    };
    EXPECT_EQ(ItalicThrough(LooksOf(Opened.Edit)), static_cast<size_t>(Page.size() - 7)) << "opened";
    Opened.Edit.SetSelStart(Opened.Edit.TextLength());
    QTest::keyClicks(&Opened.Edit, "x");
    Opened.Colouring->Finish();
    EXPECT_EQ(ItalicThrough(LooksOf(Opened.Edit)), static_cast<size_t>(Page.size() - 6)) << "typed at its end";
}

// The same page opened by the window: the classic colouring, which the
// window had for its template, must not colour the text at the caret as the
// page comes in.
TEST(LivePageColour, AnUnclosedCommentOpensInTheCommentsLookInTheWindow)
{
    TProgramState::SetValue("View/ClassicColouring", false);
    QTemporaryDir Dir;
    const QByteArray Page = UnclosedCommentPage();
    const QString Name = Written(Dir, "comment.htm", Page);
    TEditorWindow W({Name});
    WaitForTheLoad(W.Editor());
    QApplication::processEvents();
    std::u16string Italic;
    for (const TRtfRun& Run : LooksOf(W.Editor()))
        if (Run.Format.Italic)
            Italic += Run.Text;
    EXPECT_EQ(Italic.size(), static_cast<size_t>(Page.size() - 7));

}

// A file that does not open leaves the page with the colouring it had.
TEST(LivePageColour, AFileThatDoesNotOpenLeavesThePagesColouring)
{
    TProgramState::SetValue("View/ClassicColouring", false);
    QTemporaryDir Dir;
    const QString Name = Written(Dir, "page.htm", Pages[0]);
    TEditorWindow W({Name});
    WaitForTheLoad(W.Editor());
    ASSERT_NE(W.Editor().findChild<TPageColouring*>(), nullptr);
    EXPECT_ANY_THROW(W.Form->OpenFile(Dir.filePath("missing.txt")));
    EXPECT_NE(W.Editor().findChild<TPageColouring*>(), nullptr);
    EXPECT_EQ(W.Editor().FileBytes(), std::string(Pages[0]));
}

// Keys typed near the top while a page just opened is still being read
// through: each key's line is coloured, and the reading goes on from where
// it was, to the page's end, instead of starting again from the key.
TEST(LivePageColour, KeysWhileThePageIsReadDoNotHoldTheReadingBack)
{
    QTemporaryDir Dir;
    QByteArray Source = "<html>\n<body>\n";
    for (int Line = 0; Line < 60000; ++Line)
        Source += "<p class=\"c\">word &amp; <b>more</b> <!-- note --></p>\n";
    TRichEdit Edit;
    Edit.FColouringFor = PageConversion;
    Edit.resize(600, 400);
    Edit.show();
    Edit.LoadFromFile(Written(Dir, "long.htm", Source));
    WaitForTheLoad(Edit);
    auto* Colouring = new TPageColouring(Edit);
    ASSERT_TRUE(Colouring->Busy());
    QTextCursor At(&*Edit.document());
    int Keys = 0;
    for (; Colouring->Busy() && Keys < 300; ++Keys) {
        At.setPosition(Edit.Page().PositionOf({1, 6}));
        At.insertText(Keys % 50 == 49 ? "<i>" : "x");
        QCoreApplication::processEvents();
    }
    EXPECT_FALSE(Colouring->Busy()) << "still reading after " << Keys << " keys";
    Colouring->Finish();
    const std::vector<TRtfRun> Shown = LooksOf(Edit);
    const std::vector<TRtfRun> Fresh = FreshLooks(Dir, Edit);
    EXPECT_TRUE(Shown == Fresh) << Parting(Shown, Fresh);
}

// An edit made while a page just opened is still being read through is
// coloured at once only as far as its own lines reach; the reading goes on
// in its slices, the edit's line among them when the reading has not got
// there yet. Where the reading stands, as the colouring says what it knows.
TEST(LivePageColour, AnEditWhileThePageIsReadColoursOnlyItsOwnLinesAtOnce)
{
    QTemporaryDir Dir;
    QByteArray Source = "<html>\n<body>\n";
    for (int Line = 0; Line < 20000; ++Line)
        Source += "<p class=\"c\">word &amp; <b>more</b> <!-- note --></p>\n";
    const auto ReadUpTo = [](const TPageColouring& Colouring, int Lines) {
        // The last line that it has reached: it has reached every one before.
        int Low = 0, High = Lines;
        while (Low < High) {
            const int Mid = (Low + High + 1) / 2;
            if (Colouring.Reached(Mid))
                Low = Mid;
            else
                High = Mid - 1;
        }
        return Low;
    };
    struct TCase {
        const char* Where;
        int Line;
        const char* Text;
    };
    const TCase Cases[] = {
        {"behind the reading", 1, "x"},
        {"behind the reading, a tag that ends elsewhere", 1, "<i"},
        {"ahead of the reading", 19000, "x"},
        {"ahead of the reading, a comment opened", 19000, "<!--"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Where);
        TRichEdit Edit;
        Edit.FColouringFor = PageConversion;
        Edit.resize(600, 400);
        Edit.show();
        Edit.LoadFromFile(Written(Dir, "long.htm", Source));
        WaitForTheLoad(Edit);
        auto* Colouring = new TPageColouring(Edit);
        // A slice or two in: the reading is past the page's first lines.
        for (int Turn = 0; Turn < 2; ++Turn)
            QCoreApplication::processEvents();
        ASSERT_TRUE(Colouring->Busy());
        const int Lines = Edit.Page().LineCount();
        const int Before = ReadUpTo(*Colouring, Lines);
        ASSERT_GT(Before, 2);
        ASSERT_LT(Before, 19000);
        QTextCursor At(&*Edit.document());
        At.setPosition(Edit.Page().PositionOf({Case.Line, 6}));
        At.insertText(Case.Text);
        EXPECT_EQ(ReadUpTo(*Colouring, Lines), Before) << "read on inside the edit";
        Colouring->Finish();
        const std::vector<TRtfRun> Shown = LooksOf(Edit);
        const std::vector<TRtfRun> Fresh = FreshLooks(Dir, Edit);
        EXPECT_TRUE(Shown == Fresh) << Parting(Shown, Fresh);
    }
}
