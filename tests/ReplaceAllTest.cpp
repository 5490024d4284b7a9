// Replace All in one pass against replacing and colouring match by match,
// as the replace dialog did it: the same text, the same formats and the same
// caret on documents built to meet every rule of the search and of the
// colouring (delimiters next to matches, lines, no-break spaces, whole words,
// case, replacements that are empty, shorter or longer).
#include <QRandomGenerator>
#include <optional>

#include "EditorWindow.h"
#include "editor/LiveColouring.h"
#include "editor/ReplaceAll.h"
#include "editor/TextSearch.h"
#include "LongLinePages.h"
#include "platform/LongLines.h"

namespace {

struct TRequest {
    QString Search, Replacement;
    TSearchTypes Types;
    int From;
};

QTextDocument::FindFlags FlagsOf(TSearchTypes Types)
{
    QTextDocument::FindFlags Flags;
    if (Types & stMatchCase)
        Flags |= QTextDocument::FindCaseSensitively;
    if (Types & stWholeWord)
        Flags |= QTextDocument::FindWholeWords;
    return Flags;
}

// The match-by-match loop: find from behind the last replacement, replace
// the selection, colour at the caret.
int ReplaceOneByOne(TRichEdit& E, TLiveColouring& Colouring, const TRequest& R)
{
    const int RangeLength = E.TextLength() - R.From;
    int Pos = E.FindText(R.Search, R.From, RangeLength, R.Types);
    QTextCursor Step = E.textCursor();
    Step.beginEditBlock();
    while (Pos != -1) {
        E.SetSelStart(Pos);
        E.SetSelLength(R.Search.length());
        E.SetSelText(R.Replacement);
        Colouring.HighlightTag(Colouring.GetTagAtCaret());
        Pos = E.FindText(R.Search, E.SelStart() + E.SelLength(), RangeLength, R.Types);
    }
    Step.endEditBlock();
    return E.SelStart();
}

int ReplaceInOnePass(TRichEdit& E, TLiveColouring& Colouring, const TRequest& R)
{
    QTextCursor Step = E.textCursor();
    Step.beginEditBlock();
    const int Caret = ReplaceAllIn(*E.document(), {R.From, R.Search, R.Replacement, FlagsOf(R.Types), {}, {}},
                                   [&](const TTagEnds& Ends) { return Colouring.LookOf(Ends); })
                          .Caret;
    if (Caret >= 0)
        E.SetSelStart(Caret);
    Step.endEditBlock();
    return E.SelStart();
}

// Every character's look, underline and strike-out included.
QString Looks(const TRichEdit& E)
{
    QStringList Lines;
    for (int I = 0; I < E.TextLength(); ++I) {
        const QTextBlock Block = E.document()->findBlock(I);
        QString Look = "line break";
        for (auto It = Block.begin(); !It.atEnd(); ++It)
            if (It.fragment().contains(I)) {
                const QTextCharFormat F = It.fragment().charFormat();
                Look = FormatAt(E, I) + (F.fontUnderline() ? " underline" : "") +
                       (F.fontStrikeOut() ? " strike" : "");
            }
        Lines << QString("%1 %2: %3").arg(I).arg(E.TextBetween(I, I + 1)).arg(Look);
    }
    return Lines.join('\n');
}

// A document of Length characters from Alphabet, each run of a few
// characters in one of a handful of formats.
void SetRandomDocument(TRichEdit& E, QRandomGenerator& Random, const QString& Alphabet, int Length)
{
    const QSignalBlocker Quiet(E);
    E.document()->setUndoRedoEnabled(false);
    E.clear();
    QTextCursor Cursor(E.document());
    for (int I = 0; I < Length;) {
        QTextCharFormat Format = MarkerFormat();
        switch (Random.bounded(4)) {
        case 1:
            Format.setFontWeight(QFont::Bold);
            Format.setForeground(QColor(0, 0, 128));
            break;
        case 2:
            Format.clearForeground();
            Format.setFontUnderline(true);
            break;
        case 3:
            Format = QTextCharFormat();
            break;
        }
        QString Run;
        for (int K = Random.bounded(1, 6); K > 0 && I < Length; --K, ++I)
            Run += Alphabet[Random.bounded(static_cast<int>(Alphabet.size()))];
        Cursor.insertText(Run, Format);
    }
    E.document()->setUndoRedoEnabled(true);
    E.SetSelStart(0);
}

QString RandomText(QRandomGenerator& Random, const QString& Alphabet, int MinLength, int MaxLength)
{
    QString Text;
    for (int K = Random.bounded(MinLength, MaxLength + 1); K > 0; --K)
        Text += Alphabet[Random.bounded(static_cast<int>(Alphabet.size()))];
    return Text;
}

TEST(ReplaceAll, GivesTheTextFormatsAndCaretOfReplacingMatchByMatch)
{
    TRichEdit E;
    auto* Colouring = new TLiveColouring(E);
    E.show();
    const QString Alphabet = QString("aaoO_b <>&;#!;\n") + QChar(QChar::Nbsp);
    const QString SearchAlphabet = "aoO <>;";
    const QString ReplacementAlphabet = "ao0<>&;#! ";
    QRandomGenerator Random(12);
    for (int Round = 0; Round < 1500; ++Round) {
        const int Length = Random.bounded(1, 40);
        const quint32 Seed = Random.generate();
        QRandomGenerator DocumentRandom(Seed);
        const TRequest R{RandomText(Random, SearchAlphabet, 1, 2), RandomText(Random, ReplacementAlphabet, 0, 3),
                         TSearchTypes::fromInt(Random.bounded(4)), Random.bounded(3) == 0 ? Random.bounded(Length) : 0};
        SCOPED_TRACE(QString("round %1: \"%2\" by \"%3\", types %4, from %5")
                         .arg(Round)
                         .arg(R.Search, R.Replacement)
                         .arg(R.Types.toInt())
                         .arg(R.From)
                         .toStdString());

        SetRandomDocument(E, DocumentRandom, Alphabet, Length);
        const QString Before = E.Text();
        const int ExpectedCaret = ReplaceOneByOne(E, *Colouring, R);
        const QString ExpectedText = E.Text();
        const QString ExpectedLooks = Looks(E);

        DocumentRandom.seed(Seed);
        SetRandomDocument(E, DocumentRandom, Alphabet, Length);
        const int Caret = ReplaceInOnePass(E, *Colouring, R);
        ASSERT_EQ(E.Text(), ExpectedText) << Before.toStdString();
        ASSERT_EQ(Looks(E), ExpectedLooks) << Before.toStdString();
        ASSERT_EQ(Caret, ExpectedCaret) << Before.toStdString();
    }
}

// A pattern's matches are those of QTextDocument::find in the text as it
// was, one after another from behind the last match; each replaced in turn
// and coloured at the caret.
int ReplacePatternOneByOne(TRichEdit& E, TLiveColouring& Colouring, const QRegularExpression& Pattern,
                           const TRequest& R)
{
    const std::unique_ptr<QTextDocument> Original(E.document()->clone());
    const int End = Original->characterCount() - 1;
    QTextCursor Step = E.textCursor();
    Step.beginEditBlock();
    int From = R.From, Shift = 0;
    while (From <= End) {
        const QTextCursor Found = Original->find(Pattern, From, FlagsOf(R.Types));
        if (Found.isNull())
            break;
        if (!Found.hasSelection()) {
            From = Found.position() + 1;
            continue;
        }
        const int Length = Found.selectionEnd() - Found.selectionStart();
        const QString Text = ExpandReplacement(R.Replacement, MatchAt(*Original, Pattern, Found.selectionStart()));
        E.SetSelStart(Found.selectionStart() + Shift);
        E.SetSelLength(Length);
        E.SetSelText(Text);
        Colouring.HighlightTag(Colouring.GetTagAtCaret());
        Shift += static_cast<int>(Text.size()) - Length;
        From = Found.selectionEnd();
    }
    Step.endEditBlock();
    return E.SelStart();
}

TEST(ReplaceAll, OfAPatternGivesWhatReplacingItsMatchesOneByOneGives)
{
    TRichEdit E;
    auto* Colouring = new TLiveColouring(E);
    E.show();
    const QString Alphabet = QString("aaoO_b <>&;#!;\n") + QChar(QChar::Nbsp);
    // Patterns of every width, with groups, anchors, look-ahead, word
    // boundaries, and some that also match no characters.
    const QString Patterns[] = {"a+", "o|<", "[ao]O?", "(a)(o)?", "<[^>]*>", "a*", "\\bo", "a(?=o)", "^a", "o$",
                                ";", "(<)|(&)", "(a|o)\\1", " ", ".$"};
    const QString Replacements[] = {"", "x", "\\1", "<\\0>", "\\2\\1", "&;", "\\\\", "#!"};
    QRandomGenerator Random(13);
    for (int Round = 0; Round < 1500; ++Round) {
        const int Length = Random.bounded(1, 40);
        const quint32 Seed = Random.generate();
        QRandomGenerator DocumentRandom(Seed);
        const TRequest R{Patterns[Random.bounded(static_cast<int>(std::size(Patterns)))],
                         Replacements[Random.bounded(static_cast<int>(std::size(Replacements)))],
                         TSearchTypes::fromInt(Random.bounded(4)), Random.bounded(3) == 0 ? Random.bounded(Length) : 0};
        SCOPED_TRACE(QString("round %1: /%2/ by \"%3\", types %4, from %5")
                         .arg(Round)
                         .arg(R.Search, R.Replacement)
                         .arg(R.Types.toInt())
                         .arg(R.From)
                         .toStdString());
        const QRegularExpression Pattern(R.Search, R.Types & stMatchCase
                                                       ? QRegularExpression::NoPatternOption
                                                       : QRegularExpression::CaseInsensitiveOption);

        SetRandomDocument(E, DocumentRandom, Alphabet, Length);
        const QString Before = E.Text();
        const int ExpectedCaret = ReplacePatternOneByOne(E, *Colouring, Pattern, R);
        const QString ExpectedText = E.Text();
        const QString ExpectedLooks = Looks(E);

        DocumentRandom.seed(Seed);
        SetRandomDocument(E, DocumentRandom, Alphabet, Length);
        QTextCursor Step = E.textCursor();
        Step.beginEditBlock();
        const TReplaced Replaced =
            ReplaceAllIn(*E.document(), {R.From, {}, R.Replacement, FlagsOf(R.Types), {}, Pattern},
                         [&](const TTagEnds& Ends) { return Colouring->LookOf(Ends); });
        if (Replaced.Count > 0)
            E.SetSelStart(Replaced.Caret);
        Step.endEditBlock();
        ASSERT_EQ(E.Text(), ExpectedText) << Before.toStdString();
        ASSERT_EQ(Looks(E), ExpectedLooks) << Before.toStdString();
        ASSERT_EQ(E.SelStart(), ExpectedCaret) << Before.toStdString();
    }
}

} // namespace

