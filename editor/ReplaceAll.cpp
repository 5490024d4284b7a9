#include "editor/ReplaceAll.h"

#include <QHash>
#include <QTextBlock>
#include <QTextCursor>
#include <algorithm>
#include <array>
#include <deque>
#include <map>
#include <queue>
#include <vector>

#include "editor/CaretRange.h"
#include "editor/TextSearch.h"
#include "platform/FileCharacters.h"
#include "platform/PageText.h"

namespace {

// ---------------------------------------------------------------------------
// The matches, as QTextDocument::find finds them one after another, each
// search starting behind the text that replaced the match before. A search
// looks inside one line at a time, reads a no-break space as a space, and in
// whole-word mode passes over a candidate with a letter or digit beside it
// and goes on one character behind its end. The character before a match is
// the one the text then holds: behind an earlier match that is the end of its
// replacement.

struct TFound {
    int Start;
    int Length;
    QString Replacement;
};

std::vector<TFound> FindTextMatches(const QString& Old, const QString& Haystack, const TReplaceAll& Request)
{
    std::vector<TFound> Matches;
    const QString& Search = Request.Search;
    if (Search.isEmpty() || Search.contains(QChar::ParagraphSeparator))
        return Matches;
    const Qt::CaseSensitivity Case =
        Request.Flags & QTextDocument::FindCaseSensitively ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const bool WholeWords = Request.Flags & QTextDocument::FindWholeWords;
    const auto Length = static_cast<int>(Search.size());
    const auto N = static_cast<int>(Old.size());

    int SearchFrom = std::clamp(Request.From, 0, N);
    QChar BeforeSearchFrom = SearchFrom > 0 ? Old[SearchFrom - 1] : QChar();
    for (int Offset = SearchFrom;;) {
        const auto Found = static_cast<int>(Haystack.indexOf(Search, Offset, Case));
        if (Found < 0)
            break;
        const int End = Found + Length;
        if (WholeWords) {
            const QChar Before = Found > SearchFrom ? Old[Found - 1] : BeforeSearchFrom;
            const QChar After = End < N ? Old[End] : QChar();
            if (Before.isLetterOrNumber() || After.isLetterOrNumber()) {
                Offset = End + 1;
                continue;
            }
        }
        Matches.push_back({Found, Length, Request.Replacement});
        if (!Request.Replacement.isEmpty())
            BeforeSearchFrom = Request.Replacement.back();
        else if (Found > SearchFrom)
            BeforeSearchFrom = Old[Found - 1];
        SearchFrom = Offset = End;
    }
    return Matches;
}

// The pattern's matches line by line in the text as it is: a search for a
// pattern sees no replacement made before it.
std::vector<TFound> FindPatternMatches(const QString& Haystack, const TReplaceAll& Request)
{
    std::vector<TFound> Matches;
    const bool WholeWords = Request.Flags & QTextDocument::FindWholeWords;
    const auto N = static_cast<int>(Haystack.size());
    const int From = std::clamp(Request.From, 0, N);
    // (lastIndexOf counts a start of -1 from the end.)
    int LineStart = From == 0 ? 0 : static_cast<int>(Haystack.lastIndexOf(QChar::ParagraphSeparator, From - 1)) + 1;
    for (int Offset = From - LineStart; LineStart <= N; Offset = 0) {
        int LineEnd = static_cast<int>(Haystack.indexOf(QChar::ParagraphSeparator, LineStart));
        if (LineEnd < 0)
            LineEnd = N;
        const QString Line = Haystack.mid(LineStart, LineEnd - LineStart);
        while (Offset <= Line.size()) {
            const QRegularExpressionMatch Match = Request.Pattern.match(Line, Offset);
            if (!Match.hasMatch())
                break;
            const auto Start = static_cast<int>(Match.capturedStart());
            const auto End = static_cast<int>(Match.capturedEnd());
            if (Start == End) {
                Offset = Start + 1;
                continue;
            }
            if (WholeWords && ((Start > 0 && Line[Start - 1].isLetterOrNumber()) ||
                               (End < Line.size() && Line[End].isLetterOrNumber()))) {
                Offset = End + 1;
                continue;
            }
            Matches.push_back({LineStart + Start, End - Start, ExpandReplacement(Request.Replacement, Match)});
            Offset = End;
        }
        LineStart = LineEnd + 1;
    }
    return Matches;
}

std::vector<TFound> FindMatches(const QString& Old, const TReplaceAll& Request)
{
    const QString Haystack = SearchedLine(Old);
    if (!Request.Pattern.pattern().isEmpty())
        return FindPatternMatches(Haystack, Request);
    return FindTextMatches(Old, Haystack, Request);
}

// ---------------------------------------------------------------------------
// The colouring after each replacement. While replacement K is coloured the
// text is the new text up to the caret P and the old text from behind match
// K on. The range the colouring formats is split at P: the part before it
// lies in text no later replacement touches (final positions), the part
// behind it in old text (old positions), where a later match may still take
// characters away.

struct TOp {
    int Look;
};

struct TInterval {
    int From, To, Op;
};

// The next position at or after From, up to Last, whose character passes
// Test; -1 when none. The positions asked for never go back, so the whole
// text is scanned once.
class TForwardScan {
public:
    TForwardScan(const QString& Text, bool (*Test)(QChar)) : FText(Text), FTest(Test) {}
    int Next(int From, int Last)
    {
        FPos = std::max(FPos, From);
        while (FPos <= Last && !FTest(FText[FPos]))
            ++FPos;
        return FPos <= Last ? FPos : -1;
    }

private:
    const QString& FText;
    bool (*FTest)(QChar);
    int FPos = 0;
};

// The new text as it grows, with what the backward scans of the colouring
// need: the last two delimiters and the last character that ends a word.
// The scans read nothing before the earlier of those delimiters or the third
// character from the end, whichever comes first, and that point never moves
// back: the text before it is dropped once it outweighs the rest, so that
// only a short tail is ever held.
class TNewText {
public:
    void Append(QStringView Part)
    {
        const int At = Length();
        FText += Part;
        for (auto I = Part.size(); I-- > 0;)
            if (IsNonWordChar(Part[I])) {
                FLastNonWord = At + static_cast<int>(I);
                break;
            }
        int Last = -1, Before = -1;
        for (auto I = Part.size(); I-- > 0;)
            if (IsTagDelimiter(Part[I])) {
                if (Last >= 0) {
                    Before = At + static_cast<int>(I);
                    break;
                }
                Last = At + static_cast<int>(I);
            }
        if (Last >= 0) {
            FDelimBefore = Before >= 0 ? Before : FLastDelim;
            FLastDelim = Last;
        }
        DropWhatIsNoLongerRead();
    }

