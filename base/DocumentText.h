// The document's text between the bytes of its file and the edit control.
// The control holds Unicode text with one "\n" per line break; the file holds
// bytes in an encoding, with its lines ended in its own style. Everything
// that crosses between the two goes through here, so that a file comes back
// byte for byte and the rule for each kind of character lives in one place.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/Encoding.h"

// A carriage return that ends no line, as the control shows it. Code page
// 1252 has no byte for it, so it cannot be mistaken for a typed character on
// the way back; it goes back to the file as the carriage return it was.
constexpr char16_t ShownCarriageReturn = 0x240D;

// Decoded file text as a document's runs hold it: CR LF and LF as "\n", a
// lone CR kept.
std::u16string RunTextOf(std::u16string_view FileText);
// Decoded file text to the control's text: CR LF and LF as "\n", a lone CR
// as ShownCarriageReturn.
std::u16string ControlTextOf(std::u16string_view FileText);

// What becomes of a character that the encoding has no bytes for. (The
// coloured rendering of pasted text keeps such characters aside itself, in
// TStandIns, since it puts them back as RTF escapes.)
enum class TUnwritable {
    // Encoding stops at it: a save must lose nothing.
    Refuse,
    // "?" in its place: for the scans that only look for markup.
    Question,
};

struct TEncodedText {
    std::string Bytes;
    // Refuse: the index in the text of the first character with no bytes,
    // or npos when there is none. Bytes then ends before that character.
    size_t BadIndex = std::string::npos;
};

// The control's text (or a part of it) to the bytes of its file: each "\n"
// as LineBreak, ShownCarriageReturn as CR, in Encoding. BadIndex counts in
// the control's text.
TEncodedText FileBytesOf(std::u16string_view ControlText, const TEncoding& Encoding, std::string_view LineBreak,
                         TUnwritable Policy);
