#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "base/LineBreaks.h"

using enum TLineBreak;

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
        // The bytes of a file in code page 1252 or UTF-8 give what its text gives.
        const std::string Bytes(C.Text.begin(), C.Text.end());
        SCOPED_TRACE(Bytes);
        for (const TLineBreaks& Breaks : {LineBreaksOf(C.Text), LineBreaksOf(std::string_view(Bytes))}) {
            EXPECT_EQ(Breaks.Common, C.Expected.Common);
            EXPECT_EQ(Breaks.Others, C.Expected.Others);
        }
        const auto Lines = static_cast<size_t>(std::count(Bytes.begin(), Bytes.end(), '\n')) + 1;
        for (const TLineTally& Tally : {TallyLines(C.Text), TallyLines(std::string_view(Bytes))}) {
            EXPECT_EQ(Tally.Lines, Lines);
            EXPECT_EQ(Tally.Common, C.Expected.Common);
        }
    }
}
