// Find Next in a document: the matches QTextDocument::find finds block by
// block on ordinary lines, and on a long line held in pieces the matches of
// the same line held as one block, across the separators between pieces.
#include <QRandomGenerator>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>
#include <vector>

#include "editor/TextSearch.h"
#include "platform/LongLines.h"

namespace {

// These are nine option sets, the first one empty. frRegularExpression is not among them, because
// each round sets it separately.
const TFindOptions AllOptions[] = {{},
                                   frMatchCase,
                                   frWholeWord,
                                   frBackwards,
                                   frWrapAround,
                                   frMatchCase | frWholeWord,
                                   frBackwards | frWholeWord,
                                   frBackwards | frWrapAround,
                                   frWholeWord | frWrapAround | frMatchCase | frBackwards};

// Patterns of every width, anchored, with groups and word boundaries, some
// also matching no characters.
const QString Patterns[] = {"a+", "b.a", "\\bab", "a$", "^b", "(a)(b)?", "a*", "[.]a", "b\\b", "ab|ba"};

// The result has Length characters, each drawn from Alphabet; a Length of 0 gives an empty string.
QString RandomText(QRandomGenerator& Random, const QString& Alphabet, int Length)
{
    QString Text;
    for (int K = 0; K < Length; ++K)
        Text += Alphabet[Random.bounded(static_cast<int>(Alphabet.size()))];
    return Text;
}

// The search as QTextDocument::find makes it, block by block, a pattern's
// match of no characters passed over.
TMatch FindToEndInBlocks(const QTextDocument& Document, const TSearchRequest& Request, int From)
{
    const QTextDocument::FindFlags Flags = FindFlagsOf(Request.Options);
    // For plain text a single Document.find call is the reference.
    if (!Request.Options.testFlag(frRegularExpression)) {
        const QTextCursor Found = Document.find(Request.Text, From, Flags);
        return Found.isNull() ? TMatch{} : TMatch{Found.selectionStart(), Found.selectionEnd()};
    }
    const QRegularExpression Pattern = PatternOf(Request);
    const bool Backwards = Request.Options.testFlag(frBackwards);
    // A regular-expression find can return a cursor with no selection when the pattern matches no
    // characters. That result is skipped by moving From one position in the search direction and
    // searching again.
    for (QTextCursor Found = Document.find(Pattern, From, Flags); !Found.isNull();
         Found = Document.find(Pattern, From, Flags)) {
        if (Found.hasSelection())
            return {Found.selectionStart(), Found.selectionEnd()};
        From = Backwards ? Found.position() : Found.position() + 1;
        // The search stops once From leaves 0 to characterCount() - 1, since characterCount()
        // counts the final paragraph separator.
        if (From < 0 || From > Document.characterCount() - 1)
            break;
    }
    return {};
}

// Wrap-around is emulated: if nothing is found and frWrapAround is set, the whole document is
// searched again from its start (or, backwards, from its end), and the match is flagged Wrapped.
TMatch FindInBlocks(const QTextDocument& Document, const TSearchRequest& Request, int From)
{
    TMatch Match = FindToEndInBlocks(Document, Request, From);
    if (Match.Found() || !Request.Options.testFlag(frWrapAround))
        return Match;
    const int OtherEnd = Request.Options.testFlag(frBackwards) ? Document.characterCount() - 1 : 0;
    Match = FindToEndInBlocks(Document, Request, OtherEnd);
    Match.Wrapped = Match.Found();
    return Match;
}

std::string Shown(const TMatch& Match)
{
    // Found, range and wrap are put into one string such as "[3, 7) wrapped" or "none", so a
    // single ASSERT_EQ compares all three and prints them readably.
    return Match.Found() ? QString("[%1, %2)%3").arg(Match.Start).arg(Match.End).arg(Match.Wrapped ? " wrapped" : "").toStdString()
                         : "none";
}

// The same page twice: as lines of one block each, and with its long lines
// in pieces; positions of the one map to those of the other.
struct TTwoPages {
    // Whole gets the text as typed, with one block per line; Pieces gets the same text after
    // SplitLongLines has cut its long lines.
    QTextDocument Whole, Pieces;
    // The positions in Pieces of the separators before continuations.
    std::vector<int> Joins;