    int Length() const { return FStart + static_cast<int>(FText.size()); }
    QChar operator[](int Pos) const { return FText[Pos - FStart]; }
    // The last delimiter before the last character; -1 when none.
    int DelimiterBeforeLast() const { return FLastDelim < Length() - 1 ? FLastDelim : FDelimBefore; }
    int LastNonWord() const { return FLastNonWord; }

private:
    void DropWhatIsNoLongerRead()
    {
        int Kept = std::max(Length() - 3, 0);
        for (const int Delimiter : {FDelimBefore, FLastDelim})
            if (Delimiter >= 0)
                Kept = std::min(Kept, Delimiter);
        const int Dropped = Kept - FStart;
        if (Dropped <= Length() - Kept)
            return;
        FText.remove(0, Dropped);
        FStart = Kept;
    }

    QString FText;  // the text from FStart on
    int FStart = 0;
    int FLastDelim = -1, FDelimBefore = -1, FLastNonWord = -1;
};

// The text while the colouring after a replacement runs: the new text up to
// the caret behind the replacement, the old text from behind its match on.
// The scans of the range rule are answered from the trackers, behind the
// caret from the new text's, ahead of it from the old text's.
class TSplicedText {
public:
    TSplicedText(const TNewText& New, const QString& Old, int OldPos, TForwardScan& Delimiters,
                 TForwardScan& NonWords)
        : FNew(New), FOld(Old), FOldPos(OldPos), FDelimiters(Delimiters), FNonWords(NonWords)
    {
    }

    int Caret() const { return FNew.Length(); }
    int Length() const { return Caret() + OldLength() - FOldPos; }
    QChar operator[](int Pos) const
    {
        const int P = Caret();
        return ShownChar(Pos < P ? FNew[Pos] : FOld[FOldPos + Pos - P]);
    }

