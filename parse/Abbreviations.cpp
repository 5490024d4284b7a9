/*
 * Expands an abbreviation such as "ul>li.x$*3" into indented markup, or gives no result when it
 * cannot. TParser reads the text into a tree of TNode items (elements, texts and parenthesised
 * groups) and fails on any syntax it does not accept or on text left over. TExpander walks that
 * tree into TOut nodes: it makes the copies, writes the "$" numbers, fills in implied names from
 * the parent element and stops at the depth and element limits. TWriter then turns the TOut nodes
 * into text, putting the caret at the first empty attribute value or empty element.
 * AbbreviationStart scans back from a caret to find where an abbreviation begins.
 */
#include "parse/Abbreviations.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "parse/HtmlNames.h"
#include "parse/PageTags.h"

namespace {

// Groups nest no deeper, nor elements: an abbreviation of a hundred
// parentheses is no abbreviation anyone writes, and the stacks of the parser
// and the writer stay small.
constexpr int MaxGroupDepth = 64;
// Expand compares this with its recursion depth, and every group level counts toward that depth as
// an element level does.
constexpr int MaxElementDepth = 256;

// Only ASCII letters are lowered and other bytes pass through, so every name comparison here
// ignores case only for ASCII.
std::string Lower(std::string_view Text)
{
    std::string Result(Text);
    for (char& C : Result)
        if (C >= 'A' && C <= 'Z')
            C = static_cast<char>(C - 'A' + 'a');
    return Result;
}

bool IsLetter(char C)
{
    return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z');
}

bool IsDigit(char C)
{
    return C >= '0' && C <= '9';
}

// What names, ids and classes are made of: "$" numbers, "@" says from where.
bool IsWordCharacter(char C)
{
    return IsLetter(C) || IsDigit(C) || C == '-' || C == '_' || C == ':' || C == '$' || C == '@';
}

// These are the characters AbbreviationStart walks back over. Brackets and braces are missing
// because it skips each "[...]" and "{...}" span whole, and a space stops it.
bool IsAbbreviationCharacter(char C)
{
    return IsWordCharacter(C) || C == '#' || C == '.' || C == '>' || C == '+' || C == '^' || C == '*' || C == '(' ||
           C == ')';
}

template <size_t N>
bool InList(const std::array<std::string_view, N>& List, std::string_view Name)
{
    return std::find(List.begin(), List.end(), Name) != List.end();
}

// Phrasing content that stays on its line with its neighbours.
constexpr std::array<std::string_view, 36> InlineElements = {
    "a",      "abbr",  "b",     "bdi",   "bdo",    "br",     "button", "cite",  "code",   "data",
    "del",    "dfn",   "em",    "i",     "img",    "input",  "ins",    "kbd",   "label",  "mark",
    "meter",  "output", "progress", "q", "s",      "samp",   "select", "small", "span",   "strong",
    "sub",    "sup",   "textarea", "time", "u",   "var",
};

struct TAttribute {
    std::string Name;
    std::string Value;
};

// The root and each "(...)" are Groups. An item made only of "{text}" is a Text. Parent lets "^"
// climb back up, and Children own the items below.
struct TNode {
    enum class TKind { Element, Text, Group };
    TKind Kind = TKind::Element;
    std::string Name;  // empty: implied by the element around
    std::string Id;
    std::vector<std::string> Classes;
    std::vector<TAttribute> Attributes;
    // The optional tells "{}", present but empty, apart from having no text at all.
    std::optional<std::string> Text;
    int Count = 0;  // 0: written once, with no number of its own
    std::vector<std::unique_ptr<TNode>> Children;
    TNode* Parent = nullptr;
};

// Recursive descent over FSource, with FAt as the cursor and FDepth counting the "(" currently
// open.
class TParser {
public:
    explicit TParser(std::string_view Source) : FSource(Source) {}

    std::unique_ptr<TNode> Parse()
    {
        auto Root = std::make_unique<TNode>();
        Root->Kind = TNode::TKind::Group;
        // Statement stops at ")", so an unmatched one such as "a)b" leaves FAt short of the end
        // and the parse fails.
        if (!Statement(*Root) || FAt != FSource.size())
            return nullptr;
        return Root;
    }

private:
    char Peek() const { return FAt < FSource.size() ? FSource[FAt] : '\0'; }
    bool Eat(char C)
    {
        if (Peek() != C)
            return false;
        ++FAt;
        return true;
    }

    static TNode* Add(TNode& Parent, std::unique_ptr<TNode> Child)
    {
        Child->Parent = &Parent;
        Parent.Children.push_back(std::move(Child));
        return Parent.Children.back().get();
    }

