// A line far longer than the window is wide, held as several blocks.
//
// Qt lays a block out whole on every change to it, so one key in a line of
// two megabytes (a minified page) would cost a second, and the page would
// take seconds to show. Such a line is held in pieces of a few thousand
// characters: each piece after the first is a block of its own that carries
// ContinuationProperty in its block format. The separator before such a
// block is no line break: whatever reads the text for the file, the
// clipboard, a search, the colouring or a line number joins the pieces again,
// and the user sees the line wrap where a piece ends.
#pragma once

#include <QObject>
#include <QString>
#include <QTextBlock>
#include <QTextFormat>
#include <vector>

#include "base/LineBreaks.h"

class QTextCursor;
class QTextDocument;

constexpr int ContinuationProperty = QTextFormat::UserProperty + 3;
// A block whose line ends otherwise than the document's style says so in this
// property of its block format; every piece of a long line carries it. Qt
// gives a block split in two the format of the first half to both, so a new
// line takes the break of its own line.
constexpr int LineBreakProperty = QTextFormat::UserProperty + 1;

// A line longer than this many characters is split into pieces no longer.
constexpr int LongLineLength = 4096;

bool IsContinuation(const QTextBlock& Block);
// False when no block of the document can continue a line: a page that
// never had a long line needs no look at its blocks.
bool MayHaveContinuations(const QTextDocument& Document);
// Whether the document's character at Position is the separator before a
// continuation: one that breaks no line.
bool IsJoiningSeparator(const QTextDocument& Document, int Position);
// The positions of the separators between pieces, in order.
std::vector<int> JoinsOf(const QTextDocument& Document);
// Text, the document's from Start on, without the separators at Joins
// (positions in order, within Text).
QString WithoutJoins(QString Text, int Start, const std::vector<int>& Joins);
// The first and the last block of the line that Block is part of.
QTextBlock FirstBlockOfLine(QTextBlock Block);
QTextBlock LastBlockOfLine(QTextBlock Block);

// Splits each line that has a block in [From, To] and is longer than
// LongLineLength into pieces, as one change of the document: a caller's
// open edit block takes it in.
void SplitLongLines(QTextDocument& Document, int From, int To);
// Joins the pieces of the lines that have a block in [From, To] again.
void JoinLongLines(QTextDocument& Document, int From, int To);
// Text inserted at From, ending at To, ends a line at each of its line
// breaks. Qt gives each block that an insertion adds the format of the block
// it was split from, so a block split from a continuation would continue a
// line too: the blocks that begin in (From, To] are made lines of their own.
void EndInsertedLines(QTextDocument& Document, int From, int To);
// Takes Cursor's selection away. Where it took line breaks with it, the line
// it leaves ends as the last line it reached into did: each break is its
// line's own, and Qt keeps the first line's. It begins as the first did: a
// line, or the piece of one. (A selection that starts where a block starts
// leaves the block with the format of the one it ended in.)
void RemoveSelection(QTextCursor& Cursor);
// Marks each line that ends otherwise than Breaks' common break with its own
// break, on every piece: the line that Enter splits off a piece takes it, as
// it takes that of a line held whole.
void MarkLineBreaks(QTextDocument& Document, const TLineBreaks& Breaks);

// The document's lines, counted through their pieces: kept as the document
// changes, so that a line number costs no walk through the document.
class TLineIndex : public QObject {
    Q_OBJECT

public:
    // The index kept with Document, made the first time it is asked for.
    static TLineIndex& Of(const QTextDocument& Document);

    // The line, counted from 0, that Block is part of.
    int LineOf(const QTextBlock& Block) const;
    // The first block of Line, counted from 0; the last line's beyond it.
    QTextBlock FirstBlockOf(int Line) const;
    int LineCount() const;
    bool HasContinuations() const { return !FContinuations.empty(); }
    // How many separators between pieces stand before Position.
    int JoinsBefore(int Position) const;
    // The positions of the separators between pieces in [Start, End).
    std::vector<int> JoinsWithin(int Start, int End) const;
    // The position of the character that is Index characters into the text
    // without the separators between pieces.
    int PositionOfTextIndex(int Index) const;

private:
    explicit TLineIndex(QTextDocument& Document);
    void Change(int From, int Removed, int Added);

    QTextDocument& FDocument;
    // The positions of the continuation blocks, in order.
    std::vector<int> FContinuations;
};
