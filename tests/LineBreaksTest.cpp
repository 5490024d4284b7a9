#include <gtest/gtest.h>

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
        const TLineBreaks Breaks = LineBreaksOf(C.Text);
        EXPECT_EQ(Breaks.Common, C.Expected.Common) << std::string(C.Text.begin(), C.Text.end());
        EXPECT_EQ(Breaks.Others, C.Expected.Others) << std::string(C.Text.begin(), C.Text.end());
    }
}
