// Check Page: the panel lists what Tidy finds in the page, goes to a message
// on Enter and double-click, follows the edits made since, and changes
// nothing in the document.
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTreeWidget>
#include <memory>

#include "EditorWindow.h"
#include "Loading.h"
#include "editor/PageCheckPanel.h"
#include "platform/LineNumbers.h"
#include "platform/PageText.h"
#include "platform/RichEdit.h"

namespace {

// An unclosed <div>, an <img> without "alt" and an unknown element, behind
// characters of one and of two UTF-16 units.
const char* const MistakesPage = "<!DOCTYPE html>\n"
                                 "<html><head><title>x</title></head>\n"
                                 "<body>\n"
                                 "<div>\n"
                                 "<p>\xC3\xA9\xF0\x9F\x98\x80 <img src=\"a.png\"> <bogus>y</bogus></p>\n"
                                 "</body></html>\n";

const char* const CleanPage = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<title>Clean</title>\n</head>\n"
                              "<body>\n<p>Hello</p>\n</body>\n</html>\n";

class PageCheckPanel : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        UseOwnSettings(Dir);
    }

    QString Write(const char* Page, const char* Name = "page.htm")
    {
        const QString Path = Dir.filePath(Name);
        QFile File(Path);
        EXPECT_TRUE(File.open(QIODevice::WriteOnly | QIODevice::Truncate));
        File.write(Page);
        return Path;
    }

    TRichEdit& Open(const char* Page)
    {
        W = std::make_unique<TEditorWindow>(QStringList{Write(Page)});
        WaitForTheLoad(W->Editor());
        QCoreApplication::processEvents();
        return W->Editor();
    }

    // Presses F8 in the page and waits for the list.
    QTreeWidget& Check()
    {
        W->Editor().setFocus();
        const int Before = Checks;
        QTest::keyClick(&W->Editor(), Qt::Key_F8);
        TPageCheckPanel* Panel = W->Form->CheckPanel();
        EXPECT_NE(Panel, nullptr) << "F8 made no panel";
        if (!Panel)
            throw std::runtime_error("no panel");
        if (!Connected) {
            QObject::connect(Panel, &TPageCheckPanel::Checked, [this] { ++Checks; });
            Connected = true;
            // The first check may have ended before the connection.
            if (!Panel->Running())
                ++Checks;
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return Checks > Before; }, 20000)) << "the check did not end";
        return Panel->List();
    }

    static QStringList Rows(const QTreeWidget& List)
    {
        QStringList Out;
        for (int Row = 0; Row < List.topLevelItemCount(); ++Row) {
            const QTreeWidgetItem* Item = List.topLevelItem(Row);
            Out << QString("%1:%2 %3 %4").arg(Item->text(0), Item->text(1), Item->text(2), Item->text(3));
        }
        return Out;
    }

    TTextPlace Caret() const { return W->Editor().Page().PlaceOf(W->Editor().textCursor().position()); }

    QTemporaryDir Dir;
    std::unique_ptr<TEditorWindow> W;
    int Checks = 0;
    bool Connected = false;
};

const QStringList MistakesRows = {
    "4:1 Warning missing </div>",
    "5:7 Warning <img> lacks \"alt\" attribute",
    "5:25 Error <bogus> is not recognized!",
    "5:25 Warning discarding unexpected <bogus>",
    "5:33 Warning discarding unexpected </bogus>",
};

TEST_F(PageCheckPanel, ListsTheMessagesGoesToThemAndChangesNothing)
{
    TRichEdit& Edit = Open(MistakesPage);
    const QString Text = Edit.Text();
    const int UndoSteps = Edit.document()->availableUndoSteps();
    QTreeWidget& List = Check();
    EXPECT_EQ(Rows(List), MistakesRows);
    EXPECT_TRUE(List.isVisible());
    EXPECT_EQ(W->Form->Note(), "5 problems found");

    // Enter on the third row: the "<" of <bogus>, behind é and a character
    // of two units.
    List.setFocus();
    List.setCurrentItem(List.topLevelItem(2));
    QTest::keyClick(&List, Qt::Key_Return);
    EXPECT_EQ(Caret(), (TTextPlace{4, 25}));
    EXPECT_EQ(Edit.Text().mid(Edit.Page().TextIndexOf(Edit.textCursor().position()), 7), "<bogus>");
    // A double-click on the first: the start of the line of <div>.
    const QRect First = List.visualItemRect(List.topLevelItem(0));
    QTest::mouseClick(List.viewport(), Qt::LeftButton, {}, First.center());
    QTest::mouseDClick(List.viewport(), Qt::LeftButton, {}, First.center());
    EXPECT_EQ(Caret(), (TTextPlace{3, 0}));
    EXPECT_TRUE(Edit.hasFocus());

    EXPECT_EQ(Edit.Text(), Text);
    EXPECT_EQ(Edit.document()->availableUndoSteps(), UndoSteps);
    EXPECT_FALSE(Edit.Modified());
}

