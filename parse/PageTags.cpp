#include "parse/PageTags.h"

#include <algorithm>
#include <array>
#include <initializer_list>

namespace {

bool IsOneOf(std::string_view Name, std::initializer_list<std::string_view> Names)
{
    return std::find(Names.begin(), Names.end(), Name) != Names.end();
}

bool IsBlank(char C)
{
    return C == ' ' || C == '\t' || C == '\n' || C == '\r' || C == '\f';
}

char Lower(char C)
{
    return C >= 'A' && C <= 'Z' ? static_cast<char>(C - 'A' + 'a') : C;
}

// Whether a start tag of Next, met where an element Open is the innermost
// one, ends Open first: the standard's implied end tags, for the elements
// whose end tags a page commonly leaves out.
bool StartEnds(std::string_view Open, std::string_view Next)
{
    if (Open == "p")
        return IsOneOf(Next, {"address", "article", "aside", "blockquote", "details", "dialog", "div", "dl",
                              "fieldset", "figcaption", "figure", "footer", "form", "h1", "h2", "h3", "h4", "h5",
                              "h6", "header", "hgroup", "hr", "main", "menu", "nav", "ol", "p", "pre", "search",
                              "section", "table", "ul"});
    if (Open == "li")
        return Next == "li";
    if (Open == "dt" || Open == "dd")
        return Next == "dt" || Next == "dd";
    if (Open == "option")
        return Next == "option" || Next == "optgroup";
    if (Open == "optgroup")
        return Next == "optgroup";
    if (Open == "rt" || Open == "rp")
        return Next == "rt" || Next == "rp";
    if (Open == "td" || Open == "th")
        return IsOneOf(Next, {"td", "th", "tr", "tbody", "thead", "tfoot"});
    if (Open == "tr")
        return IsOneOf(Next, {"tr", "tbody", "thead", "tfoot"});
    if (Open == "thead" || Open == "tbody" || Open == "tfoot")
        return IsOneOf(Next, {"tbody", "tfoot"});
    if (Open == "colgroup")
        return Next != "col";
    if (Open == "head")
        return Next == "body";
    return false;
}

// Elements whose end the end tag of an element around them implies.
bool EndMayBeLeftOut(std::string_view Name)
{
    return IsOneOf(Name, {"p", "li", "dt", "dd", "option", "optgroup", "rt", "rp", "td", "th", "tr", "thead",
                          "tbody", "tfoot", "colgroup", "head", "body", "html"});
}

// Reads tags from the bytes of the tokenizer's tag runs, in order, across
// line ends.
class TTagReader {
public:
    // Where a line begins inside a tag, the rest of that tag is read to its
    // end and not reported: it began on a line before.
    explicit TTagReader(const TPageState& State)
    {
        if (State.InTag()) {
            FQuote = State.TagQuote();
            FPart = FQuote ? TPart::Quoted : TPart::Inside;
        }
    }

    bool InTag() const { return FPart != TPart::Out; }

    void Read(size_t Line, std::string_view Bytes, size_t From, size_t To, std::vector<TPageTag>& Tags)
    {
        for (size_t I = From; I < To; ++I) {
            const char C = Bytes[I];
            switch (FPart) {
            case TPart::Out:
                if (C == '<') {
                    FTag = {};
                    FTag.Start = {Line, I};
                    FPart = TPart::Open;
                }
                break;
            case TPart::Open:
                if (C == '/' && !FTag.EndTag) {
                    FTag.EndTag = true;
                } else if (C == '>') {
                    FPart = TPart::Out;
                } else {
                    FTag.Name += Lower(C);
                    FPart = TPart::Name;
                }
                break;
            case TPart::Name:
                if (C == '>')
                    End(Line, I, Tags);
                else if (IsBlank(C))
                    FPart = TPart::Inside;
                else if (C == '/') {
                    FPart = TPart::Inside;
                    FSlash = true;
                } else
                    FTag.Name += Lower(C);
                break;
            case TPart::Inside:
                if (C == '>') {
                    End(Line, I, Tags);
                    break;
                }
                FSlash = C == '/';
                if (C == '=')
                    FPart = TPart::Value;
                break;
            case TPart::Value:
                if (C == '>')
                    End(Line, I, Tags);
                else if (C == '"' || C == '\'') {
                    FQuote = C;
                    FPart = TPart::Quoted;
                } else if (!IsBlank(C))
                    FPart = TPart::Unquoted;
                break;
            case TPart::Quoted:
                if (C == FQuote)
                    FPart = TPart::Inside;
                break;
            case TPart::Unquoted:
                if (C == '>')
                    End(Line, I, Tags);
                else if (IsBlank(C))
                    FPart = TPart::Inside;
                break;
            }
        }
    }

private:
    enum class TPart { Out, Open, Name, Inside, Value, Quoted, Unquoted };

