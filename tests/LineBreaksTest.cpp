#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "base/LineBreaks.h"
#include "base/Utf16Bytes.h"

using enum TLineBreak;

// The text's UTF-16 bytes, little- or big-endian.
std::string Utf16Bytes(std::u16string_view Text, bool BigEndian)
{
    std::string Bytes;
    for (const char16_t Unit : Text) {
        const char Low = static_cast<char>(Unit & 0xFF), High = static_cast<char>(Unit >> 8);
        Bytes += BigEndian ? High : Low;
        Bytes += BigEndian ? Low : High;
    }
    return Bytes;
}

TEST(LineBreaks, MostCommonBreakAndTheLinesThatDiffer)
{
    const struct {
        std::u16string Text;
        TLineBreaks Expected;
    } Cases[] = {
        {u"", {CrLf, {}}},
        {u"one line", {CrLf, {}}},
        {u"a\nb\n", {Lf, {}}},
        {u"a\r\nb\r\n", {CrLf, {}}},
        {u"<p>a</p>\n<p>b</p>\r\n", {CrLf, {{0, Lf}}}},
        {u"a\nb\nc\r\nd\n", {Lf, {{2, CrLf}}}},
        {u"a\r\nb\nc\r\nd\ne\n", {Lf, {{0, CrLf}, {2, CrLf}}}},
        // A carriage return alone ends no line.
        {u"a\rb\n\r\r\n", {CrLf, {{0, Lf}}}},
        {u"\r\r", {CrLf, {}}},
    };
    for (const auto& C : Cases) {
        // The bytes of a file in code page 1252 or UTF-8 give what its text
        // gives, and so do its UTF-16 bytes read where they lie.
        const std::string Bytes(C.Text.begin(), C.Text.end());
        SCOPED_TRACE(Bytes);
        const std::string Little = Utf16Bytes(C.Text, false), Big = Utf16Bytes(C.Text, true);
        for (const TLineBreaks& Breaks : {LineBreaksOf(C.Text), LineBreaksOf(std::string_view(Bytes)),
                                          LineBreaksOf(TUtf16Bytes(Little, false)),
                                          LineBreaksOf(TUtf16Bytes(Big, true))}) {
            EXPECT_EQ(Breaks.Common, C.Expected.Common);
            EXPECT_EQ(Breaks.Others, C.Expected.Others);
        }
        const auto Lines = static_cast<size_t>(std::count(Bytes.begin(), Bytes.end(), '\n')) + 1;
        for (const TLineTally& Tally : {TallyLines(C.Text), TallyLines(std::string_view(Bytes)),
                                        TallyLines(TUtf16Bytes(Little, false)), TallyLines(TUtf16Bytes(Big, true))}) {
            EXPECT_EQ(Tally.Lines, Lines);
            EXPECT_EQ(Tally.Common, C.Expected.Common);
        }
    }
}

// A line feed's byte inside another unit, or as the high byte of one, ends
// no line in UTF-16.
TEST(LineBreaks, Utf16BytesCountOnlyWholeLineFeeds)
{
    const std::u16string Text = u"\u010A\u0A00\u0D0A\u0A0D a\r\nb\n\u0A0A";
    for (const bool BigEndian : {false, true}) {
        const std::string Bytes = Utf16Bytes(Text, BigEndian);
        const TLineTally Tally = TallyLines(TUtf16Bytes(Bytes, BigEndian));
        EXPECT_EQ(Tally.Lines, 3u);
        EXPECT_EQ(Tally.Common, TLineBreak::CrLf);
    }
}
