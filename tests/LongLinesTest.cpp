// A long line held as several blocks: where it is cut, how it is read back
// whole, and the line numbers kept through edits, undo and redo.
#include <gtest/gtest.h>

#include <QPlainTextDocumentLayout>
#include <QTextCursor>
#include <QTextDocument>
#include <random>

#include "LongLinePages.h"
#include "platform/LongLines.h"
#include "platform/PageText.h"

namespace {

// Gathers every block from first to last so the tests can index them by position and walk them
// more than once.
std::vector<QTextBlock> Blocks(const QTextDocument& Document)
{
    std::vector<QTextBlock> Result;
    for (QTextBlock Block = Document.begin(); Block.isValid(); Block = Block.next())
        Result.push_back(Block);
    return Result;
}

// The index against a count through every block.
void ExpectIndexCounts(const QTextDocument& Document, const TLineIndex& Index)
{
    int Line = -1;
    for (const QTextBlock& Block : Blocks(Document)) {
        // Only a block that is not a continuation starts a line. Each continuation must map to the
        // line of the block that began it.
        if (!IsContinuation(Block)) {
            ++Line;
            // ASSERT inside a void helper returns only from the helper. The caller therefore
            // checks HasFatalFailure to stop the loop that called it.
            ASSERT_EQ(Index.FirstBlockOf(Line).blockNumber(), Block.blockNumber()) << "line " << Line;
        }
        ASSERT_EQ(Index.LineOf(Block), Line) << "block " << Block.blockNumber();
    }
    // After the walk, Line holds the last line's index, so the index must report one more than
    // that as its count.
    EXPECT_EQ(Index.LineCount(), Line + 1);
}

} // namespace

TEST(LongLines, ALongLineIsCutBetweenTagsIntoPiecesThatReadBackWhole)
{
    // The piece has 23 characters and ends in '>', so a tag end lies within every 23 characters.
    // At 3 * LongLineLength + 100 characters, the line needs at least four pieces of at most
    // LongLineLength each.
    const QString Line = Repeated("<td class=\"x\">cell</td>", 3 * LongLineLength + 100);
    QTextDocument Document;
    QTextCursor(&Document).insertText("short\n" + Line + "\nend");
    // characterCount includes the final paragraph separator, so one less is the last text position
    // and the split covers all three lines.
    SplitLongLines(Document, 0, static_cast<int>(Document.characterCount()) - 1);

    const std::vector<QTextBlock> All = Blocks(Document);
    // The block count is "short", at least four pieces of the long line, and "end", so it can be
    // no fewer than six.
    ASSERT_GE(All.size(), 6u);
    EXPECT_FALSE(IsContinuation(All[1]));
    // Blocks 2 up to the one before last are the long line's later pieces. Each cut falls just
    // after a '>', and the separator before each piece is marked as a joining one.
    for (size_t I = 2; I + 1 < All.size(); ++I) {
        EXPECT_TRUE(IsContinuation(All[I]));
        EXPECT_TRUE(All[I - 1].text().endsWith(u'>'));
        EXPECT_TRUE(IsJoiningSeparator(Document, All[I].position() - 1));
    }
    for (const QTextBlock& Block : All)
        EXPECT_LE(Block.length() - 1, LongLineLength);
    EXPECT_FALSE(IsContinuation(All.back()));
    EXPECT_FALSE(IsJoiningSeparator(Document, All.back().position() - 1));
    // A position inside a later piece still reads back the whole long line.
    EXPECT_EQ(TPageText(Document).LineAt(All[3].position()).Text, Line);
    EXPECT_EQ(FileText(Document), "short\n" + Line + "\nend");
}

TEST(LongLines, ACutWithNoTagOrBlankNearKeepsACharacterBeyondFFFFWhole)
{
    // U+1F600 straddles the longest piece's end.
    const QString Line = Repeated("a", LongLineLength - 1) + QString::fromUcs4(U"\U0001F600") + Repeated("b", 5000);
    // The line is LongLineLength - 1 letters, a surrogate pair, then 5000 letters. A cut at the
    // limit would fall between the pair's two halves.
    QTextDocument Document;
    QTextCursor(&Document).insertText(Line);
    // A range of one position inside the line is enough to split that whole line.
    SplitLongLines(Document, 0, 0);
    ASSERT_EQ(Document.blockCount(), 3);
    // The cut moves back one place, leaving the first piece one short of the limit so the pair
    // starts the next piece whole.
    EXPECT_EQ(Document.begin().text().size(), LongLineLength - 1);
    EXPECT_TRUE(Document.begin().next().text().startsWith(QString::fromUcs4(U"\U0001F600")));
    EXPECT_EQ(FileText(Document), Line);
}