    // Items joined by ">", "+" and "^", read into Root, up to a ")" or the end.
    bool Statement(TNode& Root)
    {
        // Into is the node that new items go into, and Last is the item added most recently, which
        // ">" descends into. For "div>p+a^span", p and a go into div, and "^" brings span back to
        // the root.
        TNode* Into = &Root;
        std::unique_ptr<TNode> First = Item();
        if (!First)
            return false;
        TNode* Last = Add(*Into, std::move(First));
        while (FAt < FSource.size() && Peek() != ')') {
            if (Eat('>')) {
                // Into a group: into the last element it ends with, as deep
                // as it goes.
                if (Last->Kind == TNode::TKind::Group)
                    while (!Last->Children.empty())
                        Last = Last->Children.back().get();
                // A text can hold nothing, so a ">" after one fails the parse.
                if (Last->Kind == TNode::TKind::Text)
                    return false;
                Into = Last;
            } else if (Eat('+')) {
            } else if (Peek() == '^') {
                // Each "^" climbs one level but never above Root, so spare carets do nothing:
                // "a>b^^^c" puts c at the top level.
                while (Eat('^'))
                    if (Into != &Root)
                        Into = Into->Parent;
            } else {
                // Any other character, a space for one, fails the whole abbreviation.
                return false;
            }
            std::unique_ptr<TNode> Next = Item();
            if (!Next)
                return false;
            Last = Add(*Into, std::move(Next));
        }
        return true;
    }

    std::unique_ptr<TNode> Item()
    {
        if (Eat('(')) {
            // FDepth is lowered only after a matched ")". When a group fails the counter is not
            // restored, but the whole parse has already failed.
            if (++FDepth > MaxGroupDepth)
                return nullptr;
            auto Group = std::make_unique<TNode>();
            Group->Kind = TNode::TKind::Group;
            if (!Statement(*Group) || !Eat(')'))
                return nullptr;
            --FDepth;
            // A count written after a group, as in "(a+b)*2", repeats the group as a whole.
            if (Peek() == '*' && !Count(Group->Count))
                return nullptr;
            return Group;
        }
        auto Element = std::make_unique<TNode>();
        bool Some = false;
        // A name must start with a letter. An item such as ".c" or "#x" keeps an empty Name, and
        // Expand later fills it from ImpliedName.
        if (IsLetter(Peek())) {
            Word(Element->Name);
            Some = true;
        }
        for (;;) {
            const char C = Peek();
            if (C == '#') {
                ++FAt;
                // A second "#", or a "#" with no word after it, fails.
                if (!Element->Id.empty() || !Word(Element->Id))
                    return nullptr;
            } else if (C == '.') {
                ++FAt;
                // The class is added before Word checks it; if the word is empty the parse fails
                // anyway.
                if (!Word(Element->Classes.emplace_back()))
                    return nullptr;
            } else if (C == '[') {
                ++FAt;
                if (!Attributes(*Element))
                    return nullptr;
            } else if (C == '{') {
                // The text runs to the first "}" and has no escapes, so it can hold ">" or spaces
                // but never "}". A second "{...}" on the same item fails.
                const size_t Close = FSource.find('}', FAt);
                if (Element->Text || Close == std::string_view::npos)
                    return nullptr;
                Element->Text = std::string(FSource.substr(FAt + 1, Close - FAt - 1));
                FAt = Close + 1;
            } else if (C == '*') {
                // A count repeats something; it is nothing of its own.
                if (!Some || Element->Count || !Count(Element->Count))
                    return nullptr;
                continue;
            } else {
                break;
            }
            Some = true;
        }
        if (!Some)
            return nullptr;
        // Only an item with nothing but "{...}" becomes a bare text. "{hi}*2" becomes two texts,
        // since the text already set Some.
        if (Element->Name.empty() && Element->Id.empty() && Element->Classes.empty() && Element->Attributes.empty() &&
            Element->Text)
            Element->Kind = TNode::TKind::Text;
        return Element;
    }

    bool Word(std::string& Into)
    {
        const size_t Start = FAt;
        while (IsWordCharacter(Peek()))
            ++FAt;
        Into = std::string(FSource.substr(Start, FAt - Start));
        return FAt > Start;
    }

    // "*N", N from 1.
    bool Count(int& Into)
    {
        // The leading "*" is skipped here. The loop stops once Value passes MaxExpandedElements,
        // so the long cannot overflow, and any digits left over make the count fail. "*0" and a
        // "*" with no digits also fail.
        ++FAt;
        const size_t Start = FAt;
        long Value = 0;
        while (IsDigit(Peek()) && Value <= static_cast<long>(MaxExpandedElements))
            Value = Value * 10 + (FSource[FAt++] - '0');
        if (FAt == Start || IsDigit(Peek()) || Value < 1 || Value > static_cast<long>(MaxExpandedElements))
            return false;
        Into = static_cast<int>(Value);
        return true;
    }

