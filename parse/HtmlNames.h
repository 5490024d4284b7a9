// The names of HTML that the editor offers and reads: the elements, the
// attributes of each, the keywords of some attributes' values, and the named
// character references. They come from maintained lists (see
// scripts/html-names and the licence notes in parse/HtmlNames.LICENSES),
// turned into the table parse/HtmlNameTables.h that is committed, so that
// building needs no network.
#pragma once

#include <span>
#include <string_view>
#include <vector>

// Every element name, in lower case, sorted.
std::span<const std::string_view> HtmlElementNames();
// The attributes that go on any element.
std::span<const std::string_view> HtmlGlobalAttributes();
// The attributes that may go on Element (lower case): its own and the
// global ones, sorted, each once; the global ones alone for an element the
// table does not know.
std::vector<std::string_view> HtmlAttributesOf(std::string_view Element);
// The keywords that Attribute's value takes on Element (both lower case),
// sorted; none where the value is free text.
std::span<const std::string_view> HtmlValueKeywords(std::string_view Element, std::string_view Attribute);
// An attribute whose presence alone says what it means ("disabled").
bool IsBooleanAttribute(std::string_view Attribute);

// A named character reference: its name without "&" and ";", and the one or
// two characters it stands for.
struct THtmlReference {
    std::string_view Name;
    std::u16string_view Characters;
};
// Every name, sorted as bytes (upper case first).
std::span<const THtmlReference> HtmlReferences();
// Whether Name is one of HTML 4's 252 names ("eacute", "nbsp"), the ones
// people know best.
bool IsHtml4ReferenceName(std::string_view Name);
// The characters of the reference Name (case counts), empty for none.
std::u16string_view HtmlReferenceCharacters(std::string_view Name);
// The name to write for the characters at the start of Text: the longest
// that has one (a pair before its first character alone), the one people
// know best where there are several (HTML 4's "nbsp", not
// "NonBreakingSpace"). Empty Name where the first character has none.
THtmlReference HtmlReferenceFor(std::u16string_view Text);