    void End(size_t Line, size_t At, std::vector<TPageTag>& Tags)
    {
        FTag.End = {Line, At + 1};
        FTag.SelfClosed = FSlash && !FTag.EndTag;
        if (!FTag.Name.empty())
            Tags.push_back(FTag);
        FPart = TPart::Out;
        FSlash = false;
    }

    TPart FPart = TPart::Out;
    char FQuote = 0;
    bool FSlash = false;
    TPageTag FTag;
};

// Lines are read in blocks that double, from this many lines on up to the
// largest: a near answer costs a few lines, a far one twice its distance.
constexpr size_t FirstBlock = 16;
constexpr size_t LargestBlock = 8192;

// Looks back from a point for the start tags still open there, innermost
// first: an end tag waits for its start tag; a start tag that none waits
// for is open unless a start tag that came after it, at its level, ended it.
class TBackwardWalk {
public:
    // Takes Tag, the one before the last taken; true when it is open.
    bool Take(const TPageTag& Tag)
    {
        if (Tag.EndTag) {
            if (!IsVoidElement(Tag.Name))
                FWaiting.push_back(Tag.Name);
            return false;
        }
        if (!Tag.Opens()) {
            if (FWaiting.empty())
                FLater.push_back(Tag.Name);
            return false;
        }
        if (!FWaiting.empty()) {
            // Its end tag, or else an element's around it that ended it too;
            // one waiting deeper was misnested, and this ends its wait.
            const auto Match = std::find(FWaiting.rbegin(), FWaiting.rend(), Tag.Name);
            if (Match != FWaiting.rend())
                FWaiting.erase(std::next(Match).base());
            if (FWaiting.empty())
                FLater.push_back(Tag.Name);
            return false;
        }
        for (const std::string& Later : FLater)
            if (StartEnds(Tag.Name, Later)) {
                FLater.push_back(Tag.Name);
                return false;
            }
        // Open: the one around it has it among its content.
        FLater = {Tag.Name};
        return true;
    }

private:
    std::vector<std::string> FWaiting;  // end tags met, the nearest last
    std::vector<std::string> FLater;    // start tags met at the level looked at
};

// Calls Visit for each tag that ends at or before Point, from the last back,
// until it returns true; the tag it stopped at, if any. With MaxLines, reads
// no line more than that many before Point's, and says so in TooFar.
template <typename TVisit>
std::optional<TPageTag> WalkBack(const TPageLines& Lines, TPagePoint Point, TVisit Visit, size_t MaxLines = 0,
                                 bool* TooFar = nullptr)
{
    if (Lines.LineCount() == 0)
        return std::nullopt;
    size_t Last = std::min(Point.Line + 1, Lines.LineCount());
    const size_t Bound = MaxLines && Point.Line > MaxLines ? Point.Line - MaxLines : 0;
    size_t Block = FirstBlock;
    while (Last > Bound) {
        const size_t First = Last > Bound + Block ? Last - Block : Bound;
        const std::vector<TPageTag> Tags = TagsOfLines(Lines, First, Last);
        for (auto It = Tags.rbegin(); It != Tags.rend(); ++It)
            if (It->End <= Point && Visit(*It))
                return *It;
        Last = First;
        Block = std::min(Block * 2, LargestBlock);
    }
    if (TooFar)
        *TooFar = Bound > 0;
    return std::nullopt;
}

// The tag that ends the wait of Waiting (its last, the nearest), looking
// back from Point.
std::optional<TPageTag> StartOfWaiting(const TPageLines& Lines, TPagePoint Point, const std::string& Name,
                                       size_t MaxLines, bool& TooFar)
{
    std::vector<std::string> Waiting{Name};
    return WalkBack(Lines, Point, [&](const TPageTag& Tag) {
        if (Tag.EndTag) {
            if (!IsVoidElement(Tag.Name))
                Waiting.push_back(Tag.Name);
            return false;
        }
        if (!Tag.Opens())
            return false;
        const auto Match = std::find(Waiting.rbegin(), Waiting.rend(), Tag.Name);
        if (Match == Waiting.rend())
            return false;
        // The one waited for since the start, the bottom of the list.
        const bool Ours = std::next(Match).base() == Waiting.begin();
        Waiting.erase(std::next(Match).base());
        return Ours;
    }, MaxLines, &TooFar);
}

} // namespace

