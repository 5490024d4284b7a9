#include "platform/PageText.h"

#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

#include "platform/LongLines.h"

TPageLine::TPageLine(const QTextBlock& First, int Number) : Number(Number), Text(First.text()), FPosition(First.position())
{
    for (QTextBlock Piece = First.next(); IsContinuation(Piece); Piece = Piece.next()) {
        FJoins.push_back(static_cast<int>(Text.size()));
        Text += Piece.text();
    }
}

int TPageLine::PositionOf(int Column) const
{
    const auto Before = std::upper_bound(FJoins.begin(), FJoins.end(), Column) - FJoins.begin();
    return FPosition + Column + static_cast<int>(Before);
}

int TPageLine::ColumnOf(int Position) const
{
    // The separator before the piece at FJoins[K] stands at
    // FPosition + FJoins[K] + K.
    int Column = Position - FPosition;
    for (size_t K = 0; K < FJoins.size() && FPosition + FJoins[K] + static_cast<int>(K) < Position; ++K)
        --Column;
    return Column;
}

namespace {

// The document's raw text holds a separator where a line breaks.
QString WithLineFeeds(QString Raw)
{
    for (QChar& C : Raw)
        if (C == QChar::ParagraphSeparator || C == QChar::LineSeparator)
            C = u'\n';
    return Raw;
}

int CharactersIn(QStringView Text)
{
    int Count = 0;
    for (qsizetype I = 0; I < Text.size(); ++I, ++Count)
        if (Text[I].isHighSurrogate() && I + 1 < Text.size() && Text[I + 1].isLowSurrogate())
            ++I;
    return Count;
}

} // namespace

TPageText::TPageText(const QTextDocument& Document) : FDocument(Document), FLines(TLineIndex::Of(Document)) {}

int TPageText::LineCount() const
{
    return FLines.LineCount();
}

TPageLine TPageText::Line(int Number) const
{
    const QTextBlock First = FLines.FirstBlockOf(Number);
    return TPageLine(First, FLines.LineOf(First));
}

TPageLine TPageText::LineAt(int Position) const
{
    const QTextBlock First = FirstBlockOfLine(FDocument.findBlock(Position));
    return TPageLine(First, FLines.LineOf(First));
}

// The column counts the characters of the pieces before the position's own.
TTextPlace TPageText::PlaceOf(int Position) const
{
    QTextBlock Piece = FDocument.findBlock(Position);
    int Column = Position - Piece.position();
    while (IsContinuation(Piece)) {
        Piece = Piece.previous();
        Column += Piece.length() - 1;
    }
    return {FLines.LineOf(Piece), Column};
}

// Read piece by piece, so that a caret move in a long line copies none of it.
// A piece never ends between the two halves of a character.
int TPageText::CharacterColumnOf(int Position) const
{
    QTextBlock Piece = FDocument.findBlock(Position);
    int Column = CharactersIn(QStringView(Piece.text()).left(Position - Piece.position()));
    while (IsContinuation(Piece)) {
        Piece = Piece.previous();
        Column += CharactersIn(Piece.text());
    }
    return Column;
}

int TPageText::PositionOf(TTextPlace Place) const
{
    const TPageLine Line = this->Line(Place.Line);
    return Line.PositionOf(std::clamp(Place.Column, 0, static_cast<int>(Line.Text.size())));
}

int TPageText::SpanOf(int Line) const
{
    const QTextBlock First = FLines.FirstBlockOf(std::clamp(Line, 0, LineCount() - 1));
    const QTextBlock Last = LastBlockOfLine(First);
    return Last.position() + Last.length() - 1 - First.position();
}

std::optional<TLineBreak> TPageText::OwnBreakOf(int Line) const
{
    if (Line < 0 || Line >= LineCount() - 1)
        return std::nullopt;
    const QVariant Own = LastBlockOfLine(FLines.FirstBlockOf(Line)).blockFormat().property(LineBreakProperty);
    if (!Own.isValid())
        return std::nullopt;
    return static_cast<TLineBreak>(Own.toInt());
}

// Kept with the line's last piece, whose end is the line's end.
int TPageText::LineState(int Line) const
{
    return LastBlockOfLine(FLines.FirstBlockOf(Line)).userState();
}

void TPageText::SetLineState(int Line, int State) const
{
    LastBlockOfLine(FLines.FirstBlockOf(Line)).setUserState(State);
}

QString TPageText::Text() const
{
    return TextBetween(0, FDocument.characterCount() - 1);
}

QString TPageText::TextBetween(int Start, int End) const
{
    QTextCursor Range(const_cast<QTextDocument*>(&FDocument));
    Range.setPosition(Start);
    Range.setPosition(End, QTextCursor::KeepAnchor);
    return WithLineFeeds(WithoutJoins(Range.selectedText(), Start, FLines.JoinsWithin(Start, End)));
}

