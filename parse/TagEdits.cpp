/*
 * Makes the text edits behind the tag commands, on views of a page's text. IsCommentedOut decides
 * which way ToggleComment goes. Markup and style sheets are judged on the stretch without its
 * surrounding white space, which stays outside the comment. Scripts are judged line by line, with
 * blank lines left alone. WrapTagsOf reads what the user typed for a start tag, builds the end tag
 * from its name and notes the first empty quoted value.
 */
#include "parse/TagEdits.h"

#include <algorithm>
#include <vector>

namespace {

bool IsBlank(char16_t C)
{
    return C == u' ' || C == u'\t' || C == u'\n' || C == u'\r' || C == u'\f';
}

struct TMarkers {
    std::u16string_view Open;
    std::u16string_view Close;
};

TMarkers MarkersOf(TCommentKind Kind)
{
    if (Kind == TCommentKind::StyleSheet)
        return {u"/*", u"*/"};
    return {u"<!--", u"-->"};
}

// Text without the white space around it, and how much of it was before.
std::u16string_view Trimmed(std::u16string_view Text, size_t& Lead)
{
    Lead = 0;
    while (Lead < Text.size() && IsBlank(Text[Lead]))
        ++Lead;
    size_t End = Text.size();
    while (End > Lead && IsBlank(Text[End - 1]))
        --End;
    return Text.substr(Lead, End - Lead);
}

// Every "\n" ends a line, so "a\n" gives "a" and an empty line, and "" gives one empty line.
std::vector<std::u16string_view> LinesOf(std::u16string_view Text)
{
    std::vector<std::u16string_view> Lines;
    for (size_t Start = 0;;) {
        const size_t End = Text.find(u'\n', Start);
        Lines.push_back(Text.substr(Start, End == std::u16string_view::npos ? End : End - Start));
        if (End == std::u16string_view::npos)
            return Lines;
        Start = End + 1;
    }
}

size_t IndentOf(std::u16string_view Line)
{
    size_t At = 0;
    while (At < Line.size() && (Line[At] == u' ' || Line[At] == u'\t'))
        ++At;
    return At;
}

bool IsBlankLine(std::u16string_view Line)
{
    return std::all_of(Line.begin(), Line.end(), IsBlank);
}

std::optional<std::u16string> ToggleLineComments(std::u16string_view Text)
{
    const std::vector<std::u16string_view> Lines = LinesOf(Text);
    // One choice for all lines: they all lose "//" only when every non-blank line starts with it,
    // so in a mixed stretch each line is commented again.
    const bool Commented = IsCommentedOut(Text, TCommentKind::Script);
    size_t Indent = std::u16string_view::npos;
    for (std::u16string_view Line : Lines)
        if (!IsBlankLine(Line))
            Indent = std::min(Indent, IndentOf(Line));
    // Every line is blank, so there is no indentation to put "// " at.
    if (Indent == std::u16string_view::npos)
        return std::nullopt;
    std::u16string Result;
    for (size_t I = 0; I < Lines.size(); ++I) {
        std::u16string Line(Lines[I]);
        if (!IsBlankLine(Line)) {
            if (Commented) {
                const size_t At = IndentOf(Line);
                // Takes off "//" and the space after it if there is one: "  // x" and "  //x" both
                // become "  x".
                Line.erase(At, At + 2 < Line.size() && Line[At + 2] == u' ' ? 3 : 2);
            } else {
                // Each non-blank line is indented at least Indent, so the markers all stand in one
                // column inside the leading blanks.
                Line.insert(Indent, u"// ");
            }
        }
        Result += Line;
        if (I + 1 < Lines.size())
            Result += u'\n';
    }
    return Result;
}

} // namespace

bool IsCommentedOut(std::u16string_view Text, TCommentKind Kind)
{
    if (Kind == TCommentKind::Script) {
        bool Any = false;
        for (std::u16string_view Line : LinesOf(Text)) {
            if (IsBlankLine(Line))
                continue;
            if (Line.substr(IndentOf(Line), 2) != u"//")
                return false;
            Any = true;
        }
        return Any;
    }
    const TMarkers Markers = MarkersOf(Kind);
    size_t Lead;
    const std::u16string_view Core = Trimmed(Text, Lead);
    // The core must hold both markers apart, so "<!-->" (5 units, less than 7) is not taken as a
    // comment whose markers overlap.
    if (Core.size() < Markers.Open.size() + Markers.Close.size() || Core.substr(0, Markers.Open.size()) != Markers.Open)
        return false;
    // One comment: the first end of one is the stretch's end.
    return Core.find(Markers.Close, Markers.Open.size()) == Core.size() - Markers.Close.size();
}

