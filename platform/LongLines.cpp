#include "platform/LongLines.h"

#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

namespace {

// Where Text, a line longer than the longest piece, is cut into pieces: each
// piece ends after the last '>' in the second half of the longest piece that
// it may be, so that the line wraps between tags; else after the last blank
// there; else at the longest piece, but never between the two halves of a
// character beyond U+FFFF.
std::vector<int> PieceEnds(QStringView Text)
{
    std::vector<int> Ends;
    for (int From = 0; Text.size() - From > LongLineLength;) {
        const int Half = From + LongLineLength / 2;
        const QStringView Window = Text.mid(Half, LongLineLength / 2);
        int End = From + LongLineLength;
        if (const qsizetype Tag = Window.lastIndexOf(u'>'); Tag >= 0)
            End = Half + static_cast<int>(Tag) + 1;
        else if (const qsizetype Blank = Window.lastIndexOf(u' '); Blank >= 0)
            End = Half + static_cast<int>(Blank) + 1;
        else if (Text[End - 1].isHighSurrogate())
            --End;
        Ends.push_back(End);
        From = End;
    }
    return Ends;
}

// Visits the first block of each line that has a block in [From, To]; the
// visit may add blocks to its line.
template <class TVisit>
void ForLinesIn(QTextDocument& Document, int From, int To, TVisit Visit)
{
    const QTextBlock Stop = LastBlockOfLine(Document.findBlock(To)).next();
    for (QTextBlock Block = FirstBlockOfLine(Document.findBlock(From)); Block.isValid() && Block != Stop;) {
        const QTextBlock Next = LastBlockOfLine(Block).next();
        Visit(Block);
        Block = Next;
    }
}

} // namespace

// Whether any of the formats the document holds marks a continuation.
bool MayHaveContinuations(const QTextDocument& Document)
{
    const QList<QTextFormat> Formats = Document.allFormats();
    return std::any_of(Formats.begin(), Formats.end(), [](const QTextFormat& Format) {
        return Format.isBlockFormat() && Format.hasProperty(ContinuationProperty);
    });
}

bool IsContinuation(const QTextBlock& Block)
{
    return Block.isValid() && Block.blockFormat().hasProperty(ContinuationProperty);
}

bool IsJoiningSeparator(const QTextDocument& Document, int Position)
{
    if (Document.characterAt(Position) != QChar::ParagraphSeparator)
        return false;
    const QTextBlock Next = Document.findBlock(Position + 1);
    return Next.position() == Position + 1 && IsContinuation(Next);
}

std::vector<int> JoinsOf(const QTextDocument& Document)
{
    std::vector<int> Joins;
    if (!MayHaveContinuations(Document))
        return Joins;
    for (QTextBlock Block = Document.begin(); Block.isValid(); Block = Block.next())
        if (IsContinuation(Block))
            Joins.push_back(Block.position() - 1);
    return Joins;
}

QString WithoutJoins(QString Text, int Start, const std::vector<int>& Joins)
{
    if (Joins.empty())
        return Text;
    QString Joined;
    Joined.reserve(Text.size() - static_cast<qsizetype>(Joins.size()));
    qsizetype From = 0;
    for (const int Join : Joins) {
        Joined += QStringView(Text).mid(From, Join - Start - From);
        From = Join - Start + 1;
    }
    Joined += QStringView(Text).mid(From);
    return Joined;
}

QTextBlock FirstBlockOfLine(QTextBlock Block)
{
    while (IsContinuation(Block))
        Block = Block.previous();
    return Block;
}

QTextBlock LastBlockOfLine(QTextBlock Block)
{
    while (IsContinuation(Block.next()))
        Block = Block.next();
    return Block;
}

