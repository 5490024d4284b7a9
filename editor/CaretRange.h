// The range that the live colouring formats after a change: the tag or
// entity around the caret when the scans meet its delimiters, else the word
// that ends at the caret. One rule for the colouring of a keystroke
// (TLiveColouring) and for the colourings that Replace All folds into one
// pass (ReplaceAllIn), which ask its questions of their texts each in its own
// way: a keystroke by scanning the document, Replace All from what it tracks
// while it builds the new text.
#pragma once

#include <QChar>
#include <algorithm>

inline bool IsTagOpening(QChar C)
{
    return C == u'<' || C == u'&';
}

inline bool IsTagClosing(QChar C)
{
    return C == u'>' || C == u';';
}

inline bool IsTagDelimiter(QChar C)
{
    return IsTagOpening(C) || IsTagClosing(C);
}

inline bool IsWordChar(QChar C)
{
    const char16_t U = C.unicode();
    return (U >= u'0' && U <= u'9') || (U >= u'A' && U <= u'Z') || (U >= u'a' && U <= u'z') || U == u'_';
}

inline bool IsNonWordChar(QChar C)
{
    return !IsWordChar(C);
}

// A line break reads as "\n" to the colouring.
inline QChar ShownChar(QChar C)
{
    return C == QChar::ParagraphSeparator ? QChar(u'\n') : C;
}

// What the live colouring reads of a range's text to choose its look: the
// first two characters and the last (Second is U+0000 in a text of one).
struct TTagEnds {
    QChar First, Second, Last;
};

// Positions counted from 0: [Start, End). Either end may lie outside the
// text.
struct TCaretRange {
    int Start = -1;
    int End = -1;

    // What is formatted of the range in a text of Length characters: moved to
    // start no earlier than the text, its length kept, and cut at the text's
    // end.
    TCaretRange Clipped(int Length) const
    {
        const int From = std::max(Start, 0);
        return {From, std::min(From + (End - Start), Length)};
    }
    bool IsEmpty() const { return End <= Start; }
};

// The range for the text T with the caret at T.Caret(). T answers, besides
// Length() and its characters T[I] (a line break as "\n"):
//   DelimiterBehind()  the last delimiter at least two characters before the
//                      caret, or -1;
//   NonWordBehind()    the last character before the caret that is no word
//                      character, or -1;
//   DelimiterAhead(), NonWordAhead()
//                      the first such from the character before the caret
//                      (the caret itself at the start of the text) to the one
//                      before the last of the text, or -1.
template <class TText>
TCaretRange CaretRangeOf(const TText& T)
{
    const int Caret = T.Caret();
    TCaretRange Range{Caret - 2, 2 * Caret - 2};
    // An opening delimiter starts the range; behind a closing one the word
    // that ends at the caret does.
    if (const int I = T.DelimiterBehind(); I >= 0)
        Range.Start = IsTagOpening(T[I]) ? I : T.NonWordBehind() + 1;
    // A closing delimiter ends the range; before an opening one the word
    // that the forward scan starts in does. At the start of the text the scan
    // starts at the caret, yet the range is measured as if from one before:
    // it ends one character short.
    if (const int J = T.DelimiterAhead(); J >= 0)
        Range.End = (IsTagClosing(T[J]) ? J + 1 : T.NonWordAhead()) - (Caret == 0 ? 1 : 0);
    return Range;
}

// The ends of a range that is not empty.
template <class TText>
TTagEnds TagEndsOf(const TText& T, TCaretRange Range)
{
    return {T[Range.Start], Range.End - Range.Start > 1 ? T[Range.Start + 1] : QChar(), T[Range.End - 1]};
}