    // After "[": name, name=value, name="value", name='value', up to "]".
    bool Attributes(TNode& Element)
    {
        for (;;) {
            // Spaces and tabs separate attributes. A name ends at a space, tab, "=", "]", a quote,
            // a bracket or a brace, so "[=x]" fails with an empty name.
            while (Peek() == ' ' || Peek() == '\t')
                ++FAt;
            if (Eat(']'))
                return true;
            const size_t Start = FAt;
            while (FAt < FSource.size() && std::string_view(" \t=]\"'[{}").find(FSource[FAt]) == std::string_view::npos)
                ++FAt;
            if (FAt == Start)
                return false;
            TAttribute Attribute{std::string(FSource.substr(Start, FAt - Start)), {}};
            // Without "=", the value stays empty, as for "[disabled]".
            if (Eat('=')) {
                const char Quote = Peek();
                // A quoted value runs to the next quote of the same kind and has no escapes. An
                // unquoted value ends at a space, tab, "]" or a quote.
                if (Quote == '"' || Quote == '\'') {
                    const size_t Close = FSource.find(Quote, FAt + 1);
                    if (Close == std::string_view::npos)
                        return false;
                    Attribute.Value = std::string(FSource.substr(FAt + 1, Close - FAt - 1));
                    FAt = Close + 1;
                } else {
                    const size_t ValueStart = FAt;
                    while (FAt < FSource.size() && std::string_view(" \t]\"'").find(FSource[FAt]) == std::string_view::npos)
                        ++FAt;
                    Attribute.Value = std::string(FSource.substr(ValueStart, FAt - ValueStart));
                }
            }
            // An "id" attribute, in any case, replaces the id given by "#". A "class" attribute
            // adds one class; one with an empty value is dropped entirely.
            if (Lower(Attribute.Name) == "id")
                Element.Id = Attribute.Value;
            else if (Lower(Attribute.Name) == "class" && !Attribute.Value.empty())
                Element.Classes.push_back(Attribute.Value);
            else
                Element.Attributes.push_back(std::move(Attribute));
        }
    }