bool IsVoidElement(std::string_view Name)
{
    return IsOneOf(Name, {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "source",
                          "track", "wbr", "param", "keygen"});
}

bool TPageTag::Opens() const
{
    return !EndTag && !SelfClosed && !IsVoidElement(Name);
}

TStringPageLines::TStringPageLines(std::string_view Page) : FPage(Page)
{
    FStarts.push_back(0);
    for (size_t I = 0; I < FPage.size(); ++I)
        if (FPage[I] == '\n')
            FStarts.push_back(I + 1);
    TPageState State;
    std::string Bytes;
    for (size_t Line = 0; Line < FStarts.size(); ++Line) {
        FStates.push_back(State);
        LineBytes(Line, Bytes);
        ScanPageLine(Bytes, State);
    }
}

void TStringPageLines::LineBytes(size_t Line, std::string& Bytes) const
{
    const size_t End = Line + 1 < FStarts.size() ? FStarts[Line + 1] : FPage.size();
    Bytes.assign(FPage, FStarts[Line], End - FStarts[Line]);
}

std::vector<TPageTag> TagsOfLines(const TPageLines& Lines, size_t First, size_t Last)
{
    std::vector<TPageTag> Tags;
    const size_t Count = Lines.LineCount();
    if (First >= Count)
        return Tags;
    TPageState State = Lines.StateBefore(First);
    TTagReader Reader(State);
    std::string Bytes;
    for (size_t Line = First; Line < Count && (Line < Last || Reader.InTag()); ++Line) {
        Lines.LineBytes(Line, Bytes);
        for (const TPageRun& Run : ScanPageLine(Bytes, State))
            if (Run.Kind == TPageToken::Tag)
                Reader.Read(Line, Bytes, Run.Start, Run.Start + Run.Length, Tags);
    }
    while (!Tags.empty() && Tags.back().Start.Line >= Last)
        Tags.pop_back();
    return Tags;
}

std::optional<TPageTag> TagAt(const TPageLines& Lines, TPagePoint Point)
{
    if (Point.Line >= Lines.LineCount())
        return std::nullopt;
    // A tag that holds the point began on its line or, spread over lines,
    // on one before: look back a block of lines, then further.
    for (size_t Back = 0;; Back = Back ? std::min(Back * 2, LargestBlock) : FirstBlock) {
        const size_t First = Point.Line > Back ? Point.Line - Back : 0;
        // Between two tags, the one that begins there.
        const std::vector<TPageTag> Tags = TagsOfLines(Lines, First, Point.Line + 1);
        for (auto It = Tags.rbegin(); It != Tags.rend(); ++It)
            if (It->Start <= Point && Point <= It->End)
                return *It;
        // Where a tag began on the first line looked at, or the page's
        // start is reached, nothing holds the point.
        const bool InTagAtStart = First > 0 && Lines.StateBefore(First).InTag();
        if (!InTagAtStart)
            return std::nullopt;
    }
}