// A piece goes in from the end of its block back, so that the block's text
// is read once and the cuts before stay where they were; in one edit block,
// so that Qt lays the line out once, in pieces.
void SplitLongLines(QTextDocument& Document, int From, int To)
{
    QTextCursor Cursor(&Document);
    Cursor.beginEditBlock();
    ForLinesIn(Document, From, To, [&](QTextBlock Block) {
        for (;;) {
            const QTextBlock Next = Block.next();  // the next piece, before cuts add any
            if (Block.length() - 1 > LongLineLength) {
                QTextBlockFormat Piece = Block.blockFormat();
                Piece.setProperty(ContinuationProperty, true);
                const std::vector<int> Ends = PieceEnds(Block.text());
                for (auto End = Ends.rbegin(); End != Ends.rend(); ++End) {
                    Cursor.setPosition(Block.position() + *End);
                    Cursor.insertBlock(Piece, Cursor.charFormat());
                }
            }
            if (!IsContinuation(Next))
                break;
            Block = Next;
        }
    });
    Cursor.endEditBlock();
}

void JoinLongLines(QTextDocument& Document, int From, int To)
{
    std::vector<int> Separators;
    ForLinesIn(Document, From, To, [&](const QTextBlock& First) {
        for (QTextBlock Piece = First.next(); IsContinuation(Piece); Piece = Piece.next())
            Separators.push_back(Piece.position() - 1);
    });
    QTextCursor Cursor(&Document);
    Cursor.beginEditBlock();
    // From the end, so that the positions before stay where they were. The
    // piece that ends the line holds the format of its end (its own line
    // break), so the joined block takes it, continuing a line or not as the
    // block it joins.
    for (auto It = Separators.rbegin(); It != Separators.rend(); ++It) {
        Cursor.setPosition(*It + 1);
        QTextBlockFormat Joined = Cursor.block().blockFormat();
        Cursor.setPosition(*It);
        if (!IsContinuation(Cursor.block()))
            Joined.clearProperty(ContinuationProperty);
        Cursor.deleteChar();
        Cursor.setBlockFormat(Joined);
    }
    Cursor.endEditBlock();
}

void EndInsertedLines(QTextDocument& Document, int From, int To)
{
    if (To <= From || !MayHaveContinuations(Document))
        return;
    for (QTextBlock Block = Document.findBlock(From).next(); Block.isValid() && Block.position() <= To;
         Block = Block.next()) {
        if (!IsContinuation(Block))
            continue;
        QTextBlockFormat Own = Block.blockFormat();
        Own.clearProperty(ContinuationProperty);
        QTextCursor(Block).setBlockFormat(Own);
    }
}

// Whatever answers a change of the document may ask for its lines, so the
// index is made before the first answer is connected: the edit control makes
// it as it is made.
TLineIndex& TLineIndex::Of(const QTextDocument& Document)
{
    if (auto* Index = Document.findChild<TLineIndex*>(QString(), Qt::FindDirectChildrenOnly))
        return *Index;
    return *new TLineIndex(const_cast<QTextDocument&>(Document));
}

TLineIndex::TLineIndex(QTextDocument& Document) : QObject(&Document), FDocument(Document)
{
    if (MayHaveContinuations(Document))
        for (QTextBlock Block = Document.begin(); Block.isValid(); Block = Block.next())
            if (IsContinuation(Block))
                FContinuations.push_back(Block.position());
    connect(&Document, &QTextDocument::contentsChange, this, &TLineIndex::Change);
}

// The blocks that begin within the change are looked at again; those behind
// it move with it.
void TLineIndex::Change(int From, int Removed, int Added)
{
    const auto First = std::lower_bound(FContinuations.begin(), FContinuations.end(), From);
    const auto Behind = std::upper_bound(First, FContinuations.end(), From + Removed);
    for (auto It = Behind; It != FContinuations.end(); ++It)
        *It += Added - Removed;
    std::vector<int> Within;
    if (MayHaveContinuations(FDocument)) {
        QTextBlock Block = FDocument.findBlock(From);
        if (Block.position() < From)
            Block = Block.next();
        for (; Block.isValid() && Block.position() <= From + Added; Block = Block.next())
            if (IsContinuation(Block))
                Within.push_back(Block.position());
    }
    const auto At = FContinuations.erase(First, Behind);
    FContinuations.insert(At, Within.begin(), Within.end());
}