namespace {

// Every character's look but those of the separators between pieces, which
// are no characters of the page.
QStringList PageLooks(const TRichEdit& E)
{
    QStringList Looks;
    const QTextDocument& Document = *E.document();
    for (int I = 0; I < Document.characterCount() - 1; ++I)
        if (!IsJoiningSeparator(Document, I))
            Looks << FormatAt(E, I);
    return Looks;
}

// Each block's text, and "+" in front of a piece that continues a line.
QStringList Blocks(const QTextDocument& Document)
{
    QStringList Result;
    for (QTextBlock Block = Document.begin(); Block.isValid(); Block = Block.next())
        Result << (IsContinuation(Block) ? "+" : "") + Block.text();
    return Result;
}

struct TLongLineCase {
    const char* Name;
    QString Search, Replacement;
    TSearchTypes Types;
    bool Pattern;
    // Replaced from this many characters behind the long line's first cut
    // on, or from the start.
    std::optional<int> FromCut;
};

// Replace All as the dialog makes it, from From, in one undo step: the count
// and the caret.
std::pair<int, int> ReplaceAllOnce(TRichEdit& E, TLiveColouring& Colouring, const TLongLineCase& Case, int From)
{
    TReplaceAll Request{From, Case.Search, Case.Replacement, FlagsOf(Case.Types), {}, {}};
    if (Case.Pattern)
        Request.Pattern = QRegularExpression(Case.Search, Case.Types & stMatchCase
                                                               ? QRegularExpression::NoPatternOption
                                                               : QRegularExpression::CaseInsensitiveOption);
    QTextCursor Step = E.textCursor();
    Step.beginEditBlock();
    const TReplaced Replaced =
        ReplaceAllIn(*E.document(), Request, [&](const TTagEnds& Ends) { return Colouring.LookOf(Ends); });
    if (Replaced.Count > 0)
        E.SetSelStart(Replaced.Caret);
    Step.endEditBlock();
    return {Replaced.Count, E.SelStart()};
}

// The position in the page as the file holds it of a position in E's
// document.
int FilePosition(const QTextDocument& Document, int Position)
{
    int Joins = 0;
    for (int I = 0; I < Position; ++I)
        Joins += IsJoiningSeparator(Document, I);
    return Position - Joins;
}

} // namespace