    int DelimiterBehind() const { return FNew.DelimiterBeforeLast(); }
    int NonWordBehind() const { return FNew.LastNonWord(); }
    int DelimiterAhead() const { return Ahead(IsTagDelimiter, FDelimiters); }
    int NonWordAhead() const { return Ahead(IsNonWordChar, FNonWords); }

private:
    int OldLength() const { return static_cast<int>(FOld.size()); }

    // The character before the caret when the scan reaches it, then the old
    // text up to the one before the last of the text.
    int Ahead(bool (*Test)(QChar), TForwardScan& Scan) const
    {
        const int P = Caret();
        if (P >= 1 && FOldPos <= OldLength() - 1 && Test(FNew[P - 1]))
            return P - 1;
        const int Found = Scan.Next(FOldPos, OldLength() - 2);
        return Found >= 0 ? P + Found - FOldPos : -1;
    }

    const TNewText& FNew;
    const QString& FOld;
    int FOldPos;
    TForwardScan& FDelimiters;
    TForwardScan& FNonWords;
};

struct TColouring {
public:
    std::vector<TRangeLook> Looks;
    std::vector<TOp> Ops;
    std::vector<TInterval> Back;     // final positions
    std::vector<TInterval> Forward;  // old positions

    // The look is asked once for each set of ends.
    int LookIndex(const TTagEnds& Ends, const TLookOf& LookOf)
    {
        const quint64 Key = (quint64(Ends.First.unicode()) << 32) | (quint64(Ends.Second.unicode()) << 16) |
                            Ends.Last.unicode();
        const auto Known = FKnown.constFind(Key);
        if (Known != FKnown.constEnd())
            return *Known;
        const int Index = LookIndex(LookOf(Ends));
        FKnown.insert(Key, Index);
        return Index;
    }

private:
    QHash<quint64, int> FKnown;

    int LookIndex(const TRangeLook& Look)
    {
        for (size_t I = 0; I < Looks.size(); ++I)
            if (Looks[I].Merge == Look.Merge && Looks[I].Format == Look.Format)
                return static_cast<int>(I);
        Looks.push_back(Look);
        return static_cast<int>(Looks.size() - 1);
    }
};

// The ranges the live colouring formats after each replacement, the caret
// behind it: the scans of the colouring, answered from the trackers.
TColouring ColouringOf(const QString& Old, const std::vector<TFound>& Matches, const TLookOf& LookOf)
{
    TColouring Result;
    TNewText New;
    TForwardScan Delimiters(Old, IsTagDelimiter), NonWords(Old, IsNonWordChar);

    int OldPos = 0;
    for (const TFound& Match : Matches) {
        New.Append(QStringView(Old).mid(OldPos, Match.Start - OldPos));
        New.Append(Match.Replacement);
        OldPos = Match.Start + Match.Length;
        const TSplicedText Text(New, Old, OldPos, Delimiters, NonWords);
        const TCaretRange Range = CaretRangeOf(Text).Clipped(Text.Length());
        if (Range.IsEmpty())
            continue;
        const int Op = static_cast<int>(Result.Ops.size());
        Result.Ops.push_back({Result.LookIndex(TagEndsOf(Text, Range), LookOf)});

        const int P = Text.Caret();
        if (Range.Start < std::min(Range.End, P))
            Result.Back.push_back({Range.Start, std::min(Range.End, P), Op});
        if (std::max(Range.Start, P) < Range.End)
            Result.Forward.push_back({OldPos + std::max(Range.Start, P) - P, OldPos + Range.End - P, Op});
    }
    return Result;
}

// ---------------------------------------------------------------------------
// Folding the ranges: at each position only the latest range of each kind
// counts. A setting range replaces the format; the merging ranges after it
// set the same properties but the colour, which comes from the latest one
// that names a colour.

enum TKind { kSet, kMerge, kColour, KindCount };

bool IsKind(const TRangeLook& Look, int Kind)
{
    switch (Kind) {
    case kSet:
        return !Look.Merge;
    case kMerge:
        return Look.Merge;
    default:
        return Look.Merge && Look.Format.hasProperty(QTextFormat::ForegroundBrush);
    }
}

// The disjoint spans, in order, that a latest interval covers, with that
// interval's op.
std::vector<TInterval> LatestCover(std::vector<TInterval> Intervals)
{
    std::vector<TInterval> Spans;
    std::stable_sort(Intervals.begin(), Intervals.end(),
                     [](const TInterval& A, const TInterval& B) { return A.From < B.From; });
    std::vector<int> Points;
    for (const TInterval& I : Intervals) {
        Points.push_back(I.From);
        Points.push_back(I.To);
    }
    std::sort(Points.begin(), Points.end());
    Points.erase(std::unique(Points.begin(), Points.end()), Points.end());
    std::priority_queue<std::pair<int, int>> Active;  // op, end
    size_t Next = 0;
    for (size_t K = 0; K + 1 < Points.size(); ++K) {
        const int At = Points[K];
        for (; Next < Intervals.size() && Intervals[Next].From <= At; ++Next)
            Active.push({Intervals[Next].Op, Intervals[Next].To});
        while (!Active.empty() && Active.top().second <= At)
            Active.pop();
        if (Active.empty())
            continue;
        const int Op = Active.top().first;
        if (!Spans.empty() && Spans.back().To == At && Spans.back().Op == Op)
            Spans.back().To = Points[K + 1];
        else
            Spans.push_back({At, Points[K + 1], Op});
    }
    return Spans;
}

struct TCover {
    int Op[KindCount] = {-1, -1, -1};
    bool Any() const { return Op[kSet] >= 0 || Op[kMerge] >= 0; }
};

// The looks a cover lays on a character's format, in order: a setting look
// in its place, then the colour and the merging look that came after it;
// -1 for none.
using TLaid = std::array<int, 3>;

TLaid LaidLooks(const TCover& Cover, const TColouring& C)
{
    const auto LookOf = [&](int Op) { return Op >= 0 ? C.Ops[Op].Look : -1; };
    const int Set = Cover.Op[kSet];
    return {LookOf(Set), Cover.Op[kColour] > Set ? LookOf(Cover.Op[kColour]) : -1,
            Cover.Op[kMerge] > Set ? LookOf(Cover.Op[kMerge]) : -1};
}

QTextCharFormat Composed(QTextCharFormat Format, const TLaid& Laid, const TColouring& C)
{
    if (Laid[0] >= 0)
        Format = C.Looks[Laid[0]].Format;
    for (const int Merged : {Laid[1], Laid[2]})
        if (Merged >= 0)
            Format.merge(C.Looks[Merged].Format);
    return Format;
}

// A character's format under the covers of colourings. Merging formats
// is slow, and a page's characters have few formats and the colourings few
// looks, so each composition is made once.
class TComposer {
public:
    explicit TComposer(const TColouring& C) : FColouring(C) {}