    explicit TTwoPages(const QString& Text)
    {
        QTextCursor(&Whole).insertText(Text);
        QTextCursor(&Pieces).insertText(Text);
        SplitLongLines(Pieces, 0, Pieces.characterCount() - 1);
        // Blocks are walked in order, so Joins ends up ascending, which WholePosition's
        // lower_bound needs.
        for (QTextBlock Block = Pieces.begin(); Block.isValid(); Block = Block.next())
            if (IsContinuation(Block))
                Joins.push_back(Block.position() - 1);
    }

    // A position in Pieces as one in Whole: the separator before a piece
    // and the piece's start are the same place in the line.
    int WholePosition(int Position) const
    {
        // The count of joins strictly before Position is subtracted. With Joins {100}: 99 gives
        // 99, the separator at 100 gives 100, and the piece start at 101 also gives 100.
        return Position - static_cast<int>(std::lower_bound(Joins.begin(), Joins.end(), Position) - Joins.begin());
    }
    TMatch InWhole(TMatch Match) const
    {
        // Both ends are mapped, and Wrapped is kept.
        if (Match.Found())
            Match = {WholePosition(Match.Start), WholePosition(Match.End), Match.Wrapped};
        return Match;
    }
    // The positions in Pieces of a position in Whole: two where a piece
    // begins.
    std::vector<int> PiecesPositions(int Position) const
    {
        std::vector<int> Positions;
        // A Pieces position is at most Joins.size() past its Whole position, so only that range is
        // tried. With Joins {100}, Whole 100 yields Pieces 100 and 101. Positions past the end of
        // Pieces are dropped.
        for (int P = Position; P <= Position + static_cast<int>(Joins.size()); ++P)
            if (WholePosition(P) == Position && P < Pieces.characterCount())
                Positions.push_back(P);
        return Positions;
    }
    bool Spans(const TMatch& Match) const
    {
        // A match spans a join when the separator lies inside it.
        return std::any_of(Joins.begin(), Joins.end(), [&](int J) { return Match.Start <= J && J < Match.End; });
    }
};

} // namespace

TEST(TextSearch, FindsOnOrdinaryLinesWhatQtsFindFindsBlockByBlock)
{
    // Ordinary lines: the texts have 0 to 29 characters, including newlines and a no-break space,
    // far too short to be cut. FindMatch must therefore agree exactly with the block-by-block
    // reference.
    const QString Alphabet = QString("aAbB. _\n9") + QChar(QChar::Nbsp);
    // A fixed seed makes each of the 3000 rounds repeatable.
    QRandomGenerator Random(21);
    for (int Round = 0; Round < 3000; ++Round) {
        const QString Text = RandomText(Random, Alphabet, Random.bounded(0, 30));
        QTextDocument Document;
        QTextCursor(&Document).insertText(Text);
        const bool Pattern = Random.bounded(2) == 1;
        TSearchRequest Request{Pattern ? Patterns[Random.bounded(static_cast<int>(std::size(Patterns)))]
                                       : RandomText(Random, "aAb. ", Random.bounded(0, 3)),
                               AllOptions[Random.bounded(static_cast<int>(std::size(AllOptions)))]};
        Request.Options.setFlag(frRegularExpression, Pattern);
        // From runs over 0 to characterCount() - 1, the last position being the end of the text.
        const int From = Random.bounded(Document.characterCount());
        SCOPED_TRACE(QString("\"%1\" for \"%2\", options %3, from %4")
                         .arg(Text, Request.Text)
                         .arg(static_cast<unsigned>(Request.Options))
                         .arg(From)
                         .toStdString());
        ASSERT_EQ(Shown(FindMatch(Document, Request, From)), Shown(FindInBlocks(Document, Request, From)));
    }
}

