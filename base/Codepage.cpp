#include "base/Codepage.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

// Bytes 0x80 to 0x9F; every other byte is the code point of the same number.
// 0x81, 0x8D, 0x8F, 0x90 and 0x9D have no character in the code page and
// keep their own number, which makes the mapping a bijection.
constexpr char16_t HighBlock[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

constexpr std::array<char16_t, 256> MakeTable()
{
    std::array<char16_t, 256> Table{};
    for (int B = 0; B < 256; ++B)
        Table[B] = B >= 0x80 && B < 0xA0 ? HighBlock[B - 0x80] : static_cast<char16_t>(B);
    return Table;
}

constexpr std::array<char16_t, 256> ToUnicode = MakeTable();

using TInverseEntry = std::pair<char16_t, unsigned char>;

// The inverse of the block 0x80 to 0x9F, sorted by character for a binary search.
constexpr std::array<TInverseEntry, 32> MakeInverse()
{
    std::array<TInverseEntry, 32> Inverse{};
    for (int I = 0; I < 32; ++I)
        Inverse[I] = {HighBlock[I], static_cast<unsigned char>(0x80 + I)};
    std::sort(Inverse.begin(), Inverse.end());
    return Inverse;
}

constexpr std::array<TInverseEntry, 32> FromHighBlock = MakeInverse();

} // namespace

char16_t Cp1252ToUnicode(unsigned char Byte)
{
    return ToUnicode[Byte];
}

bool UnicodeToCp1252(char16_t Char, unsigned char& Byte)
{
    if (Char < 0x80 || (Char >= 0xA0 && Char <= 0xFF)) {
        Byte = static_cast<unsigned char>(Char);
        return true;
    }
    const auto It = std::lower_bound(FromHighBlock.begin(), FromHighBlock.end(), Char,
                                     [](const TInverseEntry& E, char16_t C) { return E.first < C; });
    if (It == FromHighBlock.end() || It->first != Char)
        return false;
    Byte = It->second;
    return true;
}

std::u16string DecodeCp1252(std::string_view Bytes)
{
    std::u16string Text(Bytes.size(), u'\0');
    std::transform(Bytes.begin(), Bytes.end(), Text.begin(),
                   [](char B) { return ToUnicode[static_cast<unsigned char>(B)]; });
    return Text;
}

bool EncodeCp1252(std::u16string_view Text, std::string& Bytes, size_t& BadIndex)
{
    Bytes.clear();
    Bytes.reserve(Text.size());
    for (size_t I = 0; I < Text.size(); ++I) {
        unsigned char Byte;
        if (!UnicodeToCp1252(Text[I], Byte)) {
            BadIndex = I;
            return false;
        }
        Bytes += static_cast<char>(Byte);
    }
    return true;
}
