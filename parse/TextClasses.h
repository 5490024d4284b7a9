// The character classes of the text tokenizer (words, numbers, entities),
// shared by the tokenizers of parse/ that read HTML and CSS text the same
// way. For the units of parse/ only.
#pragma once

#include <array>
#include <cstdint>

namespace TextClasses {

// Character classes, one table lookup per byte.
enum : uint8_t {
    ccWordStart = 1 << 0,   // may start a word
    ccWordChar = 1 << 1,    // continues a word
    ccWordLinked = 1 << 2,  // may follow an apostrophe or hyphen inside a word
    ccNumberChar = 1 << 3,  // continues a number of the text tokenizer
    ccEntityChar = 1 << 4,  // continues an entity
    ccIdentChar = 1 << 5,   // continues a formula identifier
    ccDigit = 1 << 6,
};

constexpr bool IsLetter(int C) { return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z'); }
constexpr bool IsDigit(int C) { return C >= '0' && C <= '9'; }

constexpr std::array<uint8_t, 256> MakeClasses()
{
    std::array<uint8_t, 256> Table{};
    for (int C = 0; C < 256; ++C) {
        const bool Letter = IsLetter(C), Digit = IsDigit(C);
        const bool WordPunct = C == '!' || C == '(' || C == ')' || C == '*' || C == '_';
        uint8_t Bits = 0;
        if (Letter || WordPunct || C == ',')
            Bits |= ccWordStart;
        if (Letter || Digit || WordPunct || C == ' ')
            Bits |= ccWordChar;
        if (Letter || Digit || C == '_')
            Bits |= ccWordLinked;
        if (Digit || C == '+' || C == '-' || C == '.' || C == 'E' || C == 'e')
            Bits |= ccNumberChar;
        if (Letter || Digit || C == '#' || C == ';')
            Bits |= ccEntityChar;
        if (Letter || C == '2')
            Bits |= ccIdentChar;
        if (Digit)
            Bits |= ccDigit;
        Table[C] = Bits;
    }
    return Table;
}

constexpr std::array<uint8_t, 256> Classes = MakeClasses();

inline unsigned char At(const char* P) { return static_cast<unsigned char>(*P); }
inline bool Is(const char* P, uint8_t Class) { return (Classes[At(P)] & Class) != 0; }

} // namespace TextClasses