// The page with its long lines in pieces against the same page with each
// line one block: matches that cross the separators between pieces, pieces
// cut between tags and inside a word, replacements that shrink, remove and
// grow a line past the length of a piece.
TEST(ReplaceAll, OfALongLineInPiecesGivesWhatTheLineAsOneBlockGives)
{
    const QString Page = "<p>short &amp; sweet</p>\n" +
                         Repeated("<td class=\"x\">cell</td>", 3 * LongLineLength) + "\n<b>" +
                         Repeated("a", LongLineLength + 900) + "</b>\nend";
    const TLongLineCase Cases[] = {
        {"a text across a cut between tags", "td><td", "TD><TD", stMatchCase, false, {}},
        {"a text across a cut inside a word", "aaa", "b", {}, false, {}},
        {"a text removed", "cell</td>", "", {}, false, {}},
        {"a whole word", "CELL", "cell&amp;", stWholeWord, false, {}},
        {"a pattern across a cut, growing the line", "d><t", "d> <t", {}, true, {}},
        {"a pattern's group that is a whole piece and more", "<b>(a+)<", "<i>\\1<", {}, true, {}},
        {"a short line grown past a piece", "short", Repeated("x ", LongLineLength + 100), {}, false, {}},
        {"from the first cut", "<td", "<TD", stMatchCase, false, 0},
        {"from behind the first cut", "td", "TD", stMatchCase, false, 2},
        {"from before the first cut", "td", "TD", stMatchCase, false, -3},
    };
    TRichEdit Whole, Pieces;
    auto* WholeColouring = new TLiveColouring(Whole);
    auto* PiecesColouring = new TLiveColouring(Pieces);
    const auto SetPieces = [&] {
        SetDocument(Pieces, Page, 0);
        // Cut as the page was loaded: no change for the colouring to follow,
        // nothing to undo.
        const QSignalBlocker Quiet(Pieces);
        Pieces.document()->setUndoRedoEnabled(false);
        SplitLongLines(*Pieces.document(), 0, Pieces.document()->characterCount() - 1);
        Pieces.document()->setUndoRedoEnabled(true);
    };
    SetPieces();
    const int FirstJoin = Pieces.document()->findBlockByNumber(2).position() - 1;
    ASSERT_TRUE(IsJoiningSeparator(*Pieces.document(), FirstJoin));
    const int FirstCut = FilePosition(*Pieces.document(), FirstJoin);
    for (const TLongLineCase& Case : Cases) {
        const int From = Case.FromCut ? FirstCut + *Case.FromCut : 0;
        SetDocument(Whole, Page, 0);
        const auto [Count, Caret] = ReplaceAllOnce(Whole, *WholeColouring, Case, From);
        ASSERT_GT(Count, 0) << Case.Name;
        // A cut is two places in the document, before its separator and
        // behind it: both the same place in the file.
        int Places = 0;
        for (int PiecesFrom = From; FilePosition(*Pieces.document(), PiecesFrom) <= From; ++PiecesFrom) {
            SetPieces();
            if (FilePosition(*Pieces.document(), PiecesFrom) < From)
                continue;
            ++Places;
            SCOPED_TRACE(QString("%1, from %2 in pieces").arg(Case.Name).arg(PiecesFrom).toStdString());
            const QStringList Before = Blocks(*Pieces.document());
            ASSERT_GT(Before.size(), 6);

            EXPECT_EQ(ReplaceAllOnce(Pieces, *PiecesColouring, Case, PiecesFrom).first, Count);
            EXPECT_EQ(FileText(*Pieces.document()), FileText(*Whole.document()));
            EXPECT_EQ(FilePosition(*Pieces.document(), Pieces.SelStart()), FilePosition(*Whole.document(), Caret));
            EXPECT_EQ(PageLooks(Pieces), PageLooks(Whole));
            for (const QString& Block : Blocks(*Pieces.document()))
                EXPECT_LE(Block.size(), LongLineLength + 1);

            Pieces.document()->undo();
            EXPECT_EQ(Blocks(*Pieces.document()), Before) << "one undo gives back the page in its pieces";
        }
        EXPECT_EQ(Places, Case.FromCut == 0 ? 2 : 1) << Case.Name;
    }
}