TEST_F(PageCheckPanel, PlacesFollowTheEditsMadeSince)
{
    TRichEdit& Edit = Open(MistakesPage);
    QTreeWidget& List = Check();
    ASSERT_EQ(Rows(List), MistakesRows);
    // Two lines more before them, and three characters before the <img>.
    QTextCursor At(Edit.document());
    At.setPosition(Edit.Page().PositionOf({2, 0}));
    At.insertText("<!-- one -->\n<!-- two -->\n");
    At.setPosition(Edit.Page().PositionOf({6, 3}));
    At.insertText("abc");
    EXPECT_TRUE(QTest::qWaitFor([&] { return List.topLevelItem(0)->text(0) == "6"; }, 5000));
    EXPECT_EQ(Rows(List), (QStringList{
                              "6:1 Warning missing </div>",
                              "7:10 Warning <img> lacks \"alt\" attribute",
                              "7:28 Error <bogus> is not recognized!",
                              "7:28 Warning discarding unexpected <bogus>",
                              "7:36 Warning discarding unexpected </bogus>",
                          }));
    W->Form->CheckPanel()->GoToRow(1);
    EXPECT_EQ(Caret(), (TTextPlace{6, 10}));
    EXPECT_EQ(Edit.Text().mid(Edit.Page().TextIndexOf(Edit.textCursor().position()), 4), "<img");
}

TEST_F(PageCheckPanel, CheckingAgainReplacesTheList)
{
    TRichEdit& Edit = Open(MistakesPage);
    QTreeWidget& List = Check();
    ASSERT_EQ(List.topLevelItemCount(), 5);
    // The <div> closed and the unknown element taken away.
    QTextCursor At(Edit.document());
    At.setPosition(Edit.Page().PositionOf({5, 0}));
    At.insertText("</div>\n");
    const TPageLine Line = Edit.Page().Line(4);
    const int Bogus = static_cast<int>(Line.Text.indexOf("<bogus>"));
    At.setPosition(Line.PositionOf(Bogus));
    At.setPosition(Line.PositionOf(Bogus + 16), QTextCursor::KeepAnchor);
    At.removeSelectedText();
    Check();
    EXPECT_EQ(Rows(List), QStringList{"5:7 Warning <img> lacks \"alt\" attribute"});
    EXPECT_EQ(W->Form->Note(), "1 problem found");
}