    const QTextCharFormat& Of(const QTextCharFormat& Base, const TCover& First, const TCover& Then = {})
    {
        const TLaid A = LaidLooks(First, FColouring), B = LaidLooks(Then, FColouring);
        auto& Known = FKnown[{A[0], A[1], A[2], B[0], B[1], B[2]}];
        for (const auto& [Before, After] : Known)
            if (Before == Base)
                return After;
        Known.emplace_back(Base, LookKeepingFileMark(Base, Composed(Composed(Base, A, FColouring), B, FColouring)));
        return Known.back().second;
    }

private:
    const TColouring& FColouring;
    std::map<std::array<int, 6>, std::deque<std::pair<QTextCharFormat, QTextCharFormat>>> FKnown;
};

// The latest cover of each kind, asked at positions that never go back.
class TCoverWalk {
public:
    TCoverWalk(const std::vector<TInterval>& Intervals, const TColouring& C)
    {
        for (int Kind = 0; Kind < KindCount; ++Kind) {
            std::vector<TInterval> OfKind;
            for (const TInterval& I : Intervals)
                if (IsKind(C.Looks[C.Ops[I.Op].Look], Kind))
                    OfKind.push_back(I);
            FSpans[Kind] = LatestCover(std::move(OfKind));
        }
    }
    explicit TCoverWalk(std::vector<TInterval> (&&Spans)[KindCount])
    {
        for (int Kind = 0; Kind < KindCount; ++Kind)
            FSpans[Kind] = std::move(Spans[Kind]);
    }

    const std::vector<TInterval>& Spans(int Kind) const { return FSpans[Kind]; }

