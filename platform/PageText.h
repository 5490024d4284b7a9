// The page's text read by lines: the one door through which the editor reads
// what the control holds. A line comes whole, with its own line break, and a
// place in it converts to the control's position and back. How the control
// holds a line (one far longer than the window is wide is held in pieces, see
// LongLines.h) stays behind this door.
//
// Two ways of counting run through the editor, and the reader converts
// between them: the control's positions (what a QTextCursor holds: the caret,
// a selection, a match to select) and the text's indexes (what the page's text
// as one string holds, one "\n" per line break). On a page without long lines
// they are the same numbers.
//
// The lines are counted as the control reports its changes: at the end of an
// edit block. Inside one that has changed the text, only what is read from
// the control alone (CharacterAtPosition, TLineWalk, a line's text) is
// current.
#pragma once

#include <QString>
#include <QTextBlock>
#include <optional>
#include <vector>

#include "base/LineBreaks.h"

class QTextDocument;
class TLineIndex;

// A place in the page as a person counts it, from 0: the line, and the column
// in the line's whole text, in UTF-16 units.
struct TTextPlace {
    int Line = 0;
    int Column = 0;
    bool operator==(const TTextPlace&) const = default;
};

// One line of the page, whole.
class TPageLine {
public:
    // From 0; -1 for no line (before the first, behind the last).
    int Number = -1;
    QString Text;

    bool Valid() const { return Number >= 0; }
    // The control's position of the character at Column, Text.size() for the
    // line's end. A match that ends where a piece ends ends before what
    // separates the pieces: End(Column) is the position behind the character
    // before Column.
    int PositionOf(int Column) const;
    int EndOf(int Column) const { return Column > 0 ? PositionOf(Column - 1) + 1 : PositionOf(0); }
    // The column of the control's position Position, which lies in the line
    // (what separates two pieces counts as the character behind it).
    int ColumnOf(int Position) const;

private:
    friend class TPageText;
    friend class TLineWalk;
    // The line whose first block is First, whole.
    TPageLine(const QTextBlock& First, int Number);
    TPageLine() = default;
    int FPosition = 0;          // of the first character
    std::vector<int> FJoins;    // columns where a piece after the first begins
};

class TPageText {
public:
    // Cheap to make: the document's line index is kept with the document.
    explicit TPageText(const QTextDocument& Document);

    int LineCount() const;
    // Line Number, clamped to the page's lines.
    TPageLine Line(int Number) const;
    // The line that holds the control's position Position.
    TPageLine LineAt(int Position) const;
    TTextPlace PlaceOf(int Position) const;
    int PositionOf(TTextPlace Place) const;
    // How many of the control's positions Line spans, its line break left
    // out; read without copying the line.
    int SpanOf(int Line) const;
    // The column of Position as a person counts it, from 0: a character
    // beyond U+FFFF, two UTF-16 units, counts once.
    int CharacterColumnOf(int Position) const;
    // The break that ends Line when the file ended it otherwise than its
    // style; nothing for a line that ends as the style says, and for the
    // last line, which no break ends.
    std::optional<TLineBreak> OwnBreakOf(int Line) const;

    // A number a colouring keeps with Line, -1 until one is set: it stays
    // with the line as lines before it come and go, and may be stale on a
    // line whose text changed.
    int LineState(int Line) const;
    void SetLineState(int Line, int State) const;

    // The text as one string, each line whole and each line break "\n".
    QString Text() const;
    // The text between the control's positions Start and End, read the same way.
    QString TextBetween(int Start, int End) const;
    // The text with one character per index, each line break as the
    // paragraph separator U+2029, as Qt's own raw text has it.
    QString RawText() const;
    int TextLength() const;
    int TextIndexOf(int Position) const;
    int PositionOfTextIndex(int Index) const;
    // The character at Index of the text, a line break as "\n".
    QChar CharacterAt(int Index) const;
    // The character of the text that the control holds at Position, a line
    // break as "\n"; QChar() where the control holds none. Read from the
    // control alone: right inside an edit block not yet ended, where the
    // conversions above may lag behind the change.
    QChar CharacterAtPosition(int Position) const;
    // The last position at or before Position, and the first in [Position,
    // End), whose character (as CharacterAtPosition reads it) passes Test;
    // -1 for none. Read line by line from the control, so that a scan over
    // a page of megabytes costs what a search does.
    int LastPositionUpTo(int Position, bool (*Test)(QChar)) const;
    int FirstPositionFrom(int Position, int End, bool (*Test)(QChar)) const;

private:
    const QTextDocument& FDocument;
    const TLineIndex& FLines;
};

// The page's lines one after another, forward or backwards, from the line
// that holds a position. A step costs what a step from block to block costs
// on a page of ordinary lines; the line's place in the control is found only
// when it is asked for.
class TLineWalk {
public:
    TLineWalk(const QTextDocument& Document, int Position);

    bool AtLine() const { return FFirst.isValid(); }
    const QString& Text() const { return FLine.Text; }
    // The line with its place in the control (its Number is not counted).
    const TPageLine& Line();
    void Next();
    void Previous();

private:
    void Enter(QTextBlock First);
    void Take(QTextBlock First, QTextBlock After, bool OneBlock);
    bool Continues(const QTextBlock& Block);

    std::vector<signed char> FKnown;  // for each block format: -1 not known yet
    QTextBlock FFirst, FAfter;
    TPageLine FLine;
    bool FPlaced = false;
};

// While it lives, each long line of the page is one block of the control, so
// that the control's positions are the text's indexes: for an edit that works
// on the page as one string (Replace All). The lines are held in pieces
// again when it ends. A page without long lines is left alone.
class TWholeLines {
public:
    explicit TWholeLines(QTextDocument& Document);
    ~TWholeLines();
    TWholeLines(const TWholeLines&) = delete;
    TWholeLines& operator=(const TWholeLines&) = delete;

private:
    QTextDocument& FDocument;
    bool FJoined = false;
};
