#include "editor/TextSearch.h"

#include <QTextBlock>
#include <QTextCursor>

#include "base/Classes.h"
#include "platform/LongLines.h"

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

// A line as a search reads it: its pieces joined, a no-break space as a space.
TJoinedLine SearchedLineOf(const QTextBlock& Block)
{
    TJoinedLine Line = JoinedLineOf(Block);
    Line.Text = SearchedLine(std::move(Line.Text));
    return Line;
}

QTextBlock NextLine(const QTextBlock& Block)
{
    return LastBlockOfLine(Block).next();
}

QTextBlock PreviousLine(const QTextBlock& Block)
{
    return FirstBlockOfLine(FirstBlockOfLine(Block).previous());
}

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
// at or behind Offset, or, backwards, the last that starts at or before it;
// in whole-word mode one with a letter or digit beside it is passed over.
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
        if (Search.WholeWords && ((Start > 0 && Line[Start - 1].isLetterOrNumber()) ||
                                  (End < Line.size() && Line[End].isLetterOrNumber()))) {
            Offset = static_cast<int>(Search.Backwards ? Start - 1 : End + 1);
            continue;
        }
        return {static_cast<int>(Start), static_cast<int>(Length)};
    }
    return {};
}

// A match in a line as document positions: one that crosses the separator
// between two pieces spans it, one that ends where a piece ends stops before
// the separator.
TMatch InDocument(const TJoinedLine& Line, TLineMatch Found)
{
    const int Start = Line.DocumentPosition(Found.Start);
    const int End = Found.Length > 0 ? Line.DocumentPosition(Found.Start + Found.Length - 1) + 1 : Start;
    return {Start, End};
}

// One search from From to one end of the text, line by line as
// QTextDocument::find goes block by block. A backward search looks at what
// starts before From: in From's line up to the character before it, else
// in the lines before.
TMatch FindFrom(const QTextDocument& Document, const TLineSearch& Search, int From)
{
    QTextBlock Block = Document.findBlock(From);
    if (!Block.isValid() || (Search.Text.isEmpty() && !Search.IsPattern))
        return {};
    TJoinedLine Line = SearchedLineOf(Block);
    int Offset = Line.OffsetOf(From);
    if (Search.Backwards && Offset > 0) {
        --Offset;
    } else if (Search.Backwards) {
        Block = PreviousLine(Block);
        if (!Block.isValid())
            return {};
        Line = SearchedLineOf(Block);
        Offset = Search.EndOffset(Line.Text);
    }
    for (;;) {
        if (const TLineMatch Found = FindInLine(Search, Line.Text, Offset); Found.Start >= 0)
            return InDocument(Line, Found);
        Block = Search.Backwards ? PreviousLine(Block) : NextLine(Block);
        if (!Block.isValid())
            return {};
        Line = SearchedLineOf(Block);
        Offset = Search.Backwards ? Search.EndOffset(Line.Text) : 0;
    }
}

// A pattern's match of no characters is passed over: the search goes on
// behind it, or backwards before it.
TMatch FindToEnd(const QTextDocument& Document, const TLineSearch& Search, int From)
{
    for (TMatch Found = FindFrom(Document, Search, From); Found.Found(); Found = FindFrom(Document, Search, From)) {
        if (Found.End > Found.Start)
            return Found;
        From = Search.Backwards ? Found.Start : Found.Start + 1;
        if (From < 0 || From > Document.characterCount() - 1)
            break;
    }
    return {};
}

} // namespace

TMatch FindMatch(const QTextDocument& Document, const TSearchRequest& Request, int From)
{
    const TLineSearch Search(Request);
    TMatch Match = FindToEnd(Document, Search, From);
    if (Match.Found() || !Request.Options.testFlag(frWrapAround))
        return Match;
    const int OtherEnd = Search.Backwards ? Document.characterCount() - 1 : 0;
    Match = FindToEnd(Document, Search, OtherEnd);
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
    return Line.replace(QChar::Nbsp, u' ');
}

QRegularExpressionMatch MatchAt(const QTextDocument& Document, const QRegularExpression& Pattern, int Start)
{
    const TJoinedLine Line = SearchedLineOf(Document.findBlock(Start));
    return Pattern.match(Line.Text, Line.OffsetOf(Start), QRegularExpression::NormalMatch,
                         QRegularExpression::AnchorAtOffsetMatchOption);
}