std::optional<std::u16string> ToggleComment(std::u16string_view Text, TCommentKind Kind)
{
    if (Kind == TCommentKind::Script)
        return ToggleLineComments(Text);
    const TMarkers Markers = MarkersOf(Kind);
    size_t Lead;
    const std::u16string_view Core = Trimmed(Text, Lead);
    const std::u16string_view Before = Text.substr(0, Lead), After = Text.substr(Lead + Core.size());
    std::u16string Result(Before);
    if (IsCommentedOut(Text, Kind)) {
        std::u16string_view Inner = Core.substr(Markers.Open.size(), Core.size() - Markers.Open.size() - Markers.Close.size());
        // Only the single space that commenting out adds is taken from each side: "<!--  x -->"
        // gives " x".
        if (!Inner.empty() && Inner.front() == u' ')
            Inner.remove_prefix(1);
        if (!Inner.empty() && Inner.back() == u' ')
            Inner.remove_suffix(1);
        Result += Inner;
    } else {
        // A browser also ends a comment at "--!>".
        if (Core.find(Markers.Close) != std::u16string_view::npos ||
            (Kind == TCommentKind::Markup && Core.find(u"--!>") != std::u16string_view::npos))
            return std::nullopt;
        // The check above makes the added close marker the first one in the result, so
        // IsCommentedOut holds for it and a second call gives the core back.
        Result += Markers.Open;
        Result += u' ';
        Result += Core;
        Result += u' ';
        Result += Markers.Close;
    }
    Result += After;
    return Result;
}

std::optional<TWrapTags> WrapTagsOf(std::string_view Typed)
{
    const auto Blank = [](char C) { return C == ' ' || C == '\t' || C == '\n' || C == '\r'; };
    // Only what stands between the angle brackets is kept: "<div class=x/>" becomes "div class=x",
    // with the slash of the empty-element form dropped.
    while (!Typed.empty() && Blank(Typed.front()))
        Typed.remove_prefix(1);
    while (!Typed.empty() && Blank(Typed.back()))
        Typed.remove_suffix(1);
    if (!Typed.empty() && Typed.front() == '<')
        Typed.remove_prefix(1);
    if (!Typed.empty() && Typed.back() == '>')
        Typed.remove_suffix(1);
    while (!Typed.empty() && (Blank(Typed.back()) || Typed.back() == '/'))
        Typed.remove_suffix(1);
    const auto Letter = [](char C) { return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z'); };
    const auto NameCharacter = [&](char C) {
        return Letter(C) || (C >= '0' && C <= '9') || C == '-' || C == '_' || C == ':' || C == '.';
    };
    // The name must begin with an ASCII letter, so empty input gives nothing.
    if (Typed.empty() || !Letter(Typed.front()))
        return std::nullopt;
    size_t NameEnd = 1;
    while (NameEnd < Typed.size() && NameCharacter(Typed[NameEnd]))
        ++NameEnd;
    if (NameEnd < Typed.size() && !Blank(Typed[NameEnd]))
        return std::nullopt;
    TWrapTags Tags;
    Tags.Name = std::string(Typed.substr(0, NameEnd));
    Tags.Start = "<" + std::string(Typed) + ">";
    Tags.End = "</" + Tags.Name + ">";
    char Quote = 0;
    for (size_t I = NameEnd; I < Typed.size(); ++I) {
        const char C = Typed[I];
        if (Quote) {
            if (C == Quote)
                Quote = 0;
        } else if (C == '"' || C == '\'') {
            if (I + 1 < Typed.size() && Typed[I + 1] == C && Typed[I - 1] == '=' &&
                Tags.EmptyValue == std::string::npos)
                Tags.EmptyValue = I + 2;  // behind "<" and the opening quote
            Quote = C;
        } else if (C == '<' || C == '>') {
            return std::nullopt;
        }
    }
    if (Quote)
        return std::nullopt;
    return Tags;
}
