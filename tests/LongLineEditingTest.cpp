// A page with a line far longer than the window, as the user works on it: the
// line is held in pieces, yet saved, copied, counted, typed into and coloured
// as the one line it is.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <string>

#include "Loading.h"
#include "editor/DocumentStatus.h"
#include "editor/LiveColouring.h"
#include "platform/LongLines.h"
#include "platform/RichEdit.h"

namespace {

std::string LongLine()
{
    std::string Line;
    while (Line.size() < 5 * LongLineLength)
        Line += "<td class=\"c\">cell &amp; more</td> ";
    return Line;
}

const std::string Line = LongLine();
const std::string Page = "<html>\n" + Line + "\n</html>\n";

// An editor that colours as the window's does, with Page loaded: its long
// line in pieces, or HeldWhole.
class TLoaded {
public:
    explicit TLoaded(const QString& FileName, bool HeldWhole = false)
    {
        QFile File(FileName);
        if (!File.exists()) {
            EXPECT_TRUE(File.open(QIODevice::WriteOnly));
            File.write(Page.data(), static_cast<qint64>(Page.size()));
            File.close();
        }
        Edit.resize(600, 400);
        Edit.show();
        Edit.LoadFromFile(FileName);
        WaitForTheLoad(Edit);
        Edit.SetPlainText(true);
        if (HeldWhole)
            JoinLongLines(*Edit.document(), 0, Edit.TextLength());
        new TLiveColouring(Edit);
    }

    std::string Bytes() const { return Edit.FileBytes(); }
    // The control's position of the first character of the line's K-th
    // piece after the first.
    int PieceStart(int K) const
    {
        QTextBlock Block = Edit.document()->findBlockByNumber(1);
        for (int I = 0; I < K; ++I)
            Block = Block.next();
        EXPECT_TRUE(IsContinuation(Block));
        return Block.position();
    }
    void PutCaret(int Position) { Edit.SetSelStart(Position); }

    TRichEdit Edit;
};

class LongLineEditing : public ::testing::Test {
protected:
    QString FileName() const { return Dir.filePath("long.htm"); }
    QTemporaryDir Dir;
};

} // namespace

TEST_F(LongLineEditing, TheLineIsHeldInPiecesAndSavedWhole)
{
    TLoaded L(FileName());
    const TRichEdit& Edit = L.Edit;
    EXPECT_GT(Edit.document()->blockCount(), 8);
    for (QTextBlock Block = Edit.document()->begin(); Block.isValid(); Block = Block.next())
        EXPECT_LE(Block.length() - 1, LongLineLength);
    EXPECT_EQ(Edit.Lines().LineCount(), 4);
    EXPECT_EQ(Edit.PageLineCount(), 4);
    EXPECT_EQ(Edit.Text(), QString::fromStdString(Page));
    EXPECT_EQ(L.Bytes(), Page);
    EXPECT_FALSE(Edit.MixedLineBreaks());
}

// Where the caret stands at a piece's start, the line number and column are
// those of the line held whole; the next line is the next number.
TEST_F(LongLineEditing, TheStatusCountsTheLineWhole)
{
    TLoaded L(FileName());
    const int Start = L.PieceStart(2);
    L.PutCaret(Start + 3);
    const int Column = L.Edit.TextIndexOf(Start + 3) - 7 + 1;  // "<html>\n" before the line
    EXPECT_EQ(TDocumentStatus::PositionText(L.Edit), QString("Line 2, Column %1").arg(Column));
    L.PutCaret(L.Edit.Lines().FirstBlockOf(2).position());
    EXPECT_EQ(TDocumentStatus::PositionText(L.Edit), "Line 3, Column 1");
}

