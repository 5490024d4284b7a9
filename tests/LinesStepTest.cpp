// The undo step of whole lines: a snapshot puts lines back as they were
// held, and a step made of many changes undoes and redoes them as one,
// leaving the history around it as it was. Checked on generated documents:
// blocks with formats of their own, fragments in several formats, and the
// characters that the file's text is held with (stand-ins, U+2028,
// characters beyond U+FFFF).
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>
#include <random>

#include "platform/LinesStep.h"

namespace {

// A document as it is held, each block's runs of one format merged: Qt cuts
// the same text into fragments differently after different edits.
struct TRun {
    QString Text;
    QTextCharFormat Format;
    bool operator==(const TRun&) const = default;
};
struct THeldBlock {
    QTextBlockFormat Format;
    QTextCharFormat SeparatorFormat;
    std::vector<TRun> Runs;
    bool operator==(const THeldBlock&) const = default;
};

std::vector<THeldBlock> HeldOf(const QTextDocument& Document)
{
    std::vector<THeldBlock> Held;
    for (QTextBlock Block = Document.begin(); Block.isValid(); Block = Block.next()) {
        THeldBlock Own{Block.blockFormat(), Block.charFormat(), {}};
        for (auto It = Block.begin(); !It.atEnd(); ++It) {
            const QTextFragment Fragment = It.fragment();
            if (!Own.Runs.empty() && Own.Runs.back().Format == Fragment.charFormat())
                Own.Runs.back().Text += Fragment.text();
            else
                Own.Runs.push_back({Fragment.text(), Fragment.charFormat()});
        }
        Held.push_back(std::move(Own));
    }
    return Held;
}

// What the edit control keeps in formats: a line's own break and the mark of
// a continuation in the block's, a stand-in's character in the character's.
constexpr int BreakProperty = QTextFormat::UserProperty + 1;
constexpr int MarkProperty = QTextFormat::UserProperty + 2;
constexpr int PieceProperty = QTextFormat::UserProperty + 3;

class TGenerator {
public:
    explicit TGenerator(unsigned Seed) : FRandom(Seed) {}

    int Below(int N) { return static_cast<int>(FRandom() % static_cast<unsigned>(N)); }

    QTextCharFormat CharFormat()
    {
        QTextCharFormat Format;
        switch (Below(5)) {
        case 0:
            break;
        case 1:
            Format.setForeground(QColor(128, 0, 0));
            break;
        case 2:
            Format.setForeground(QColor(0, 0, 255));
            Format.setFontWeight(QFont::Bold);
            break;
        case 3:
            Format.setFontItalic(true);
            Format.setFontPointSize(10);
            break;
        default:
            Format.setProperty(MarkProperty, 13);
            Format.setForeground(QColor(0, 128, 0));
        }
        return Format;
    }

    QTextBlockFormat BlockFormat()
    {
        QTextBlockFormat Format;
        if (Below(3) == 0)
            Format.setProperty(BreakProperty, Below(2));
        if (Below(4) == 0)
            Format.setProperty(PieceProperty, true);
        return Format;
    }

    QString Text()
    {
        static const QString Pieces[] = {"abc", "<p class=x>", " ", "\t", QString(QChar(0x240D)),
                                         QString(QChar(0x2028)), QString::fromUtf8("\xF0\x9F\x98\x80"),
                                         QString::fromUtf8("\xC3\xA9"), "</p>", "&amp;"};
        QString Text;
        for (int N = Below(5); N >= 0; --N)
            Text += Pieces[Below(static_cast<int>(std::size(Pieces)))];
        return Text;
    }

    // Blocks - 1 new blocks and their fragments at Cursor.
    void Insert(QTextCursor& Cursor, int Blocks)
    {
        for (int B = 0; B < Blocks; ++B) {
            if (B > 0)
                Cursor.insertBlock(BlockFormat(), CharFormat());
            for (int F = Below(4); F > 0; --F)
                Cursor.insertText(Text(), CharFormat());
        }
    }

