// The RTF escaping rule: what each kind of character becomes, and that the
// reader reads every escape back as the character it stands for.
#include <gtest/gtest.h>

#include <string>

#include "base/Codepage.h"
#include "base/Rtf.h"
#include "base/RtfEscape.h"

namespace {

std::u16string ReadBack(const std::string& Body)
{
    const std::vector<TRtfRun> Runs = ReadRtf("{\\rtf1\\ansi\\ansicpg1252 " + Body + "}");
    return Runs.empty() ? u"" : Runs.front().Text;
}

} // namespace

TEST(RtfEscape, OnlyRtfsOwnBytesTakeABackslash)
{
    struct TCase {
        std::string Text;
        std::string Escaped;
    };
    const TCase Cases[] = {
        {"plain text", "plain text"},
        {"\\", "\\\\"},
        {"{x}", "\\{x\\}"},
        {"a\\b{c}d", "a\\\\b\\{c\\}d"},
        {"}}{{", "\\}\\}\\{\\{"},
        {"\r\n\t\x81\xff;", "\r\n\t\x81\xff;"},  // line breaks and code page bytes are other rules'
        {"", ""},
    };
    for (const TCase& C : Cases) {
        std::string Whole, ByChar;
        AppendRtfEscaped(Whole, C.Text);
        for (const char Byte : C.Text)
            AppendRtfEscaped(ByChar, Byte);
        EXPECT_EQ(Whole, C.Escaped) << C.Text;
        EXPECT_EQ(ByChar, C.Escaped) << C.Text;
    }
}

TEST(RtfEscape, HexAndUnicodeEscapesHaveOneSpelling)
{
    const auto Hex = [](unsigned char B) { std::string S; AppendRtfHex(S, B); return S; };
    const auto Unicode = [](char16_t C) { std::string S; AppendRtfUnicode(S, C); return S; };
    EXPECT_EQ(Hex(0x0d), "\\'0d");
    EXPECT_EQ(Hex(0xab), "\\'ab");  // lower case, as the documents have always had it
    EXPECT_EQ(Hex(0), "\\'00");
    EXPECT_EQ(Unicode(0x4e00), "\\u19968?");
    EXPECT_EQ(Unicode(0x7fff), "\\u32767?");
    EXPECT_EQ(Unicode(0x8000), "\\u-32768?");  // RTF's numbers are signed 16-bit
    EXPECT_EQ(Unicode(0xffff), "\\u-1?");
}

TEST(RtfEscape, TheReaderReadsEveryEscapeBack)
{
    for (int B = 0x20; B < 0x100; ++B) {
        const auto Byte = static_cast<unsigned char>(B);
        std::string Escaped;
        if (B < 0x80)
            AppendRtfEscaped(Escaped, static_cast<char>(Byte));
        else
            AppendRtfHex(Escaped, Byte);
        EXPECT_EQ(ReadBack(Escaped), std::u16string(1, Cp1252ToUnicode(Byte))) << B;
    }
    for (const char16_t C : {u'\u0100', u'\u4e00', u'\u8000', u'\uffff', u'\u240d'}) {
        std::string Escaped;
        AppendRtfUnicode(Escaped, C);
        EXPECT_EQ(ReadBack(Escaped), std::u16string(1, C)) << static_cast<int>(C);
    }
    EXPECT_EQ(ReadBack(std::string(RtfLineBreak) + std::string(RtfTab)), u"\n\t");
}