TEST(LongLines, JoiningGivesBackTheLineAndItsOwnFormat)
{
    QTextDocument Document;
    QTextCursor Cursor(&Document);
    // 2 * LongLineLength characters of "<b>" split into three pieces, and "next" adds a fourth
    // block.
    Cursor.insertText(Repeated("<b>", 2 * LongLineLength) + "\nnext");
    QTextBlockFormat Own;
    // A user property set as a marker, to show the line's own block format survives the split and
    // the join.
    Own.setProperty(QTextFormat::UserProperty + 1, 7);
    QTextCursor(Document.begin()).setBlockFormat(Own);
    SplitLongLines(Document, 0, 0);
    ASSERT_EQ(Document.blockCount(), 4);
    // Joining gives back one block for the long line, so the document returns to two blocks.
    JoinLongLines(Document, 0, 0);
    ASSERT_EQ(Document.blockCount(), 2);
    EXPECT_EQ(Document.begin().text(), Repeated("<b>", 2 * LongLineLength));
    EXPECT_FALSE(IsContinuation(Document.begin()));
    // The marker on the first block proves the joined line kept the format it had before the
    // split, not a piece's format.
    EXPECT_EQ(Document.begin().blockFormat().property(QTextFormat::UserProperty + 1).toInt(), 7);
}

TEST(LongLines, ALineBreakInsertedIntoAPieceEndsALine)
{
    QTextDocument Document;
    QTextCursor(&Document).insertText(Repeated("<p>", 2 * LongLineLength));
    SplitLongLines(Document, 0, 0);
    const int Pieces = Document.blockCount();
    const QTextBlock Piece = Document.begin().next();
    ASSERT_TRUE(IsContinuation(Piece));
    QTextCursor Cursor(Piece);
    // Three characters into a continuation piece, just after its first "<p>".
    Cursor.setPosition(Piece.position() + 3);
    const int From = Cursor.position();
    // Two line breaks go inside the piece and create two new blocks, "y" and the one starting with
    // "z".
    Cursor.insertText("x\ny\nz");
    // Marks the blocks the insertion created as line starts. Without this they would count as
    // continuations of the long line.
    EndInsertedLines(Document, From, Cursor.position());
    const std::vector<QTextBlock> All = Blocks(Document);
    // The piece before "x" stays a continuation. "y" and the "z" block start lines, and the pieces
    // after them continue the line that now starts at "z".
    ASSERT_EQ(All.size(), Pieces + 2u);
    EXPECT_TRUE(IsContinuation(All[1]));
    EXPECT_FALSE(IsContinuation(All[2]));
    EXPECT_FALSE(IsContinuation(All[3]));
    for (size_t I = 4; I < All.size(); ++I)
        EXPECT_TRUE(IsContinuation(All[I]));
    // The file text has exactly the two inserted breaks: the long line, "y", and the line from "z"
    // on.
    EXPECT_EQ(FileText(Document).count(u'\n'), 2);
}

// Edits of every kind, through pieces and separators, undone and redone: the
// index always counts what a walk through the blocks counts.
TEST(LongLines, TheIndexCountsLinesThroughEditsUndoAndRedo)
{
    QTextDocument Document;
    // Qt reports a change of a document only to its layout's users.
    Document.setDocumentLayout(new QPlainTextDocumentLayout(&Document));
    // The index belongs to the document, and the loop expects it to stay right through every later
    // change without being rebuilt by the test.
    const TLineIndex& Index = TLineIndex::Of(Document);
    QTextCursor Cursor(&Document);
    Cursor.insertText("one\n" + Repeated("<a>b ", 3 * LongLineLength) + "\ntwo\n" + Repeated("<c>", 2 * LongLineLength));
    // Four lines in all: "one", a long line, "two" and a second long line.
    SplitLongLines(Document, 0, Document.characterCount() - 1);
    ASSERT_TRUE(Index.HasContinuations());
    ExpectIndexCounts(Document, Index);
    ASSERT_EQ(Index.LineCount(), 4);

    // A fixed seed makes a failing step repeat on every run.
    std::mt19937 Random(7);
    for (int Step = 0; Step < 300; ++Step) {
        // characterCount less the final separator, so At may also fall at the very end of the
        // text.
        const int Length = Document.characterCount() - 1;
        const int At = std::uniform_int_distribution<int>(0, Length)(Random);
        Cursor.setPosition(At);
        switch (std::uniform_int_distribution<int>(0, 4)(Random)) {
        case 0:
            Cursor.insertText("q\nr");
            EndInsertedLines(Document, At, Cursor.position());
            break;
        case 1:
            // Deletes up to 5000 characters, clamped to the text's end. These deletions can take
            // out joining separators and merge pieces of different lines.
            Cursor.setPosition(std::min(Length, At + std::uniform_int_distribution<int>(1, 5000)(Random)),
                               QTextCursor::KeepAnchor);
            Cursor.removeSelectedText();
            break;
        case 2:
            // Undo and redo with nothing to take back or repeat change nothing, and the index must
            // still agree.
            Document.undo();
            break;
        case 3:
            Document.redo();
            break;
        default:
            // Inserts 15000 characters and splits only the range they cover, leaving the rest of
            // the document as it was.
            Cursor.insertText(Repeated("<z>", 5000));
            SplitLongLines(Document, At, Cursor.position());
        }
        ExpectIndexCounts(Document, Index);
        // ExpectIndexCounts' ASSERTs return only from the helper, so the test stops here and
        // reports the step that broke the count.
        if (testing::Test::HasFatalFailure())
            FAIL() << "after step " << Step;
    }
}
