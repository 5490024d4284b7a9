#include "editor/TextSearch.h"

#include <QTextBlock>
#include <QTextCursor>

#include "base/Classes.h"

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

// One search from From to one end of the text.
TMatch FindToEnd(const QTextDocument& Document, const TSearchRequest& Request, int From)
{
    const QTextDocument::FindFlags Flags = FindFlagsOf(Request.Options);
    if (!Request.Options.testFlag(frRegularExpression)) {
        const QTextCursor Found = Document.find(Request.Text, From, Flags);
        return Found.isNull() ? TMatch{} : TMatch{Found.selectionStart(), Found.selectionEnd()};
    }
    const QRegularExpression Pattern = PatternOf(Request);
    CheckPattern(Pattern);
    const bool Backwards = Request.Options.testFlag(frBackwards);
    for (QTextCursor Found = Document.find(Pattern, From, Flags); !Found.isNull();
         Found = Document.find(Pattern, From, Flags)) {
        if (Found.hasSelection())
            return {Found.selectionStart(), Found.selectionEnd()};
        // A backward search looks before From only.
        From = Backwards ? Found.position() : Found.position() + 1;
        if (From < 0 || From > Document.characterCount() - 1)
            break;
    }
    return {};
}

} // namespace

TMatch FindMatch(const QTextDocument& Document, const TSearchRequest& Request, int From)
{
    TMatch Match = FindToEnd(Document, Request, From);
    if (Match.Found() || !Request.Options.testFlag(frWrapAround))
        return Match;
    const int OtherEnd = Request.Options.testFlag(frBackwards) ? Document.characterCount() - 1 : 0;
    Match = FindToEnd(Document, Request, OtherEnd);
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
    const QTextBlock Line = Document.findBlock(Start);
    return Pattern.match(SearchedLine(Line.text()), Start - Line.position(), QRegularExpression::NormalMatch,
                         QRegularExpression::AnchorAtOffsetMatchOption);
}
