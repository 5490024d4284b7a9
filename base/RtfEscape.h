// The one RTF escaping rule: how text is written into an RTF document so that
// a reader reads back the same text. The filters, the RTF writer and the
// coloured rendering of pasted text all write through it.
#pragma once

#include <string>
#include <string_view>

// The bytes that RTF keeps for itself: in text, each takes a backslash in front.
inline constexpr std::string_view RtfSpecialBytes = "\\{}";

constexpr bool IsRtfSpecial(char C)
{
    return C == '\\' || C == '{' || C == '}';
}

// The line break and the tab of RTF text; the space ends the control word.
inline constexpr std::string_view RtfLineBreak = "\\par ";
inline constexpr std::string_view RtfTab = "\\tab ";

// C, with a backslash in front when it is one of RtfSpecialBytes.
inline void AppendRtfEscaped(std::string& Out, char C)
{
    if (IsRtfSpecial(C))
        Out += '\\';
    Out += C;
}

// Text, each of RtfSpecialBytes with a backslash in front; every other byte
// as it is.
void AppendRtfEscaped(std::string& Out, std::string_view Text);

// "\'hh": one byte of the document's code page, in lower-case hex.
void AppendRtfHex(std::string& Out, unsigned char Byte);

// "\uN?": a character that the code page has no byte for, N its UTF-16 unit
// as a signed 16-bit number, "?" the one character that a reader without
// Unicode shows instead (one is RTF's default, "\uc1").
void AppendRtfUnicode(std::string& Out, char16_t C);
