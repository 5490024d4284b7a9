/*
 * Holds one style per token kind in a table indexed by TStyleKind, and turns those styles into
 * RTF: a document's colour table, the control words that open a styled group, and the format a run
 * reads back as. RtfColourTable and RtfGroupOpen build the colour table the same way, from the
 * document's Kinds in order, so a colour's place in the written table is its \cf number in each
 * group.
 */
#include "colour/Styles.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <vector>

namespace {

constexpr TStyleColour Black{0, 0, 0};
constexpr TStyleColour Navy{0, 0, 128};
constexpr TStyleColour Purple{128, 0, 128};
constexpr TStyleColour Green{0, 128, 0};
constexpr TStyleColour Maroon{128, 0, 0};
constexpr TStyleColour Blue{0, 0, 225};
constexpr TStyleColour Teal{0, 112, 112};
constexpr TStyleColour Brown{128, 64, 0};

struct TStyleEntry {
    TStyleKind Kind;
    TStyle Style;
};

// In the order of TStyleKind.
constexpr std::array<TStyleEntry, StyleKindCount> Styles{{
    {TStyleKind::Text, {}},
    {TStyleKind::Comment, {Navy, false, true, 0}},
    {TStyleKind::Tag, {std::nullopt, true, false, 1}},
    {TStyleKind::SpecialTag, {Purple, true, false, 1}},
    {TStyleKind::Entity, {Green, false, false, 0}},
    {TStyleKind::CssGroup, {Purple, false, false, 1}},
    {TStyleKind::CssWord, {Black, true, false, 1}},
    {TStyleKind::Number, {Black, false, false, 0}},
    {TStyleKind::Name, {Blue, false, false, 0}},
    {TStyleKind::Operator, {Green, false, false, 0}},
    {TStyleKind::Quoted, {Maroon, false, false, 0}},
    {TStyleKind::ScriptKeyword, {Blue, false, false, 0}},
    {TStyleKind::ScriptString, {Maroon, false, false, 0}},
    {TStyleKind::ScriptNumber, {Teal, false, false, 0}},
    {TStyleKind::ScriptRegExp, {Brown, false, false, 0}},
}};

std::vector<TStyleColour> ColourTable(const TDocumentStyles& Document)
{
    // Black always comes first, at index 0, and each later colour is added once, at its first use.
    // For the HTML kinds the colours are Navy, none, Purple, Green, Purple again and Black again,
    // which give Black, Navy, Purple, Green.
    std::vector<TStyleColour> Table{Black};
    for (const TStyleKind Kind : Document.Kinds) {
        const std::optional<TStyleColour>& Colour = StyleOf(Kind).Colour;
        if (Colour && std::find(Table.begin(), Table.end(), *Colour) == Table.end())
            Table.push_back(*Colour);
    }
    return Table;
}

} // namespace

const TStyle& StyleOf(TStyleKind Kind)
{
    // Indexes by the enum's value; the assert holds only while the entries keep the enum's order.
    const TStyleEntry& Entry = Styles[static_cast<size_t>(Kind)];
    assert(Entry.Kind == Kind);
    return Entry.Style;
}

std::string RtfColourTable(const TDocumentStyles& Document)
{
    std::string Table = "{\\colortbl";
    for (const TStyleColour& C : ColourTable(Document))
        Table += "\\red" + std::to_string(C.Red) + "\\green" + std::to_string(C.Green) + "\\blue" +
                 std::to_string(C.Blue) + ";";
    return Table + "}";
}

std::string RtfGroupOpen(const TDocumentStyles& Document, TStyleKind Kind)
{
    const TStyle& Style = StyleOf(Kind);
    std::string Open = "{";
    if (Style.SmallerBy != 0)
        Open += "\\fs" + std::to_string(Document.HalfPoints - 2 * Style.SmallerBy);
    if (Style.Colour) {
        const std::vector<TStyleColour> Table = ColourTable(Document);
        // Kind's colour must be in the document's table, which holds only the colours of its
        // Kinds. SpecialTag's Purple in the HTML document sits at index 2, so the group gets \cf2.
        const auto Index = std::find(Table.begin(), Table.end(), *Style.Colour) - Table.begin();
        assert(Index < static_cast<ptrdiff_t>(Table.size()));
        Open += "\\cf" + std::to_string(Index);
    }
    if (Style.Bold)
        Open += "\\b";
    if (Style.Italic)
        Open += "\\i";
    return Open;
}

TRtfFormat DocumentRtfFormat(const TDocumentStyles& Document, TStyleKind Kind)
{
    const TStyle& Style = StyleOf(Kind);
    TRtfFormat Format;
    Format.Bold = Style.Bold;
    Format.Italic = Style.Italic;
    if (Style.Colour)
        Format.Color = {Style.Colour->Red, Style.Colour->Green, Style.Colour->Blue};
    // Set even when SmallerBy is 0, so a run always carries the document's size. Without a style
    // colour, Format.Color stays as TRtfFormat constructs it.
    Format.HalfPoints = Document.HalfPoints - 2 * Style.SmallerBy;
    return Format;
}
