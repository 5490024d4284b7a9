// Replace All in one pass against replacing and colouring match by match,
// as the replace dialog did it: the same text, the same formats and the same
// caret on documents built to meet every rule of the search and of the
// colouring (delimiters next to matches, lines, no-break spaces, whole words,
// case, replacements that are empty, shorter or longer).
#include <QRandomGenerator>

#include "EditorWindow.h"
#include "editor/LiveColouring.h"
#include "editor/ReplaceAll.h"
#include "editor/TextSearch.h"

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
