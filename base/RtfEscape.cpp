#include "base/RtfEscape.h"

#include <cstdint>

void AppendRtfEscaped(std::string& Out, std::string_view Text)
{
    for (size_t From = 0;;) {
        const size_t Special = Text.find_first_of(RtfSpecialBytes, From);
        Out.append(Text.substr(From, Special - From));
        if (Special == std::string_view::npos)
            return;
        Out += '\\';
        Out += Text[Special];
        From = Special + 1;
    }
}

void AppendRtfHex(std::string& Out, unsigned char Byte)
{
    constexpr char Digits[] = "0123456789abcdef";
    Out += "\\'";
    Out += Digits[Byte >> 4];
    Out += Digits[Byte & 15];
}

void AppendRtfUnicode(std::string& Out, char16_t C)
{
    Out += "\\u";
    // U+20AC gives 8364, and U+FFFD gives -3.
    Out += std::to_string(static_cast<int16_t>(C));
    Out += '?';
}
