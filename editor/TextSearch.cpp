#include "editor/TextSearch.h"

#include <QTextBlock>
#include <QTextCursor>
#include <vector>

#include "base/Classes.h"
#include "platform/PageText.h"

QRegularExpression PatternOf(const TSearchRequest& Request)
{
    QRegularExpression::PatternOptions Options = QRegularExpression::NoPatternOption;
    if (!Request.Options.testFlag(frMatchCase))
        Options |= QRegularExpression::CaseInsensitiveOption;
    return QRegularExpression(Request.Text, Options);
}

void CheckPattern(const QRegularExpression& Pattern)
{
    if (!Pattern.isValid())
        throw Exception(QString("The regular expression \"%1\" is not valid: %2.")
                            .arg(Pattern.pattern(), Pattern.errorString())
                            .toStdString());
}

QTextDocument::FindFlags FindFlagsOf(TFindOptions Options)
{
    QTextDocument::FindFlags Flags;
    Flags.setFlag(QTextDocument::FindCaseSensitively, Options.testFlag(frMatchCase));
    Flags.setFlag(QTextDocument::FindWholeWords, Options.testFlag(frWholeWord));
    Flags.setFlag(QTextDocument::FindBackward, Options.testFlag(frBackwards));
    return Flags;
}

namespace {

// The page's lines as a search reads them: a no-break space as a space.
class TSearchedLines {
public:
    TSearchedLines(const QTextDocument& Document, int Position) : FWalk(Document, Position) { Read(); }

    bool AtLine() const { return FWalk.AtLine(); }
    const QString& Text() const { return FText; }
    const TPageLine& Line() { return FWalk.Line(); }
    void Next() { FWalk.Next(), Read(); }
    void Previous() { FWalk.Previous(), Read(); }

private:
    void Read()
    {
        if (FWalk.AtLine())
            FText = SearchedLine(FWalk.Text());
    }

    TLineWalk FWalk;
    QString FText;
};

// What one search looks for, and how.
struct TLineSearch {
    QString Text;
    QRegularExpression Pattern;  // when the search is for a pattern
    bool IsPattern;
    Qt::CaseSensitivity Case;
    bool WholeWords;
    bool Backwards;

    explicit TLineSearch(const TSearchRequest& Request)
        : Text(Request.Text),
          IsPattern(Request.Options.testFlag(frRegularExpression)),
          Case(Request.Options.testFlag(frMatchCase) ? Qt::CaseSensitive : Qt::CaseInsensitive),
          WholeWords(Request.Options.testFlag(frWholeWord)),
          Backwards(Request.Options.testFlag(frBackwards))
    {
        if (IsPattern) {
            Pattern = PatternOf(Request);
            CheckPattern(Pattern);
        }
    }

    // Where a backward search begins in a line it comes to from the one
    // behind: a text is looked for up to the line's last character, a
    // pattern also at the line's end.
    int EndOffset(const QString& Line) const { return static_cast<int>(Line.size()) - (IsPattern ? 0 : 1); }
};

struct TLineMatch {
    int Start = -1;
    int Length = 0;
};

// The match in one line that QTextDocument::find finds in a block: the first
// at or behind Offset, or, backwards, the last that starts at or before it.
// A pattern's match of no characters is passed over, and in whole-word mode
// one with a letter or digit beside it, the search going on one character
// behind it, or backwards before it.
TLineMatch FindInLine(const TLineSearch& Search, const QString& Line, int Offset)
{
    while (Offset >= 0 && Offset <= Line.size()) {
        qsizetype Start, Length;
        if (Search.IsPattern) {
            QRegularExpressionMatch Match;
            Start = Search.Backwards ? Line.lastIndexOf(Search.Pattern, Offset, &Match)
                                     : Line.indexOf(Search.Pattern, Offset, &Match);
            Length = Match.capturedLength();
        } else {
            Start = Search.Backwards ? Line.lastIndexOf(Search.Text, Offset, Search.Case)
                                     : Line.indexOf(Search.Text, Offset, Search.Case);
            Length = Search.Text.size();
        }
        if (Start < 0)
            return {};
        const qsizetype End = Start + Length;
        if (Length == 0 || (Search.WholeWords && ((Start > 0 && Line[Start - 1].isLetterOrNumber()) ||
                                                  (End < Line.size() && Line[End].isLetterOrNumber())))) {
            Offset = static_cast<int>(Search.Backwards ? Start - 1 : End + 1);
            continue;
        }
        return {static_cast<int>(Start), static_cast<int>(Length)};
    }
    return {};
}

// A match in a line as the control's positions.
TMatch InDocument(const TPageLine& Line, TLineMatch Found)
{
    return {Line.PositionOf(Found.Start), Line.EndOf(Found.Start + Found.Length)};
}

// One search from From to one end of the text, line by line as
// QTextDocument::find goes block by block. A backward search looks at what
// starts before From: in From's line up to the character before it, else
// in the lines before.
TMatch FindFrom(const QTextDocument& Document, const TLineSearch& Search, int From)
{
    if (Search.Text.isEmpty() && !Search.IsPattern)
        return {};
    TSearchedLines Lines(Document, From);
    if (!Lines.AtLine())
        return {};
    int Offset = Lines.Line().ColumnOf(From);
    // Onto the next line to look in, at the end a search starts there from.
    const auto Move = [&] {
        Search.Backwards ? Lines.Previous() : Lines.Next();
        Offset = Lines.AtLine() && Search.Backwards ? Search.EndOffset(Lines.Text()) : 0;
        return Lines.AtLine();
    };
    if (Search.Backwards && Offset > 0)
        --Offset;
    else if (Search.Backwards && !Move())
        return {};
    do {
        if (const TLineMatch Found = FindInLine(Search, Lines.Text(), Offset); Found.Start >= 0)
            return InDocument(Lines.Line(), Found);
    } while (Move());
    return {};
}

} // namespace

TMatch FindMatch(const QTextDocument& Document, const TSearchRequest& Request, int From)
{
    const TLineSearch Search(Request);
    TMatch Match = FindFrom(Document, Search, From);
    if (Match.Found() || !Request.Options.testFlag(frWrapAround))
        return Match;
    const int OtherEnd = Search.Backwards ? Document.characterCount() - 1 : 0;
    Match = FindFrom(Document, Search, OtherEnd);
    Match.Wrapped = Match.Found();
    return Match;
}

QString ExpandReplacement(const QString& Replacement, const QRegularExpressionMatch& Match)
{
    QString Result;
    for (qsizetype I = 0; I < Replacement.size(); ++I) {
        const QChar C = Replacement[I];
        const QChar Next = I + 1 < Replacement.size() ? Replacement[I + 1] : QChar();
        if (C == u'\\' && Next >= u'0' && Next <= u'9') {
            Result += Match.captured(Next.digitValue());
            ++I;
        } else if (C == u'\\' && Next == u'\\') {
            Result += C;
            ++I;
        } else {
            Result += C;
        }
    }
    return Result;
}

QString SearchedLine(QString Line)
{
    Line.replace(QChar::Nbsp, u' ');
    return Line;
}

QRegularExpressionMatch MatchAt(const QTextDocument& Document, const QRegularExpression& Pattern, int Start)
{
    const TPageLine Line = TPageText(Document).LineAt(Start);
    return Pattern.match(SearchedLine(Line.Text), Line.ColumnOf(Start), QRegularExpression::NormalMatch,
                         QRegularExpression::AnchorAtOffsetMatchOption);
}
