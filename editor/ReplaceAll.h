// Replace All in one pass over the document, however many matches it has.
//
// The result is that of replacing the matches one after another from the
// start, with the live colouring run after each replacement as if the caret
// stood behind it: the same text, the same formats, one undo step. Replacing
// and colouring match by match costs a search from the caret, a scan to the
// nearest delimiters and a format change per match, which grows with the
// square of the page; here the matches are found in one scan of the old text,
// each colouring range is found from delimiters tracked while the new text is
// built, and the format changes are folded into the few runs they leave.
#pragma once

#include <QChar>
#include <QRegularExpression>
#include <QString>
#include <QTextCharFormat>
#include <QTextDocument>
#include <functional>

#include "editor/CaretRange.h"

// The look the live colouring gives a range: Format merged into each
// character's own format, or put in its place.
struct TRangeLook {
    QTextCharFormat Format;
    bool Merge = false;
};

using TLookOf = std::function<TRangeLook(const TTagEnds&)>;

struct TReplaceAll {
    int From = 0;  // the first position searched
    QString Search;
    QString Replacement;
    QTextDocument::FindFlags Flags;
    // Called now and then with the share done, 0 to 100.
    std::function<void(int Percent)> Progress;
    // When it holds a pattern, Search is not used: the matches are those of
    // the pattern in the text as it was, each line on its own, as
    // QTextDocument::find finds them one after another from behind the last
    // match, a match of no characters passed over; each is replaced by
    // Replacement with its references to the groups filled in
    // (ExpandReplacement).
    QRegularExpression Pattern;
};

struct TReplaced {
    // The position behind the last replacement, where the caret goes; -1
    // when nothing matched and the document is untouched.
    int Caret = -1;
    int Count = 0;
};

// Replaces every match from Request.From on, as QTextDocument::find would
// find them one after another from behind the last replacement, inside one
// edit block. The page is searched and coloured as the text that
// TPageText reads; the caret is a position in the control.
TReplaced ReplaceAllIn(QTextDocument& Document, const TReplaceAll& Request, const TLookOf& LookOf);