    // The cover at Pos, and the next position where it may change.
    TCover At(int Pos, int& Change)
    {
        TCover Cover;
        Change = INT_MAX;
        for (int Kind = 0; Kind < KindCount; ++Kind) {
            const auto& Spans = FSpans[Kind];
            size_t& K = FNext[Kind];
            while (K < Spans.size() && Spans[K].To <= Pos)
                ++K;
            if (K == Spans.size())
                continue;
            if (Spans[K].From <= Pos) {
                Cover.Op[Kind] = Spans[K].Op;
                Change = std::min(Change, Spans[K].To);
            } else {
                Change = std::min(Change, Spans[K].From);
            }
        }
        return Cover;
    }

    // The first position at or after Pos that anything covers; INT_MAX when
    // none.
    int NextCovered(int Pos)
    {
        int Change;
        const TCover Cover = At(Pos, Change);
        return Cover.Any() ? Pos : Change;
    }

private:
    std::vector<TInterval> FSpans[KindCount];
    size_t FNext[KindCount] = {};
};

// The document's formats read forward: the format at a position and where
// its fragment ends. Positions in a document are found from its root each
// time they are asked for, so the walk keeps its own, and it reads a block's
// fragments only when it is asked for a position inside it.
class TFormatWalk {
public:
    explicit TFormatWalk(const QTextDocument& Document) : FBlock(Document.begin())
    {
        FBlockEnd = FBlock.isValid() ? FBlock.length() - 1 : -1;
    }

    QTextCharFormat At(int Pos, int& FragmentEnd)
    {
        for (; FBlock.isValid(); NextBlock()) {
            if (Pos > FBlockEnd)
                continue;
            // A line break's format is the one the next line starts with.
            if (Pos == FBlockEnd) {
                FragmentEnd = Pos + 1;
                return FBlock.next().charFormat();
            }
            if (!FEntered)
                EnterBlock();
            for (; !FFragment.atEnd(); NextFragment())
                if (Pos < FFragmentEnd) {
                    FragmentEnd = FFragmentEnd;
                    return FFragment.fragment().charFormat();
                }
        }
        FragmentEnd = Pos + 1;
        return QTextCharFormat();
    }

private:
    void NextBlock()
    {
        FBlock = FBlock.next();
        FEntered = false;
        if (FBlock.isValid())
            FBlockEnd += FBlock.length();
    }
    void EnterBlock()
    {
        FEntered = true;
        FFragmentEnd = FBlockEnd - FBlock.length() + 1;  // the block's start
        FFragment = FBlock.begin();
        if (!FFragment.atEnd())
            FFragmentEnd += FFragment.fragment().length();
    }
    void NextFragment()
    {
        ++FFragment;
        if (!FFragment.atEnd())
            FFragmentEnd += FFragment.fragment().length();
    }