TEST_F(LongLineEditing, CopyGivesTheTextAcrossAPieceWhole)
{
    TLoaded L(FileName());
    const int Start = L.PieceStart(1);
    L.Edit.SetSelStart(Start - 6);
    L.Edit.SetSelLength(12);
    const int Index = L.Edit.TextIndexOf(Start - 6);
    const QString Expected = QString::fromStdString(Page.substr(static_cast<size_t>(Index), 11));
    EXPECT_EQ(L.Edit.SelText(), Expected);
    EXPECT_EQ(L.Edit.SelFileText(), Expected);
    L.Edit.CopyToClipboard();
    EXPECT_EQ(QApplication::clipboard()->text(), Expected);
}

// Each key typed where one piece meets the next, the caret on either side of
// the meeting, changes the file as it would change the line held whole, and
// one Undo gives back the page.
TEST_F(LongLineEditing, KeysWherePiecesMeetActOnTheLine)
{
    struct TCase {
        const char* Name;
        Qt::Key Key;
        const char* Text;
        int Removed;     // characters taken away before (negative) or after the caret
        const char* Added;
    } const Cases[] = {
        {"Backspace", Qt::Key_Backspace, "", -1, ""},
        {"Delete", Qt::Key_Delete, "", 1, ""},
        {"Enter", Qt::Key_Return, "\r", 0, "\n"},
        {"a letter", Qt::Key_X, "x", 0, "x"},
    };
    for (const TCase& Case : Cases)
        for (const bool AtPieceStart : {true, false}) {
            SCOPED_TRACE(std::string(Case.Name) + (AtPieceStart ? " at a piece's start" : " at a piece's end"));
            TLoaded L(FileName());
            const int Start = L.PieceStart(1);
            const int Index = L.Edit.TextIndexOf(Start);
            L.PutCaret(AtPieceStart ? Start : Start - 1);
            QTest::keyClick(&L.Edit, Case.Key);
            std::string Expected = Page;
            if (Case.Removed < 0)
                Expected.erase(static_cast<size_t>(Index + Case.Removed), static_cast<size_t>(-Case.Removed));
            else
                Expected.erase(static_cast<size_t>(Index), static_cast<size_t>(Case.Removed));
            Expected.insert(static_cast<size_t>(Index + std::min(Case.Removed, 0)), Case.Added);
            EXPECT_EQ(L.Bytes(), Expected);
            EXPECT_EQ(L.Edit.Lines().LineCount(), *Case.Added == '\n' ? 5 : 4);
            L.Edit.undo();
            EXPECT_EQ(L.Bytes(), Page);
            EXPECT_EQ(L.Edit.Lines().LineCount(), 4);
        }
}

// The live colouring reads the pieces as the line: a key typed in a tag cut
// by a piece's end colours what it colours in the line held whole.
TEST_F(LongLineEditing, TheColouringOfAKeyIsThatOfTheLineHeldWhole)
{
    TLoaded Whole(FileName(), true);
    ASSERT_EQ(Whole.Edit.document()->blockCount(), 4);
    for (const QString Typed : {"x", ">", "<", "&", ";", " "})
        for (int Offset = -3; Offset <= 3; ++Offset)
            for (const bool AtPieceStart : {true, false}) {
                if (Offset != 0 && !AtPieceStart)
                    continue;
                SCOPED_TRACE(QString("%1 at %2, %3").arg(Typed).arg(Offset).arg(AtPieceStart).toStdString());
                TLoaded Pieces(FileName());
                int Start = Pieces.PieceStart(1);
                const int Index = Pieces.Edit.TextIndexOf(Start) + Offset;
                if (Offset == 0 && !AtPieceStart)
                    --Start;
                else if (Offset < 0)
                    Start -= 1;  // behind the separator
                Pieces.PutCaret(Start + Offset);
                ASSERT_EQ(Pieces.Edit.TextIndexOf(Pieces.Edit.SelStart()), Index);
                Whole.PutCaret(Index);
                QTest::keyClicks(&Pieces.Edit, Typed);
                QTest::keyClicks(&Whole.Edit, Typed);
                EXPECT_TRUE(Pieces.Edit.Runs(0, Pieces.Edit.TextLength()) ==
                            Whole.Edit.Runs(0, Whole.Edit.TextLength()));
                Whole.Edit.undo();
            }
}

