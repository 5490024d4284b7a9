// Characters to character references and back, for the editor's commands
// that rewrite a selection: "é" to "&eacute;" or "&#xE9;", and the
// references in a text to the characters they stand for.
//
// Written as references: every character from U+00A0 up, and the markup
// characters < > & ", so that the result reads as the same text wherever it
// goes in a page (in text or in a quoted value) and converts back exactly.
// Left as they are: the rest of ASCII (tabs and line breaks among it), the
// C1 controls U+0080 to U+009F (a browser reads "&#x80;" as the euro sign,
// not as U+0080) and a lone half of a surrogate pair (no reference stands
// for one).
//
// Read back: "&name;" for each of the standard's names, "&#123;" and
// "&#x7B;". Left as written: a name without its ";" (the old "&copy" that
// browsers still read, but which would take "&copyright" apart), an unknown
// name, and a number that is no character a page may hold: 0, a surrogate,
// one beyond U+10FFFF, a control but tab and line feed. A number from 0x80 to
// 0x9F reads as the character a browser shows for it (the Windows-1252
// reading), where there is one. Each reference is read once: "&amp;lt;" is
// "&lt;".
#pragma once

#include <string>
#include <string_view>

enum class TReferenceStyle {
    Named,    // "&eacute;" where the character has a name, else a number
    Numeric,  // "&#xE9;"
};

std::u16string ToReferences(std::u16string_view Text, TReferenceStyle Style);
std::u16string FromReferences(std::u16string_view Text);