// The separator before a continuation at C stands at C - 1.
int TLineIndex::JoinsBefore(int Position) const
{
    return static_cast<int>(std::upper_bound(FContinuations.begin(), FContinuations.end(), Position) -
                            FContinuations.begin());
}

std::vector<int> TLineIndex::JoinsWithin(int Start, int End) const
{
    std::vector<int> Joins;
    for (auto It = std::upper_bound(FContinuations.begin(), FContinuations.end(), Start);
         It != FContinuations.end() && *It - 1 < End; ++It)
        Joins.push_back(*It - 1);
    return Joins;
}

// The K-th separator stands at FContinuations[K] - 1 and K characters of the
// text come before it, so Index lies behind the first K separators for the
// greatest K with FContinuations[K] - 1 - K <= Index.
int TLineIndex::PositionOfTextIndex(int Index) const
{
    int Before = 0;
    for (int Low = 0, High = static_cast<int>(FContinuations.size()); Low < High;) {
        const int Middle = (Low + High) / 2;
        if (FContinuations[static_cast<size_t>(Middle)] - 1 - Middle <= Index)
            Before = Low = Middle + 1;
        else
            High = Middle;
    }
    return Index + Before;
}

int TLineIndex::LineOf(const QTextBlock& Block) const
{
    return Block.blockNumber() - JoinsBefore(Block.position());
}

void RemoveSelection(QTextCursor& Cursor)
{
    if (!Cursor.hasSelection())
        return;
    QTextDocument& Document = *Cursor.document();
    const QTextBlock First = Document.findBlock(Cursor.selectionStart());
    const QTextBlock Last = Document.findBlock(Cursor.selectionEnd());
    if (First == Last) {
        Cursor.removeSelectedText();
        return;
    }
    const QVariant LastBreak = Last.blockFormat().property(LineBreakProperty);
    const bool Continues = IsContinuation(First);
    Cursor.beginEditBlock();
    Cursor.removeSelectedText();
    QTextBlockFormat Joined = Cursor.blockFormat();
    if (LastBreak.isValid())
        Joined.setProperty(LineBreakProperty, LastBreak);
    else
        Joined.clearProperty(LineBreakProperty);
    if (Continues)
        Joined.setProperty(ContinuationProperty, true);
    else
        Joined.clearProperty(ContinuationProperty);
    if (Joined != Cursor.blockFormat())
        Cursor.setBlockFormat(Joined);
    Cursor.endEditBlock();
}

void MarkLineBreaks(QTextDocument& Document, const TLineBreaks& Breaks)
{
    const TLineIndex& Lines = TLineIndex::Of(Document);
    QTextBlockFormat Own;
    for (const auto& [Line, Break] : Breaks.Others) {
        if (static_cast<int>(Line) >= Lines.LineCount())
            break;
        Own.setProperty(LineBreakProperty, static_cast<int>(Break));
        const QTextBlock First = Lines.FirstBlockOf(static_cast<int>(Line));
        const QTextBlock End = LastBlockOfLine(First).next();
        for (QTextBlock Piece = First; Piece != End; Piece = Piece.next())
            QTextCursor(Piece).mergeBlockFormat(Own);
    }
}

// The first block of Line is the first block B with B - (continuations up
// to B) == Line; no block before it has more continuations up to it, so
// stepping to Line + that count, from Line on, reaches it.
QTextBlock TLineIndex::FirstBlockOf(int Line) const
{
    const int Last = LineCount() - 1;
    Line = std::clamp(Line, 0, std::max(Last, 0));
    for (int Number = Line;;) {
        const QTextBlock Block = FDocument.findBlockByNumber(Number);
        const int Next = Line + JoinsBefore(Block.position());
        if (Next == Number)
            return Block;
        Number = Next;
    }
}

int TLineIndex::LineCount() const
{
    return FDocument.blockCount() - static_cast<int>(FContinuations.size());
}