    std::string_view FSource;
    size_t FAt = 0;
    int FDepth = 0;
};

// The copy of a repeated element or group being written: its number, from
// 1, of how many.
struct TNumber {
    int Index = 1;
    int Count = 1;
};

// Each run of "$" becomes the number, padded with zeros to the run's length;
// "@-" behind it counts down, "@N" from N.
std::string Numbered(std::string_view Text, TNumber Number)
{
    std::string Result;
    size_t I = 0;
    // For copy 2 of 5, "$$" gives "02", "$@-" gives 5-2+1=4, "$@3" gives 2-1+3=4 and "$@-3" gives
    // 5-2+3=6. The zero padding only widens a number and never cuts it.
    while (I < Text.size()) {
        if (Text[I] != '$') {
            Result += Text[I++];
            continue;
        }
        size_t Width = 0;
        while (I < Text.size() && Text[I] == '$')
            ++Width, ++I;
        bool Down = false;
        long Base = 1;
        // An "@" that has neither "-" nor a digit after it is still consumed, and Base stays 1.
        if (I < Text.size() && Text[I] == '@') {
            size_t J = I + 1;
            if (J < Text.size() && Text[J] == '-')
                Down = true, ++J;
            if (J < Text.size() && IsDigit(Text[J])) {
                Base = 0;
                // Reading stops once Base reaches a million, and any digits after that are copied
                // as plain text.
                while (J < Text.size() && IsDigit(Text[J]) && Base < 1000000)
                    Base = Base * 10 + (Text[J++] - '0');
            }
            I = J;
        }
        const long Value = Down ? Number.Count - Number.Index + Base : Number.Index - 1 + Base;
        std::string Digits = std::to_string(Value);
        if (Digits.size() < Width)
            Digits.insert(0, Width - Digits.size(), '0');
        Result += Digits;
    }
    return Result;
}

// At the top level Parent is empty, so the name is "div". For "ul>.x" it is "li", and inside an
// inline element such as "a" it is "span".
std::string ImpliedName(std::string_view Parent)
{
    const std::string Name = Lower(Parent);
    if (Name == "ul" || Name == "ol" || Name == "menu")
        return "li";
    if (Name == "table" || Name == "tbody" || Name == "thead" || Name == "tfoot")
        return "tr";
    if (Name == "tr")
        return "td";
    if (Name == "select" || Name == "optgroup" || Name == "datalist")
        return "option";
    if (InList(InlineElements, Name))
        return "span";
    return "div";
}

// An element or a text, with its copies made and its numbers written.
struct TOut {
    bool IsText = false;
    std::string Name;
    std::vector<TAttribute> Attributes;
    std::string Text;
    std::vector<TOut> Children;
};

// FElements counts every element and text made across one expansion; groups are not counted. Each
// call of ExpandAbbreviation uses a fresh expander.
class TExpander {
public:
    bool Expand(const TNode& Node, std::string_view Parent, TNumber Number, std::vector<TOut>& Into, int Depth = 0)
    {
        if (Depth > MaxElementDepth)
            return false;
        // A node with no count is written once and keeps the number of the copy around it. A count
        // gives each copy its own number, so "ul>li*3>a{$}" writes 1, 2 and 3 in the links.
        const int Copies = std::max(Node.Count, 1);
        for (int Index = 1; Index <= Copies; ++Index) {
            const TNumber Own = Node.Count ? TNumber{Index, Node.Count} : Number;
            // Children of a group get the group's own Parent name, so implied names inside a group
            // follow the element around the group.
            if (Node.Kind == TNode::TKind::Group) {
                for (const auto& Child : Node.Children)
                    if (!Expand(*Child, Parent, Own, Into, Depth + 1))
                        return false;
                continue;
            }
            if (++FElements > MaxExpandedElements)
                return false;
            TOut Out;
            if (Node.Kind == TNode::TKind::Text) {
                Out.IsText = true;
                Out.Text = Numbered(*Node.Text, Own);
                Into.push_back(std::move(Out));
                continue;
            }
            // The name gets numbers written into it, like the id, the classes and the attributes.
            Out.Name = Node.Name.empty() ? ImpliedName(Parent) : Numbered(Node.Name, Own);
            if (!Node.Id.empty())
                Out.Attributes.push_back({"id", Numbered(Node.Id, Own)});
            // All classes are joined by single spaces into one class attribute. It comes after the
            // id and before the other attributes.
            if (!Node.Classes.empty()) {
                std::string Classes;
                for (const std::string& Class : Node.Classes)
                    Classes += (Classes.empty() ? "" : " ") + Numbered(Class, Own);
                Out.Attributes.push_back({"class", Classes});
            }
            for (const TAttribute& Attribute : Node.Attributes)
                Out.Attributes.push_back({Numbered(Attribute.Name, Own), Numbered(Attribute.Value, Own)});
            // Missing href, src and alt are added with empty values, and the writer later puts the
            // caret into the first of those.
            AddUsualAttributes(Out);
            // An element's own text comes before its child elements.
            if (Node.Text) {
                TOut Text;
                Text.IsText = true;
                Text.Text = Numbered(*Node.Text, Own);
                Out.Children.push_back(std::move(Text));
            }
            for (const auto& Child : Node.Children)
                if (!Expand(*Child, Out.Name, Own, Out.Children, Depth + 1))
                    return false;
            // A void element holds nothing: content for one is a mistake.
            if (IsVoidElement(Lower(Out.Name)) && !Out.Children.empty())
                return false;
            Into.push_back(std::move(Out));
        }
        return true;
    }

private:
    static void AddUsualAttributes(TOut& Out)
    {
        const auto Has = [&](std::string_view Name) {
            return std::any_of(Out.Attributes.begin(), Out.Attributes.end(),
                               [&](const TAttribute& A) { return Lower(A.Name) == Name; });
        };
        const std::string Name = Lower(Out.Name);
        if (Name == "a" && !Has("href"))
            Out.Attributes.push_back({"href", ""});
        if (Name == "img") {
            if (!Has("src"))
                Out.Attributes.push_back({"src", ""});
            if (!Has("alt"))
                Out.Attributes.push_back({"alt", ""});
        }
    }

    size_t FElements = 0;
};

// Texts count as inline, and so does any element on the list whose children are all inline,
// checked recursively.
bool IsInline(const TOut& Node)
{
    if (Node.IsText)
        return true;
    if (!InList(InlineElements, Lower(Node.Name)))
        return false;
    return std::all_of(Node.Children.begin(), Node.Children.end(), IsInline);
}

class TWriter {
public:
    explicit TWriter(const TAbbreviationLayout& Layout) : FLayout(Layout) {}