// Qt's control measures the caret against the line's layout as soon as a
// key has changed the text; a key made inside an open edit block had it
// measure a layout not yet redone, and a wrapped line that ran below the
// window was read past its end.
TEST(WrappedLine, AKeyNearTheEndOfALineThatRunsBelowTheWindowGoesIn)
{
    std::string Wrapped;
    while (Wrapped.size() < 3000)
        Wrapped += "<td class=\"c\">cell &amp; more</td> ";
    const std::string Source = "<html>\n" + Wrapped + "\n" + Wrapped + "\n</html>\n";
    QTemporaryDir Dir;
    QFile File(Dir.filePath("wrapped.htm"));
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.write(Source.data(), static_cast<qint64>(Source.size()));
    File.close();
    for (int Back = 1; Back < 6; ++Back) {
        TRichEdit Edit;
        Edit.resize(600, 400);
        Edit.show();
        Edit.LoadFromFile(File.fileName());
        WaitForTheLoad(Edit);
        const int At = 7 + static_cast<int>(Wrapped.size()) - Back;
        Edit.SetSelStart(At);
        QTest::keyClicks(&Edit, "x");
        QString Expected = QString::fromStdString(Source);
        Expected.insert(At, u'x');
        EXPECT_EQ(Edit.Text(), Expected) << Back;
    }
}

// A page loaded after one with a long line counts its own lines only.
TEST_F(LongLineEditing, TheNextPageForgetsThePieces)
{
    TLoaded L(FileName());
    ASSERT_TRUE(L.Edit.Lines().HasContinuations());
    QFile Short(Dir.filePath("short.htm"));
    ASSERT_TRUE(Short.open(QIODevice::WriteOnly));
    Short.write("<p>a</p>\n<p>b</p>\n");
    Short.close();
    L.Edit.LoadFromFile(Short.fileName());
    WaitForTheLoad(L.Edit);
    EXPECT_FALSE(L.Edit.Lines().HasContinuations());
    EXPECT_EQ(L.Edit.Lines().LineCount(), 3);
    EXPECT_EQ(L.Edit.Text(), "<p>a</p>\n<p>b</p>\n");
    L.Edit.clear();
    EXPECT_EQ(L.Edit.Lines().LineCount(), 1);
}

// A long last line with no line break after it: the keys that only move the
// caret leave the page unmodified and its bytes its own, and a key typed at
// its end adds that key alone.
TEST_F(LongLineEditing, MovingIntoALastLineWithoutABreakChangesNothing)
{
    const std::string Unended = "<p>" + std::string(5000, 'x') + "</p>";
    QFile File(FileName());
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.write(Unended.data(), static_cast<qint64>(Unended.size()));
    File.close();
    const struct {
        const char* Name;
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
    } Moves[] = {
        {"Ctrl+End", Qt::Key_End, Qt::ControlModifier},
        {"Ctrl+Shift+End", Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier},
        {"End", Qt::Key_End, Qt::NoModifier},
        {"Down", Qt::Key_Down, Qt::NoModifier},
        {"Page Down", Qt::Key_PageDown, Qt::NoModifier},
    };
    for (const auto& Move : Moves) {
        SCOPED_TRACE(Move.Name);
        TLoaded L(FileName());
        ASSERT_TRUE(L.Edit.Lines().HasContinuations());
        for (int Times = 0; Times < 3; ++Times)
            QTest::keyClick(&L.Edit, Move.Key, Move.Modifiers);
        EXPECT_FALSE(L.Edit.Modified());
        EXPECT_EQ(L.Edit.Lines().LineCount(), 1);
        EXPECT_EQ(L.Bytes(), Unended);
    }
    TLoaded L(FileName());
    QTest::keyClick(&L.Edit, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(&L.Edit, "<b>");
    EXPECT_EQ(L.Bytes(), Unended + "<b>");
}
