/*
 * Finds what kind of name fits at the end of a text, and lists the names that match.
 * CompletionPlaceAt runs the page tokenizer over the text line by line, carrying its TPageState
 * forward. It feeds only the bytes of Tag runs to a TTagFollower, whose state machine tracks the
 * tag, the attribute and the part of it that the last byte lies in. From the final tokenizer state
 * and the follower's part it fills a TCompletionPlace. CompletionsFor then filters the HtmlNames
 * tables by the place's Word, ignoring ASCII case.
 */
#include "parse/CompletionPlace.h"

#include "parse/HtmlNames.h"

namespace {

bool IsBlank(char C)
{
    return C == ' ' || C == '\t' || C == '\n' || C == '\r' || C == '\f';
}

bool IsAlphanumeric(char C)
{
    return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9');
}

char Lower(char C)
{
    return C >= 'A' && C <= 'Z' ? static_cast<char>(C - 'A' + 'a') : C;
}

std::string Lowered(std::string_view Text)
{
    std::string Out(Text);
    for (char& C : Out)
        C = Lower(C);
    return Out;
}

bool StartsWithCaseless(std::string_view Name, std::string_view Prefix)
{
    if (Name.size() < Prefix.size())
        return false;
    for (size_t I = 0; I < Prefix.size(); ++I)
        if (Lower(Name[I]) != Lower(Prefix[I]))
            return false;
    return true;
}

// Follows the tags in the tokenizer's tag runs, byte by byte, to where the
// text ends: which tag, which attribute, which part of it.
class TTagFollower {
public:
    enum class TPart { Out, Open, Name, Inside, AttributeName, AfterName, BeforeValue, Quoted, Unquoted, Lost };

    // When State is already inside a tag, the follower has missed that tag's start, so it begins
    // Lost and learns nothing until the next "<".
    explicit TTagFollower(const TPageState& State) : FPart(State.InTag() ? TPart::Lost : TPart::Out) {}

    void Read(std::string_view Bytes, size_t Offset)
    {
        for (size_t I = 0; I < Bytes.size(); ++I)
            Take(Bytes[I], Offset + I);
    }

    TPart Part() const { return FPart; }
    bool EndTag() const { return FEndTag; }
    const std::string& Element() const { return FElement; }
    const std::string& Attribute() const { return FAttribute; }
    size_t WordStart() const { return FWordStart; }
    char Quote() const { return FQuote; }

private:
    void Take(char C, size_t At)
    {
        // A "<" opens a new tag only from Out or Lost; within a tag it is an ordinary byte.
        if (C == '<' && (FPart == TPart::Out || FPart == TPart::Lost)) {
            FPart = TPart::Open;
            FEndTag = false;
            FElement.clear();
            return;
        }
        switch (FPart) {
        case TPart::Out:
        case TPart::Lost:
            if (C == '>')
                FPart = TPart::Out;
            break;
        case TPart::Open:
            if (C == '/' && !FEndTag)
                FEndTag = true;
            else {
                FPart = TPart::Name;
                FWordStart = At;
                FElement = Lower(C);
            }
            break;
        case TPart::Name:
            if (C == '>')
                FPart = TPart::Out;
            else if (IsBlank(C) || C == '/')
                FPart = TPart::Inside;
            else
                FElement += Lower(C);
            break;
        case TPart::Inside:
        case TPart::AfterName:
            if (C == '>')
                FPart = TPart::Out;
            else if (C == '=' && FPart == TPart::AfterName)
                FPart = TPart::BeforeValue;
            else if (!IsBlank(C) && C != '/') {
                FPart = TPart::AttributeName;
                FWordStart = At;
                FAttribute = Lower(C);
            }
            break;
        case TPart::AttributeName:
            if (C == '>')
                FPart = TPart::Out;
            else if (C == '=')
                FPart = TPart::BeforeValue;
            else if (IsBlank(C))
                FPart = TPart::AfterName;
            else if (C == '/')
                FPart = TPart::Inside;
            else
                FAttribute += Lower(C);
            break;
        case TPart::BeforeValue:
            if (C == '>')
                FPart = TPart::Out;
            else if (C == '"' || C == '\'') {
                FPart = TPart::Quoted;
                FQuote = C;
                // The word starts after the quote; in "class=\"a b" the blank then moves it past
                // "a", leaving "b" as the word.
                FWordStart = At + 1;
            } else if (!IsBlank(C)) {
                FPart = TPart::Unquoted;
                FQuote = 0;
                FWordStart = At;
            }
            break;
        case TPart::Quoted:
            // Only the matching quote ends the value; a ">" inside it does not end the tag.
            if (C == FQuote)
                FPart = TPart::Inside;
            else if (IsBlank(C))
                FWordStart = At + 1;  // a value of several words: the last
            break;
        case TPart::Unquoted:
            if (C == '>')
                FPart = TPart::Out;
            else if (IsBlank(C))
                FPart = TPart::Inside;
            break;
        }
    }

