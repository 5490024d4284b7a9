/*
 * Tests the code page 1252 conversions. Cp1252ToUnicode maps a byte to one UTF-16 unit,
 * UnicodeToCp1252 reports whether a unit has a byte and writes that byte, and
 * DecodeCp1252/EncodeCp1252 apply these over whole strings. The checks cover round trips, known
 * pairs, exactly 256 encodable units, and stopping at the first unit with no byte.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/Codepage.h"

namespace {

// Byte i of the result is i, so decoding it visits every table entry in order.
std::string AllBytes()
{
    std::string Bytes;
    for (int B = 0; B < 256; ++B)
        Bytes += static_cast<char>(B);
    return Bytes;
}

} // namespace

TEST(Codepage, EveryByteRoundTrips)
{
    for (int B = 0; B < 256; ++B) {
        unsigned char Back = 0;
        ASSERT_TRUE(UnicodeToCp1252(Cp1252ToUnicode(static_cast<unsigned char>(B)), Back)) << B;
        EXPECT_EQ(Back, B);
    }
}

TEST(Codepage, KnownBytes)
{
    const struct {
        unsigned char Byte;
        char16_t Char;
    } Cases[] = {
        {0x00, u'\0'},     {0x09, u'\t'},     {0x0D, u'\r'},     {0x41, u'A'},      {0x7F, 0x007F},
        {0x80, 0x20AC},    {0x85, 0x2026},    {0x8A, 0x0160},    {0x92, 0x2019},    {0x96, 0x2013},
        {0x99, 0x2122},    {0x9F, 0x0178},    {0xA0, 0x00A0},    {0xE9, 0x00E9},    {0xFF, 0x00FF},
        // The five bytes the code page leaves undefined stand for the C1
        // controls of the same number.
        {0x81, 0x0081},    {0x8D, 0x008D},    {0x8F, 0x008F},    {0x90, 0x0090},    {0x9D, 0x009D},
    };
    for (const auto& C : Cases) {
        EXPECT_EQ(Cp1252ToUnicode(C.Byte), C.Char) << int(C.Byte);
        unsigned char Byte = 0;
        EXPECT_TRUE(UnicodeToCp1252(C.Char, Byte));
        EXPECT_EQ(Byte, C.Byte);
    }
}

// The inverse is exact: 256 characters have a byte, and each of them is the
// character of that byte.
TEST(Codepage, ExactlyTheCharactersOfTheTableHaveBytes)
{
    int WithByte = 0;
    // Every UTF-16 unit is scanned, including surrogate halves, so any unit outside the table must
    // be refused.
    for (int C = 0; C <= 0xFFFF; ++C) {
        unsigned char Byte;
        if (UnicodeToCp1252(static_cast<char16_t>(C), Byte)) {
            ++WithByte;
            EXPECT_EQ(Cp1252ToUnicode(Byte), C);
        }
    }
    EXPECT_EQ(WithByte, 256);
}

TEST(Codepage, CharactersWithoutAByte)
{
    for (const char16_t C : {char16_t(0x0080), char16_t(0x0082), char16_t(0x009F), char16_t(0x0100),
                             char16_t(0x2011), char16_t(0x4E2D), char16_t(0xD83D), char16_t(0xFFFD)}) {
        unsigned char Byte = 0x55;
        EXPECT_FALSE(UnicodeToCp1252(C, Byte)) << int(C);
    }
}

TEST(Codepage, WholeTextsRoundTrip)
{
    const std::string Bytes = AllBytes();
    const std::u16string Text = DecodeCp1252(Bytes);
    ASSERT_EQ(Text.size(), 256u);
    // Indices 0x7E to 0x81: the two highest ASCII bytes pass through unchanged, 0x80 gives U+20AC,
    // and undefined 0x81 gives its C1 control.
    EXPECT_EQ(Text.substr(0x7E, 4), (std::u16string{0x7E, 0x7F, 0x20AC, 0x81}));
    // Back and BadIndex start with other values, so the checks show that encoding replaces Back's
    // contents and that success leaves BadIndex untouched.
    std::string Back = "left over";
    size_t BadIndex = 99;
    EXPECT_TRUE(EncodeCp1252(Text, Back, BadIndex));
    EXPECT_EQ(Back, Bytes);
    EXPECT_EQ(BadIndex, 99u);
}

TEST(Codepage, EncodeStopsAtTheFirstCharacterWithoutAByte)
{
    const struct {
        std::u16string Text;
        size_t BadIndex;
        std::string Before;
    } Cases[] = {
        {u"\u0100", 0, ""},
        {u"ab\u20ACc\u0100d\u0101", 4, "ab\x80" "c"},
        {u"caf\u00e9 \u2011", 5, "caf\xe9 "},
        {u"\U0001F600", 0, ""},
    };
    for (const auto& C : Cases) {
        std::string Bytes;
        size_t BadIndex = 0;
        // BadIndex counts UTF-16 units. In the second case, a, b, U+20AC and c take indices 0 to
        // 3, so U+0100 is at 4. The bytes before it stay in the output.
        EXPECT_FALSE(EncodeCp1252(C.Text, Bytes, BadIndex));
        EXPECT_EQ(BadIndex, C.BadIndex);
        EXPECT_EQ(Bytes, C.Before);
    }
}