QString TPageText::RawText() const
{
    QString Raw = FDocument.toRawText();
    Raw.truncate(FDocument.characterCount() - 1);
    return WithoutJoins(std::move(Raw), 0, FLines.JoinsWithin(-1, static_cast<int>(Raw.size())));
}

int TPageText::TextLength() const
{
    return TextIndexOf(FDocument.characterCount() - 1);
}

int TPageText::TextIndexOf(int Position) const
{
    return Position - FLines.JoinsBefore(Position);
}

int TPageText::PositionOfTextIndex(int Index) const
{
    return FLines.PositionOfTextIndex(Index);
}

QChar TPageText::CharacterAt(int Index) const
{
    const QChar C = FDocument.characterAt(PositionOfTextIndex(Index));
    return C == QChar::ParagraphSeparator ? QChar(u'\n') : C;
}

QChar TPageText::CharacterAtPosition(int Position) const
{
    if (IsJoiningSeparator(FDocument, Position))
        return {};
    const QChar C = FDocument.characterAt(Position);
    return C == QChar::ParagraphSeparator ? QChar(u'\n') : C;
}

// A block's characters, then what ends it: a line break, which reads as "\n",
// or the separator before a piece, which reads as nothing.
int TPageText::LastPositionUpTo(int Position, bool (*Test)(QChar)) const
{
    if (Position < 0)
        return -1;
    for (QTextBlock Block = FDocument.findBlock(Position); Block.isValid(); Block = Block.previous()) {
        const int End = Block.position() + Block.length() - 1;  // the block's separator
        if (Position >= End && Block.next().isValid() && !IsContinuation(Block.next()) && Test(u'\n'))
            return End;
        const QString Text = Block.text();
        for (int I = std::min(Position, End - 1) - Block.position(); I >= 0; --I)
            if (Test(Text[I]))
                return Block.position() + I;
        Position = Block.position() - 1;
    }
    return -1;
}

int TPageText::FirstPositionFrom(int Position, int End, bool (*Test)(QChar)) const
{
    for (QTextBlock Block = FDocument.findBlock(Position); Block.isValid() && Block.position() < End;
         Block = Block.next()) {
        const QString Text = Block.text();
        const int From = std::max(Position - Block.position(), 0);
        const int To = std::min(static_cast<int>(Text.size()), End - Block.position());
        for (int I = From; I < To; ++I)
            if (Test(Text[I]))
                return Block.position() + I;
        const int Separator = Block.position() + static_cast<int>(Text.size());
        if (Separator >= Position && Separator < End && Block.next().isValid() && !IsContinuation(Block.next()) &&
            Test(u'\n'))
            return Separator;
    }
    return -1;
}

TLineWalk::TLineWalk(const QTextDocument& Document, int Position) : FKnown(Document.allFormats().size(), -1)
{
    QTextBlock Block = Document.findBlock(Position);
    while (Continues(Block))
        Block = Block.previous();
    Enter(Block);
}

const TPageLine& TLineWalk::Line()
{
    if (!FPlaced) {
        FLine.FPosition = FFirst.position();
        FPlaced = true;
    }
    return FLine;
}

void TLineWalk::Next()
{
    Enter(FAfter);
}

void TLineWalk::Previous()
{
    const QTextBlock Last = FFirst.previous();
    QTextBlock First = Last;
    while (Continues(First))
        First = First.previous();
    Take(First, FFirst, First == Last);
}

void TLineWalk::Enter(QTextBlock First)
{
    QTextBlock After = First.next();
    const bool OneBlock = !Continues(After);
    while (Continues(After))
        After = After.next();
    Take(First, After, OneBlock);
}

// A line of one block is taken without a look at what follows it, and its
// place only when asked: a search through a page of ordinary lines then costs
// what Qt's own block by block search costs.
void TLineWalk::Take(QTextBlock First, QTextBlock After, bool OneBlock)
{
    FFirst = First;
    FAfter = After;
    FPlaced = false;
    if (!First.isValid())
        return;
    if (OneBlock) {
        FLine.Text = First.text();
        FLine.FJoins.clear();
    } else {
        FLine = TPageLine(First, -1);
    }
}

// Whether a block continues a line is a question of its block format, so it
// is answered once for each format the blocks use.
bool TLineWalk::Continues(const QTextBlock& Block)
{
    if (!Block.isValid())
        return false;
    const auto Index = static_cast<size_t>(Block.blockFormatIndex());
    if (Index >= FKnown.size())
        return IsContinuation(Block);
    if (FKnown[Index] < 0)
        FKnown[Index] = IsContinuation(Block);
    return FKnown[Index] == 1;
}

TWholeLines::TWholeLines(QTextDocument& Document) : FDocument(Document)
{
    if (TLineIndex::Of(Document).HasContinuations()) {
        JoinLongLines(Document, 0, Document.characterCount() - 1);
        FJoined = true;
    }
}

TWholeLines::~TWholeLines()
{
    if (FJoined)
        SplitLongLines(FDocument, 0, FDocument.characterCount() - 1);
}