std::optional<TPageTag> OpenElementAt(const TPageLines& Lines, TPagePoint Point, size_t Depth)
{
    TBackwardWalk Walk;
    return WalkBack(Lines, Point, [&](const TPageTag& Tag) { return Walk.Take(Tag) && Depth-- == 0; });
}

TPartner PartnerOf(const TPageLines& Lines, const TPageTag& Tag, size_t MaxLines)
{
    TPartner Partner;
    if (Tag.EndTag) {
        if (IsVoidElement(Tag.Name))
            return Partner;
        bool TooFar = false;
        if (const std::optional<TPageTag> Start = StartOfWaiting(Lines, Tag.Start, Tag.Name, MaxLines, TooFar)) {
            Partner.Result = TPartner::Found;
            Partner.Tag = *Start;
        } else if (TooFar)
            Partner.Result = TPartner::TooFar;
        return Partner;
    }
    if (!Tag.Opens())
        return Partner;
    // Forward: the elements opened after it, the innermost last.
    std::vector<std::string> Opened;
    const size_t Count = Lines.LineCount();
    const size_t Bound = MaxLines ? std::min(Count, Tag.End.Line + MaxLines) : Count;
    size_t First = Tag.End.Line;
    size_t Block = FirstBlock;
    while (First < Bound) {
        const size_t Last = std::min(First + Block, Bound);
        for (const TPageTag& Next : TagsOfLines(Lines, First, Last)) {
            if (Next.Start < Tag.End)
                continue;
            if (!Next.EndTag) {
                while (!Opened.empty() && StartEnds(Opened.back(), Next.Name))
                    Opened.pop_back();
                if (Opened.empty() && StartEnds(Tag.Name, Next.Name)) {
                    Partner.Result = TPartner::Implied;
                    Partner.At = Next.Start;
                    return Partner;
                }
                if (Next.Opens())
                    Opened.push_back(Next.Name);
                continue;
            }
            const auto Match = std::find(Opened.rbegin(), Opened.rend(), Next.Name);
            if (Match != Opened.rend()) {
                Opened.erase(std::next(Match).base(), Opened.end());
            } else if (Next.Name == Tag.Name) {
                Partner.Result = TPartner::Found;
                Partner.Tag = Next;
                return Partner;
            } else if (EndMayBeLeftOut(Tag.Name) && !IsVoidElement(Next.Name)) {
                // The end tag of an element around it.
                Partner.Result = TPartner::Implied;
                Partner.At = Next.Start;
                return Partner;
            }
        }
        First = Last;
        Block = std::min(Block * 2, LargestBlock);
    }
    if (Bound < Count) {
        Partner.Result = TPartner::TooFar;
        return Partner;
    }
    if (EndMayBeLeftOut(Tag.Name)) {
        Partner.Result = TPartner::Implied;
        Partner.At = {Count - 1, 0};
        std::string Bytes;
        Lines.LineBytes(Count - 1, Bytes);
        Partner.At.Column = Bytes.size();
    }
    return Partner;
}

TPagePoint ElementEnd(const TPageLines& Lines, const TPageTag& Start)
{
    const TPartner Partner = PartnerOf(Lines, Start);
    if (Partner.Result == TPartner::Found)
        return Partner.Tag.End;
    if (Partner.Result == TPartner::Implied)
        return Partner.At;
    if (!Start.Opens())
        return Start.End;
    std::string Bytes;
    Lines.LineBytes(Lines.LineCount() - 1, Bytes);
    return {Lines.LineCount() - 1, Bytes.size()};
}