// Cut where the line holds no tag and no blank: every LongLineLength
// characters.
TEST(TextSearch, FindsAcrossThePiecesOfALongLineWhatTheLineAsOneBlockHolds)
{
    // The alphabet has no blank and no '<', so long lines are cut by length alone.
    const QString Alphabet = QString("aAbB.-") + QChar(QChar::Nbsp);
    QRandomGenerator Random(22);
    int Spanning = 0;
    for (int Page = 0; Page < 6; ++Page) {
        const QString Text = RandomText(Random, Alphabet, 20) + "\n" +
                             RandomText(Random, Alphabet, 2 * LongLineLength + Random.bounded(200)) + "\n" +
                             RandomText(Random, Alphabet, 10) + "\n" +
                             RandomText(Random, Alphabet, LongLineLength + Random.bounded(1, 200));
        const TTwoPages Two(Text);
        // Only the second and fourth lines exceed LongLineLength. The assert pins the number of
        // joins that the rounds pick from.
        ASSERT_EQ(Two.Joins.size(), 3u);
        for (int Round = 0; Round < 300; ++Round) {
            // Near a separator, where the pieces meet, most of the time; a
            // text looked for is often the one that the pieces cut.
            const int Join = Two.WholePosition(Two.Joins[Random.bounded(static_cast<int>(Two.Joins.size()))]);
            // One round in four starts anywhere; the others start from 5 before to 2 after the
            // join, clamped at 0.
            const int From = Random.bounded(4) == 0 ? Random.bounded(Two.Whole.characterCount())
                                                    : std::max(Join + Random.bounded(-5, 3), 0);
            const int Length = Random.bounded(1, 5);
            // Cut starts 1 to Length characters before the join. With Length 3 and offset 1 it
            // takes Join-1 to Join+1 and straddles the cut; with offset 3 it ends just before the
            // piece start.
            const QString Cut = Text.mid(Join - Random.bounded(1, Length + 1), Length);
            const bool Pattern = Random.bounded(3) == 0;
            TSearchRequest Request{Pattern ? Patterns[Random.bounded(static_cast<int>(std::size(Patterns)))]
                                   : Random.bounded(2) ? Cut
                                                       : RandomText(Random, "aAb.-", Length),
                                   AllOptions[Random.bounded(static_cast<int>(std::size(AllOptions)))]};
            Request.Options.setFlag(frRegularExpression, Pattern);
            // Whole, with its lines unsplit, gives the expected match.
            const TMatch Expected = FindMatch(Two.Whole, Request, From);
            // Each Pieces position that maps back to From is tried: both the separator and the
            // piece start.
            for (const int PiecesFrom : Two.PiecesPositions(From)) {
                SCOPED_TRACE(QString("page %1: \"%2\", options %3, from %4 (%5 in pieces)")
                                 .arg(Page)
                                 .arg(Request.Text)
                                 .arg(static_cast<unsigned>(Request.Options))
                                 .arg(From)
                                 .arg(PiecesFrom)
                                 .toStdString());
                const TMatch Found = FindMatch(Two.Pieces, Request, PiecesFrom);
                ASSERT_EQ(Shown(Two.InWhole(Found)), Shown(Expected));
                // A match that ends where a piece ends leaves the separator out.
                if (Found.Found()) {
                    ASSERT_FALSE(IsJoiningSeparator(Two.Pieces, Found.End - 1));
                }
                Spanning += Two.Spans(Found);
                if (Pattern && Found.Found()) {
                    // The text the pattern captures at the match start must be the same in both
                    // documents, so the separator is not part of it.
                    const QRegularExpression Expression = PatternOf(Request);
                    ASSERT_EQ(MatchAt(Two.Pieces, Expression, Found.Start).captured(),
                              MatchAt(Two.Whole, Expression, Expected.Start).captured());
                }
            }
        }
    }
    EXPECT_GT(Spanning, 30) << "too few matches across a separator to show anything";
}

