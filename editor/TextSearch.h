// One search of the find and replace dialogs in a document: the text as it
// is typed or a regular expression, forward or backwards, stopping at the
// end of the text or going round to the other end.
#pragma once

#include <QRegularExpression>
#include <QString>
#include <QTextDocument>

#include "editor/FindDialogs.h"

struct TSearchRequest {
    QString Text;
    TFindOptions Options;
};

struct TMatch {
    int Start = -1;
    int End = -1;
    // The search went past one end of the text and on from the other.
    bool Wrapped = false;
    bool Found() const { return Start >= 0; }
};

// A regular expression is matched within one line, as a search for text is;
// a match of no characters is passed over.
QRegularExpression PatternOf(const TSearchRequest& Request);
// Throws Exception with the pattern's fault when it is not a valid one.
void CheckPattern(const QRegularExpression& Pattern);

// The flags of QTextDocument::find that the options ask for.
QTextDocument::FindFlags FindFlagsOf(TFindOptions Options);

// The first match that starts at or behind From, or, backwards, the last one
// that starts before From; without one, and with frWrapAround, the first
// from the other end of the text. The lines are those TPageText reads, each
// whole however long.
TMatch FindMatch(const QTextDocument& Document, const TSearchRequest& Request, int From);

// The replacement text for a match of a regular expression: "\1" to "\9"
// stand for the groups matched (nothing for a group that did not take
// part), "\0" for the whole match and "\\" for one backslash; any other
// character is itself.
QString ExpandReplacement(const QString& Replacement, const QRegularExpressionMatch& Match);

// The match of Pattern that starts at Start, as a search finds it there (in
// the whole line).
QRegularExpressionMatch MatchAt(const QTextDocument& Document, const QRegularExpression& Pattern, int Start);

// The text of a line as a search reads it: a no-break space as a space.
QString SearchedLine(QString Line);