    void Fill(QTextDocument& Document, int Blocks)
    {
        QTextCursor Cursor(&Document);
        Cursor.setBlockFormat(BlockFormat());
        Insert(Cursor, Blocks);
        Document.clearUndoRedoStacks();
        Document.setModified(false);
    }

private:
    std::mt19937 FRandom;
};

// The start of block First and the end of block Last's text.
std::pair<int, int> LinesOf(const QTextDocument& Document, int First, int Last)
{
    const QTextBlock End = Document.findBlockByNumber(Last);
    return {Document.findBlockByNumber(First).position(), End.position() + End.length() - 1};
}

void Replace(QTextDocument& Document, int Start, int End, TGenerator& Generate)
{
    QTextCursor Cursor(&Document);
    Cursor.setPosition(Start);
    Cursor.setPosition(End, QTextCursor::KeepAnchor);
    Cursor.removeSelectedText();
    Cursor.insertText("~");
    Generate.Insert(Cursor, 1 + Generate.Below(6));
}

TEST(LinesSnapshot, PutsBackTheLinesAsTheyWereHeld)
{
    constexpr unsigned Cases = 400;
    for (unsigned Seed = 1; Seed <= Cases; ++Seed) {
        SCOPED_TRACE("seed " + std::to_string(Seed));
        TGenerator Generate(Seed);
        QTextDocument Document;
        Generate.Fill(Document, 1 + Generate.Below(30));
        const int First = Generate.Below(Document.blockCount());
        const int Last = First + Generate.Below(Document.blockCount() - First);
        const auto [Start, End] = LinesOf(Document, First, Last);
        const int Tail = Document.characterCount() - End;
        const std::vector<THeldBlock> Before = HeldOf(Document);

        const TLinesSnapshot Lines = TLinesSnapshot::Take(Document, Start, End);
        Replace(Document, Start, End, Generate);
        ASSERT_FALSE(HeldOf(Document) == Before);
        Lines.PutInto(Document, Start, Document.characterCount() - Tail);
        ASSERT_TRUE(HeldOf(Document) == Before);
    }
}

// Two lines of a generated document changed through a step, after a change
// of Qt's own before it, and a format change that joins the step after it,
// as the live colouring joins a paste's.
TEST(LinesStep, UndoesAndRedoesItsChangesAsOneStepInTheHistory)
{
    constexpr unsigned Cases = 200;
    for (unsigned Seed = 1; Seed <= Cases; ++Seed) {
        SCOPED_TRACE("seed " + std::to_string(Seed));
        TGenerator Generate(Seed);
        QTextDocument Document;
        Generate.Fill(Document, 2 + Generate.Below(20));
        const std::vector<THeldBlock> Original = HeldOf(Document);
        QTextCursor Typing(&Document);
        Typing.setPosition(Generate.Below(Document.characterCount()));
        Typing.insertText("typed");
        const std::vector<THeldBlock> Typed = HeldOf(Document);

        const int First = Generate.Below(Document.blockCount() - 1);
        const auto [Start, End] = LinesOf(Document, First, First + 1);
        int Caret = -1;
        TLinesStep* Step = nullptr;
        (new TLinesStep(Document, Start, End, [&](int At) { Caret = At; }))->Append(End, &Step);
        ASSERT_TRUE(Step);
        // The lines keep their start; their end moves with each change.
        const int Tail = Document.characterCount() - End;
        for (int Change = 0; Change < 3; ++Change)
            Step->Make([&] {
                const int Now = Document.characterCount() - Tail;
                const int From = Start + Generate.Below(Now - Start + 1);
                Replace(Document, From, From + Generate.Below(Now - From + 1), Generate);
            });
        Step->SetRedoCaret(Start);
        QTextCursor Colour(&Document);
        Colour.setPosition(Start);
        Colour.setPosition(Document.characterCount() - Tail, QTextCursor::KeepAnchor);
        Colour.joinPreviousEditBlock();
        Colour.mergeCharFormat(Generate.CharFormat());
        Colour.endEditBlock();
        const std::vector<THeldBlock> Changed = HeldOf(Document);
        EXPECT_TRUE(Document.isModified());

        for (int Round = 0; Round < 2; ++Round) {
            Document.undo();
            ASSERT_TRUE(HeldOf(Document) == Typed);
            EXPECT_EQ(Caret, End);
            EXPECT_TRUE(Document.isModified());
            Document.undo();
            ASSERT_TRUE(HeldOf(Document) == Original);
            EXPECT_FALSE(Document.isModified());
            EXPECT_FALSE(Document.isUndoAvailable());
            Document.redo();
            Document.redo();
            ASSERT_TRUE(HeldOf(Document) == Changed);
            EXPECT_EQ(Caret, Start);
            EXPECT_FALSE(Document.isRedoAvailable());
        }
    }
}

// A change of Qt's own that came between the step and a change made through
// it is not undone by that change: the change is then recorded as Qt
// records any, and undo still goes back through both.
TEST(LinesStep, AChangeBehindAnotherStepIsRecordedAsAnyChange)
{
    TGenerator Generate(7);
    QTextDocument Document;
    Generate.Fill(Document, 6);
    const std::vector<THeldBlock> Original = HeldOf(Document);
    const auto [Start, End] = LinesOf(Document, 1, 2);
    TLinesStep* Step = nullptr;
    (new TLinesStep(Document, Start, End, [](int) {}))->Append(Start, &Step);
    QTextCursor Other(&Document);
    Other.setPosition(Start);
    Other.insertText("between");
    const std::vector<THeldBlock> Between = HeldOf(Document);
    Step->Make([&] {
        QTextCursor Cursor(&Document);
        Cursor.setPosition(Start);
        Cursor.insertText("made");
    });
    EXPECT_EQ(Document.toPlainText().mid(Start, 11), "madebetween");
    Document.undo();
    EXPECT_TRUE(HeldOf(Document) == Between);
    Document.undo();
    Document.undo();
    EXPECT_TRUE(HeldOf(Document) == Original);
    EXPECT_FALSE(Document.isUndoAvailable());
}

// Without an undo history the document lets the step go at once.
TEST(LinesStep, ADocumentWithoutHistoryLetsTheStepGo)
{
    QTextDocument Document("one\ntwo");
    Document.setUndoRedoEnabled(false);
    TLinesStep* Step = nullptr;
    (new TLinesStep(Document, 0, 3, [](int) {}))->Append(0, &Step);
    EXPECT_EQ(Step, nullptr);
}

} // namespace