TEST(TextSearch, AWordCutByAPieceIsFoundWholeEitherWay)
{
    // Cut at LongLineLength, "wo" | "rd", with "word" nowhere else.
    const QString Line = QString(LongLineLength - 2, u'.') + "word" + QString(LongLineLength, u'-') + "words.";
    // In Line, "word" starts at LongLineLength - 2, so the cut at LongLineLength leaves "wo" and
    // "rd" in separate pieces. The second cut falls among the dashes.
    const TTwoPages Two("start\n" + Line);
    ASSERT_EQ(Two.Joins.size(), 2u);
    // "start\n" adds 6 to the position "word" has in Line.
    const int Word = 6 + LongLineLength - 2;  // in Whole
    // End is the last position in Pieces.
    const int End = Two.Pieces.characterCount() - 1;
    struct TCase {
        const char* Name;
        QString Text;
        TFindOptions Options;
        int From;  // in Pieces
        int Start, Length;  // in Whole; -1 for none
        bool Wrapped;
    } const Cases[] = {
        {"forward", "word", {}, 0, Word, 4, false},
        {"forward from the separator", "rd", {}, Two.Joins[0], Word + 2, 2, false},
        {"backwards", "word", frBackwards | frWholeWord, Two.Joins[1], Word, 4, false},
        {"backwards from its middle, at the separator", "word", frBackwards, Two.Joins[0], Word, 4, false},
        {"backwards from its middle, behind the separator", "word", frBackwards, Two.Joins[0] + 1, Word, 4, false},
        {"a whole word", "word", frWholeWord, Word - 3, Word, 4, false},
        {"not a word beside letters in the next piece", "wor", frWholeWord, 0, -1, 0, false},
        {"a pattern", "w\\w+d", frRegularExpression, 0, Word, 4, false},
        {"an anchored pattern", "^\\.*w", frRegularExpression, 0, 6, LongLineLength - 1, false},
        {"no line start where a piece starts", "^-", frRegularExpression, 0, -1, 0, false},
        {"a pattern backwards", "o.d-", frRegularExpression | frBackwards, End, Word + 1, 4, false},
        {"going round", "word", frWholeWord | frWrapAround, Two.Joins[1], Word, 4, true},
        {"going round backwards", "words", frBackwards | frWrapAround, Two.Joins[0] + 1, Word + 4 + LongLineLength, 5,
         true},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const bool Pattern = Case.Options.testFlag(frRegularExpression);
        const TMatch Found = FindMatch(Two.Pieces, {Case.Text, Case.Options}, Case.From);
        if (Case.Start < 0) {
            EXPECT_FALSE(Found.Found()) << Shown(Found);
            continue;
        }
        ASSERT_TRUE(Found.Found());
        EXPECT_EQ(Two.WholePosition(Found.Start), Case.Start);
        EXPECT_EQ(Two.WholePosition(Found.End), Case.Start + Case.Length);
        EXPECT_EQ(Found.Wrapped, Case.Wrapped);
        // QTextCursor needs a non-const document; this cursor only reads through positions.
        QTextCursor Selected(const_cast<QTextDocument*>(&Two.Pieces));
        Selected.setPosition(Found.Start);
        Selected.setPosition(Found.End, QTextCursor::KeepAnchor);
        // The selection in Pieces holds a paragraph separator where it crosses a join; with that
        // removed, it must equal the same range of Whole.
        EXPECT_EQ(Selected.selectedText().remove(QChar::ParagraphSeparator),
                  Two.Whole.toPlainText().mid(Case.Start, Case.Length));
        if (Pattern) {
            // The pattern's match length at the start in Pieces must equal the length in Whole, so
            // the separator is not counted in it.
            EXPECT_EQ(MatchAt(Two.Pieces, PatternOf({Case.Text, Case.Options}), Found.Start).capturedLength(),
                      Case.Length);
        }
    }
}