    QTextBlock FBlock;
    QTextBlock::iterator FFragment;
    int FBlockEnd = 0, FFragmentEnd = 0;
    bool FEntered = false;
};

// How far the replacements before each match have moved it: Shifts[K] for
// match K, Shifts[size] behind the last.
std::vector<int> ShiftsOf(const std::vector<TFound>& Matches)
{
    std::vector<int> Shifts{0};
    for (const TFound& Match : Matches)
        Shifts.push_back(Shifts.back() + static_cast<int>(Match.Replacement.size()) - Match.Length);
    return Shifts;
}

// The forward intervals in final positions: the old characters that a later
// match takes away drop out, those behind a match move by its change of
// length.
std::vector<TInterval> InFinalPositions(const std::vector<TInterval>& Spans, const std::vector<TFound>& Matches,
                                        const std::vector<int>& Shifts)
{
    std::vector<TInterval> Result;
    size_t M = 0;  // the first match that ends after the span's start
    for (TInterval Span : Spans) {
        while (Span.From < Span.To) {
            while (M < Matches.size() && Matches[M].Start + Matches[M].Length <= Span.From)
                ++M;
            const int Delta = Shifts[M];
            if (M < Matches.size() && Matches[M].Start <= Span.From) {
                Span.From = Matches[M].Start + Matches[M].Length;  // inside a match
                continue;
            }
            const int To = M < Matches.size() ? std::min(Span.To, Matches[M].Start) : Span.To;
            Result.push_back({Span.From + Delta, To + Delta, Span.Op});
            Span.From = To;
        }
    }
    return Result;
}

struct TChange {
    int From, To;
    QTextCharFormat Format;
};

// Replaces Matches in Document, whose positions are the indexes of Old, its
// text; returns where the caret goes.
template <class TShowProgress>
int ReplaceMatches(QTextDocument& Document, const QString& Old, const std::vector<TFound>& Matches,
                   const TLookOf& LookOf, const TShowProgress& ShowProgress)
{
    ShowProgress(5);
    const std::vector<int> Shifts = ShiftsOf(Matches);
    const TColouring Colouring = ColouringOf(Old, Matches, LookOf);
    ShowProgress(15);

    // Each replacement goes in with the format of the last character of its
    // match, as that character looks when the replacement is made: its own
    // format, which the replacements before it leave as it was, under the
    // colourings before it.
    TCoverWalk OldCover(Colouring.Forward, Colouring);
    TComposer Composer(Colouring);
    QTextCursor Cursor(&Document);
    const int Every = std::max<int>(static_cast<int>(Matches.size()) / 50, 1);
    for (size_t J = 0; J < Matches.size(); ++J) {
        const TFound& Match = Matches[J];
        const int At = Match.Start + Shifts[J];
        Cursor.setPosition(At);
        Cursor.setPosition(At + Match.Length, QTextCursor::KeepAnchor);
        if (Match.Replacement.isEmpty()) {
            Cursor.removeSelectedText();
        } else {
            // (A selection's format is that of its last character.)
            int Change;
            const TCover Cover = OldCover.At(Match.Start + Match.Length - 1, Change);
            Cursor.insertText(Match.Replacement, Composer.Of(WithoutFileMark(Cursor.charFormat()), Cover));
        }
        if (J % Every == 0)
            ShowProgress(15 + static_cast<int>(60 * J / Matches.size()));
    }

    // The formats the colouring leaves, where it touched anything: the
    // ranges of the colourings before a character was passed over, then
    // those after.
    std::vector<TInterval> ForwardSpans[KindCount];
    for (int Kind = 0; Kind < KindCount; ++Kind)
        ForwardSpans[Kind] = InFinalPositions(OldCover.Spans(Kind), Matches, Shifts);
    TCoverWalk Forward(std::move(ForwardSpans));
    TCoverWalk Back(Colouring.Back, Colouring);
    std::vector<TChange> Changes;
    {
        TFormatWalk Formats(Document);
        const int Length = Document.characterCount() - 1;
        for (int Pos = std::min(Forward.NextCovered(0), Back.NextCovered(0)); Pos < Length;) {
            int FragmentEnd, ForwardChange, BackChange;
            const QTextCharFormat Base = Formats.At(Pos, FragmentEnd);
            const TCover F = Forward.At(Pos, ForwardChange), B = Back.At(Pos, BackChange);
            const int To = std::min({FragmentEnd, ForwardChange, BackChange, Length});
            const QTextCharFormat& Format = Composer.Of(Base, F, B);
            if (Format != Base) {
                if (!Changes.empty() && Changes.back().To == Pos && Changes.back().Format == Format)
                    Changes.back().To = To;
                else
                    Changes.push_back({Pos, To, Format});
            }
            Pos = std::max(To, std::min(Forward.NextCovered(To), Back.NextCovered(To)));
        }
    }
    ShowProgress(85);
    for (const TChange& Change : Changes) {
        Cursor.setPosition(Change.From);
        Cursor.setPosition(Change.To, QTextCursor::KeepAnchor);
        Cursor.setCharFormat(Change.Format);
    }
    const TFound& Last = Matches.back();
    return Last.Start + Last.Length + Shifts.back();
}

} // namespace

TReplaced ReplaceAllIn(QTextDocument& Document, const TReplaceAll& Request, const TLookOf& LookOf)
{
    const auto ShowProgress = [&](int Percent) {
        if (Request.Progress)
            Request.Progress(Percent);
    };
    // The page is replaced as the one string of its text, in which a long
    // line is the one line it is.
    const TPageText Page(Document);
    const QString Old = Page.RawText();
    TReplaceAll AsText = Request;
    AsText.From = Page.TextIndexOf(Request.From);
    const std::vector<TFound> Matches = FindMatches(Old, AsText);
    if (Matches.empty())
        return {};
    // (Inside the caller's edit block the page counts its lines as they were
    // before it: the caret follows the text through a cursor.)
    QTextCursor Caret(&Document);
    {
        const TWholeLines Whole(Document);
        Caret.setPosition(ReplaceMatches(Document, Old, Matches, LookOf, ShowProgress));
    }
    ShowProgress(100);
    return {Caret.position(), static_cast<int>(Matches.size())};
}