    TPart FPart;
    bool FEndTag = false;
    std::string FElement;
    std::string FAttribute;
    size_t FWordStart = 0;
    char FQuote = 0;
};

// The reference being typed at the end of Text: "&" and letters or digits.
bool ReferenceAtEnd(std::string_view Text, TCompletionPlace& Place)
{
    // Scans back over letters and digits: in "a &eac" Start stops at 3 because Text[2] is "&", so
    // Word is "eac". A bare "&" at the end gives an empty Word.
    size_t Start = Text.size();
    while (Start > 0 && IsAlphanumeric(Text[Start - 1]))
        --Start;
    if (Start == 0 || Text[Start - 1] != '&')
        return false;
    Place.Kind = TCompletionPlace::TKind::Reference;
    Place.Start = Start;
    Place.Word = std::string(Text.substr(Start));
    return true;
}

} // namespace

TCompletionPlace CompletionPlaceAt(std::string_view Text, const TPageState& State)
{
    TCompletionPlace Place;
    // At is advanced through every line, so afterwards it holds the tokenizer state at the end of
    // Text.
    TPageState At = State;
    TTagFollower Tag(State);
    // Line by line, as the colouring reads the page.
    for (size_t From = 0; From < Text.size();) {
        const size_t Break = Text.find('\n', From);
        const size_t To = Break == std::string_view::npos ? Text.size() : Break + 1;
        const std::string_view Line = Text.substr(From, To - From);
        for (const TPageRun& Run : ScanPageLine(Line, At))
            if (Run.Kind == TPageToken::Tag)
                Tag.Read(Line.substr(Run.Start, Run.Length), From + Run.Start);
        From = To;
    }
    using TPart = TTagFollower::TPart;
    if (At.InMarkupText()) {
        if (!Text.empty() && Text.back() == '<') {
            Place.Kind = TCompletionPlace::TKind::Element;
            Place.Start = Text.size();
        } else
            ReferenceAtEnd(Text, Place);
        return Place;
    }
    // Anywhere else outside a tag (script, style sheet, comment) nothing is offered.
    if (!At.InTag())
        return Place;
    switch (Tag.Part()) {
    case TPart::Name:
        if (!Tag.EndTag())
            Place.Kind = TCompletionPlace::TKind::Element;
        break;
    case TPart::Inside:
    case TPart::AfterName:
    case TPart::AttributeName:
        Place.Kind = TCompletionPlace::TKind::Attribute;
        break;
    case TPart::BeforeValue:
    case TPart::Quoted:
    case TPart::Unquoted:
        // A reference may stand in a value too.
        if (Tag.Part() != TPart::BeforeValue && ReferenceAtEnd(Text.substr(Tag.WordStart()), Place)) {
            Place.Start += Tag.WordStart();
            Place.Element = Tag.Element();
            return Place;
        }
        Place.Kind = TCompletionPlace::TKind::Value;
        Place.Attribute = Tag.Attribute();
        // In BeforeValue, FQuote may still hold an earlier value's quote, so 0 is used instead.
        Place.Quote = Tag.Part() == TPart::BeforeValue ? 0 : Tag.Quote();
        break;
    default:
        break;
    }
    // End tags get no completion at all; Out, Open and Lost leave Kind None and return the empty
    // place.
    if (Place.Kind == TCompletionPlace::TKind::None || Tag.EndTag())
        return {};
    Place.Element = Tag.Element();
    // In "<div cl" the part is AttributeName with WordStart 5, so Word is "cl". Between words,
    // Start is the end of the text and Word is empty.
    const bool InWord = Tag.Part() == TPart::Name || Tag.Part() == TPart::AttributeName ||
                        Tag.Part() == TPart::Quoted || Tag.Part() == TPart::Unquoted;
    Place.Start = InWord ? Tag.WordStart() : Text.size();
    Place.Word = std::string(Text.substr(Place.Start));
    // FAttribute may name the attribute being typed or an earlier one; only Value uses it, so it
    // is cleared here.
    if (Place.Kind == TCompletionPlace::TKind::Attribute)
        Place.Attribute.clear();
    return Place;
}

std::vector<std::string_view> CompletionsFor(const TCompletionPlace& Place)
{
    std::vector<std::string_view> Names;
    // Names are kept in the table's order.
    const auto Take = [&](const auto& List) {
        for (std::string_view Name : List)
            if (StartsWithCaseless(Name, Place.Word))
                Names.push_back(Name);
    };
    switch (Place.Kind) {
    case TCompletionPlace::TKind::None:
        break;
    case TCompletionPlace::TKind::Element:
        Take(HtmlElementNames());
        break;
    case TCompletionPlace::TKind::Attribute:
        Take(HtmlAttributesOf(Lowered(Place.Element)));
        break;
    case TCompletionPlace::TKind::Value:
        Take(HtmlValueKeywords(Place.Element, Place.Attribute));
        break;
    case TCompletionPlace::TKind::Reference: {
        // Those in the Word's own case, HTML 4's first; then the others.
        std::vector<std::string_view> Groups[3];
        for (const THtmlReference& Reference : HtmlReferences()) {
            if (Reference.Name.starts_with(Place.Word))
                Groups[IsHtml4ReferenceName(Reference.Name) ? 0 : 1].push_back(Reference.Name);
            else if (StartsWithCaseless(Reference.Name, Place.Word))
                Groups[2].push_back(Reference.Name);
        }
        for (const auto& Group : Groups)
            Names.insert(Names.end(), Group.begin(), Group.end());
        break;
    }
    }
    return Names;
}
