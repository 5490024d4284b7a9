/*
 * Checks that ReplaceFirst(NewText, OldText, S) edits S in place and replaces only the first
 * OldText; the cases cover no match, an empty S, an empty NewText that deletes, and a NewText that
 * itself contains OldText.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "colour/StrLib.h"

namespace {

struct TCase {
    std::string NewText;
    std::string OldText;
    std::string S;
    std::string Result;
};

TEST(ReplaceFirst, ReplacesOnlyTheFirstOccurrence)
{
    const std::vector<TCase> Cases = {
        {"X", "b", "abcb", "aXcb"},
        {" \\par ", "\r\n", "a\r\nb\r\n", "a \\par b\r\n"},
        {"xyz", "a", "a", "xyz"},
        {"[", "(", "(a(b", "[a(b"},
        {"", "--", "a--b--", "ab--"},
        {"ab", "b", "bb", "abb"},
        {"X", "q", "abc", "abc"},
        {"X", "a", "", ""},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE("\"" + Case.OldText + "\" in \"" + Case.S + "\"");
        std::string S = Case.S;
        ReplaceFirst(Case.NewText, Case.OldText, S);
        EXPECT_EQ(S, Case.Result);
    }
}

TEST(ReplaceFirst, CalledWhileTheTextOccursReplacesEachOccurrence)
{
    std::string S = "a\r\nb\r\n\r\nc";
    // The loop ends only because " \\par " holds no "\r\n"; the blank line between b and c yields
    // two spaces in a row.
    while (S.find("\r\n") != std::string::npos)
        ReplaceFirst(" \\par ", "\r\n", S);
    EXPECT_EQ(S, "a \\par b \\par  \\par c");
}

} // namespace