// An edit made while Tidy reads the page: the list is of the page as it is
// after the edit, not of the copy Tidy was given.
TEST_F(PageCheckPanel, PageChangedWhileCheckedIsCheckedAgain)
{
    TRichEdit& Edit = Open(MistakesPage);
    W->Form->Action("ToolsCheckPage1")->trigger();
    ASSERT_NE(W->Form->CheckPanel(), nullptr);
    TPageCheckPanel& Panel = *W->Form->CheckPanel();
    ASSERT_TRUE(Panel.Running());
    QSignalSpy Checked(&Panel, &TPageCheckPanel::Checked);
    // No event is handled in between: the check's end waits in the queue.
    QTextCursor At(Edit.document());
    At.setPosition(Edit.Page().PositionOf({5, 0}));
    At.insertText("</div>\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return Checked.count() > 0; }, 20000));
    EXPECT_EQ(Checked.count(), 1);
    EXPECT_EQ(Rows(Panel.List()), MistakesRows.mid(1));
}

TEST_F(PageCheckPanel, CleanPageSaysNoProblems)
{
    Open(CleanPage);
    QTreeWidget& List = Check();
    EXPECT_EQ(List.topLevelItemCount(), 0);
    EXPECT_EQ(W->Form->Note(), "No problems found");
}

TEST_F(PageCheckPanel, AnotherPageEmptiesTheList)
{
    ChooseOneDocumentPerWindow();  // the page is replaced, not joined by a tab
    Open(MistakesPage);
    QTreeWidget& List = Check();
    ASSERT_EQ(List.topLevelItemCount(), 5);
    W->Form->OpenFile(Write(CleanPage, "clean.htm"));
    WaitForTheLoad(W->Editor());
    QCoreApplication::processEvents();
    EXPECT_EQ(List.topLevelItemCount(), 0);
}

TEST_F(PageCheckPanel, ChecksAfterEachSaveWhenTheSettingsAskForIt)
{
    TRichEdit& Edit = Open(MistakesPage);
    W->Form->FSaveDialog = [this](const QString&) { return Dir.filePath("page.htm"); };
    W->Form->Action("FileSave1")->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(W->Form->CheckPanel(), nullptr) << "not unless asked";

    QSettings(QSettings::IniFormat, QSettings::UserScope, "Quorvane Software", "Quorvane Html Tools")
        .setValue("Markwright/CheckOnSave", "on");
    for (const char* Command : {"FileSave1", "FileSaveAs1"}) {
        W->Form->Action(Command)->trigger();
        TPageCheckPanel* Panel = W->Form->CheckPanel();
        ASSERT_NE(Panel, nullptr) << Command;
        QSignalSpy Checked(Panel, &TPageCheckPanel::Checked);
        ASSERT_TRUE(QTest::qWaitFor([&] { return Checked.count() > 0; }, 20000)) << Command;
        EXPECT_EQ(Rows(Panel->List()), MistakesRows) << Command;
        EXPECT_TRUE(Panel->isVisible());
        // The next save lists what the page has then.
        QTextCursor At(Edit.document());
        At.setPosition(Edit.Page().PositionOf({5, 0}));
        At.insertText("</div>\n");
        W->Form->Action("FileSave1")->trigger();
        ASSERT_TRUE(QTest::qWaitFor([&] { return Checked.count() > 1; }, 20000)) << Command;
        EXPECT_EQ(Rows(Panel->List()), MistakesRows.mid(1)) << Command;
        Edit.undo();
    }
}

// How many pixels of Colour the margin shows on the row of Line (from 0).
int MarkPixels(TRichEdit& Edit, TLineNumberArea& Numbers, int Line, const QColor& Colour)
{
    const QRect Row = Edit.cursorRect(QTextCursor(Edit.document()->findBlockByNumber(Line)));
    const QImage Shot = Numbers.grab().toImage();
    int Count = 0;
    for (int Y = std::max(Row.top(), 0); Y <= Row.bottom() && Y < Shot.height(); ++Y)
        for (int X = 0; X < Shot.width(); ++X)
            Count += Shot.pixelColor(X, Y) == Colour;
    return Count;
}

TEST_F(PageCheckPanel, MarksErrorsAndWarningsInTheLineNumberMargin)
{
    ChooseOneDocumentPerWindow();  // the last page is opened in the place of the first
    TRichEdit& Edit = Open(MistakesPage);
    // Room for every line above the panel.
    W->Form->resize(800, 900);
    QCoreApplication::processEvents();
    TLineNumberArea& Numbers = W->Form->LineNumbers();
    const int Plain = Numbers.AreaWidth();
    using TKinds = QMap<int, TMarginMark::TKind>;
    const QColor Red = TLineNumberArea::MarkColour(TMarginMark::Error);
    const QColor Amber = TLineNumberArea::MarkColour(TMarginMark::Warning);
    EXPECT_EQ(Numbers.MarkedLines(), TKinds());
    EXPECT_EQ(MarkPixels(Edit, Numbers, 4, Red), 0);
    Check();
    // Line 5 has an error and warnings: the error shows.
    EXPECT_EQ(Numbers.MarkedLines(), (TKinds{{3, TMarginMark::Warning}, {4, TMarginMark::Error}}));
    EXPECT_GT(Numbers.AreaWidth(), Plain) << "room for the marks";
    EXPECT_EQ(Numbers.MarkTexts(4), (QStringList{"<img> lacks \"alt\" attribute", "<bogus> is not recognized!",
                                                 "discarding unexpected <bogus>", "discarding unexpected </bogus>"}));
    EXPECT_GT(MarkPixels(Edit, Numbers, 3, Amber), 10);
    EXPECT_EQ(MarkPixels(Edit, Numbers, 3, Red), 0);
    EXPECT_GT(MarkPixels(Edit, Numbers, 4, Red), 10);
    for (int Line : {0, 1, 2, 5})
        EXPECT_EQ(MarkPixels(Edit, Numbers, Line, Red) + MarkPixels(Edit, Numbers, Line, Amber), 0) << Line;

    // Two lines more above: the marks go down with their lines.
    QTextCursor At(Edit.document());
    At.setPosition(Edit.Page().PositionOf({2, 0}));
    At.insertText("<!-- one -->\n<!-- two -->\n");
    EXPECT_EQ(Numbers.MarkedLines(), (TKinds{{5, TMarginMark::Warning}, {6, TMarginMark::Error}}));
    EXPECT_GT(MarkPixels(Edit, Numbers, 6, Red), 10);
    EXPECT_EQ(MarkPixels(Edit, Numbers, 4, Red), 0);

    // Checked again after mending: only what is left.
    At.setPosition(Edit.Page().PositionOf({7, 0}));
    At.insertText("</div>\n");
    Check();
    EXPECT_EQ(Numbers.MarkedLines(), (TKinds{{6, TMarginMark::Error}}));
    EXPECT_EQ(MarkPixels(Edit, Numbers, 5, Amber), 0);

    // Another page: no marks, and their room goes.
    W->Form->OpenFile(Write(CleanPage, "clean.htm"));
    WaitForTheLoad(W->Editor());
    QCoreApplication::processEvents();
    EXPECT_EQ(Numbers.MarkedLines(), TKinds());
    EXPECT_EQ(Numbers.AreaWidth(), Plain);
}

} // namespace
