// Abbreviations of markup as web developers write them for Emmet: element
// names, "#id", ".class", "[attr=value]", "{text}", the child ">", the sibling
// "+", the climb "^", repetition "*N" with "$" numbering, and groups "( )".
// "ul>li.item$*3" expands to a list of three items.
//
// What the parser does not read whole is no abbreviation: it says so, and the
// text stays as it is. Names that the abbreviation leaves out are implied
// where the element around says what goes in it ("li" in a list, "tr" in a
// table, "td" in a row, "option" in a select, "span" in a phrase, "div"
// elsewhere). A link gets an empty href and a picture an empty src and alt,
// as in Emmet. Void elements have no end tag.
//
// The markup comes indented: an element whose content holds anything but
// phrasing content goes on lines of its own, each child one step further in;
// phrasing content stays on one line.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

struct TAbbreviationLayout {
    std::string Indent;           // of the line the abbreviation stands on
    std::string Step = "\t";      // one level further in
    std::string LineBreak = "\n";
};

struct TExpansion {
    std::string Markup;
    // Where the caret goes: the first empty attribute value or element
    // content, else behind the markup.
    size_t Caret = 0;
};

// An abbreviation of a single plain word ("table") is one only when it names
// an element of HTML (TLoneNames::Known): a word of prose followed by Tab stays a
// word. Any is for a command that the user asks for.
enum class TLoneNames { Known, Any };

// The markup that Abbreviation (UTF-8) stands for; nothing when it is no
// abbreviation, or when it would make more than MaxExpandedElements elements.
std::optional<TExpansion> ExpandAbbreviation(std::string_view Abbreviation, const TAbbreviationLayout& Layout,
                                             TLoneNames LoneNames = TLoneNames::Known);

constexpr size_t MaxExpandedElements = 2000;

// Where the abbreviation that ends at the end of Before may begin: the
// longest stretch of characters that an abbreviation is made of, brackets
// and braces taken whole, spaces only inside them. It may still be none.
size_t AbbreviationStart(std::string_view Before);

// Whether Name is an element of HTML.
bool IsHtmlElementName(std::string_view Name);