    void Nodes(const std::vector<TOut>& Nodes, size_t Depth)
    {
        // Siblings share one line only if all of them are inline. Otherwise each sibling after the
        // first starts a new line at this Depth.
        const bool OneLine = std::all_of(Nodes.begin(), Nodes.end(), IsInline);
        for (size_t I = 0; I < Nodes.size(); ++I) {
            if (I > 0 && !OneLine)
                NewLine(Depth);
            Node(Nodes[I], Depth);
        }
    }

    // With no empty place the caret goes at the end of the markup.
    TExpansion Result() { return {FMarkup, FCaret.value_or(FMarkup.size())}; }

private:
    // Each line starts with the layout's fixed Indent and then one Step per level of depth.
    void NewLine(size_t Depth)
    {
        FMarkup += FLayout.LineBreak;
        FMarkup += FLayout.Indent;
        for (size_t I = 0; I < Depth; ++I)
            FMarkup += FLayout.Step;
    }

    // Only the first empty place is kept, so the caret goes to the earliest one in the text.
    void EmptyPlace()
    {
        if (!FCaret)
            FCaret = FMarkup.size();
    }

    void Node(const TOut& Node, size_t Depth)
    {
        if (Node.IsText) {
            FMarkup += Node.Text;
            return;
        }
        FMarkup += '<' + Node.Name;
        for (const TAttribute& Attribute : Node.Attributes) {
            // The value is quoted with double quotes unless it contains one, in which case single
            // quotes are used.
            const char Quote = Attribute.Value.find('"') == std::string::npos ? '"' : '\'';
            FMarkup += ' ' + Attribute.Name + '=' + Quote;
            // The caret lands between the quotes, as in `<a href="|">`.
            if (Attribute.Value.empty())
                EmptyPlace();
            FMarkup += Attribute.Value + Quote;
        }
        FMarkup += '>';
        // Void elements get no closing tag and no content.
        if (IsVoidElement(Lower(Node.Name)))
            return;
        // An empty element puts the caret between its tags, as in `<div>|</div>`. Inline children
        // stay on the tag's line. Otherwise each child goes on its own line one Step deeper, and
        // the closing tag goes back to Depth.
        if (Node.Children.empty()) {
            EmptyPlace();
        } else if (std::all_of(Node.Children.begin(), Node.Children.end(), IsInline)) {
            Nodes(Node.Children, Depth + 1);
        } else {
            for (const TOut& Child : Node.Children) {
                NewLine(Depth + 1);
                this->Node(Child, Depth + 1);
            }
            NewLine(Depth);
        }
        FMarkup += "</" + Node.Name + '>';
    }

    const TAbbreviationLayout& FLayout;
    std::string FMarkup;
    std::optional<size_t> FCaret;
};

} // namespace

bool IsHtmlElementName(std::string_view Name)
{
    // The binary search needs the names sorted as lowercase strings compare.
    const std::span<const std::string_view> Names = HtmlElementNames();
    return std::binary_search(Names.begin(), Names.end(), Lower(Name));
}

std::optional<TExpansion> ExpandAbbreviation(std::string_view Abbreviation, const TAbbreviationLayout& Layout,
                                             TLoneNames LoneNames)
{
    const std::unique_ptr<TNode> Root = TParser(Abbreviation).Parse();
    if (!Root)
        return std::nullopt;
    // With Known, a lone word made only of word characters that is no HTML element name, such as
    // "foo", gives no expansion. "foo.x" or "foo>p" still expand.
    if (LoneNames == TLoneNames::Known &&
        std::all_of(Abbreviation.begin(), Abbreviation.end(), IsWordCharacter) &&
        !IsHtmlElementName(Abbreviation))
        return std::nullopt;
    std::vector<TOut> Nodes;
    // The root is passed an empty parent name, so top-level implied names come out as "div".
    if (!TExpander().Expand(*Root, "", {}, Nodes))
        return std::nullopt;
    TWriter Writer(Layout);
    Writer.Nodes(Nodes, 0);
    return Writer.Result();
}

size_t AbbreviationStart(std::string_view Before)
{
    // The scan walks back from the end over abbreviation characters. A "]" or "}" jumps to the
    // nearest opening before it, without counting nesting, so spaces inside them stay in. For "see
    // ul>li[title=a b]" it returns 4, the index of "u".
    size_t Start = Before.size();
    while (Start > 0) {
        const char C = Before[Start - 1];
        if (C == ']' || C == '}') {
            const size_t Open = Before.rfind(C == ']' ? '[' : '{', Start - 1);
            // If no opening is found, the scan stops just after the unmatched closing character.
            if (Open == std::string_view::npos)
                break;
            Start = Open;
        } else if (IsAbbreviationCharacter(C)) {
            --Start;
        } else {
            break;
        }
    }
    return Start;
}
