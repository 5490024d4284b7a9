// Commenting a stretch out and in again as each language writes a comment,
// round trips that give back the text exactly, and the tags that wrap a
// stretch from what the user typed for the start tag.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

#include "parse/TagEdits.h"

namespace {

// Each UTF-16 unit is cut to one char, so every byte that Wide widened comes back as it went in;
// no text encoding is applied either way.
std::string Narrow(const std::u16string& Text)
{
    return std::string(Text.begin(), Text.end());
}

// Each byte becomes one UTF-16 unit, with no UTF-8 decoding, so a byte outside ASCII stays a
// single unit and Narrow gives it back unchanged.
std::u16string Wide(std::string_view Text)
{
    return std::u16string(Text.begin(), Text.end());
}

// The toggled text, "(none)" where nothing can be done.
std::string Toggled(std::string_view Text, TCommentKind Kind)
{
    // An empty optional is ToggleComment's refusal; it is turned into "(none)" so refusals compare
    // like any other expected text.
    const std::optional<std::u16string> Result = ToggleComment(Wide(Text), Kind);
    return Result ? Narrow(*Result) : "(none)";
}

// One row: the kind of comment, the stretch, and what toggling it must give, or "(none)" where it
// must be refused.
struct TCommentCase {
    TCommentKind Kind;
    const char* Text;
    const char* Toggled;
};

constexpr TCommentKind Markup = TCommentKind::Markup, Style = TCommentKind::StyleSheet,
                       Script = TCommentKind::Script;

// Worked example: "  <!--  x  -->  " loses "<!--" with one space after it and "-->" with one space
// before it, leaving "  " + " x " + "  ". Only the outer pair is taken off a nested start. Script
// lines get "// " at the shallowest indent (two spaces here) and blank lines are left alone. Lines
// not all commented, as "// a\nb", are commented again. A comment's end inside the stretch, two
// separate comments, or only blank lines are refused.
const TCommentCase CommentCases[] = {
    {Markup, "<p>x</p>", "<!-- <p>x</p> -->"},
    {Markup, "  <p>x</p>\n", "  <!-- <p>x</p> -->\n"},
    {Markup, "<div>\n  <p>x</p>\n</div>", "<!-- <div>\n  <p>x</p>\n</div> -->"},
    {Markup, "<!-- <p>x</p> -->", "<p>x</p>"},
    {Markup, "\t<!--x-->\n", "\tx\n"},
    {Markup, "  <!--  x  -->  ", "   x   "},
    {Markup, "<!-- <!-- x -->", "<!-- x"},
    {Markup, "", "<!--  -->"},
    {Markup, "<!--  -->", ""},
    {Markup, "/* a */", "<!-- /* a */ -->"},
    {Markup, "<!-- a --> b <!-- c -->", "(none)"},
    {Markup, "a --!> b", "(none)"},
    {Markup, "a -->", "(none)"},
    {Style, "a { b: c }", "/* a { b: c } */"},
    {Style, "  /* a */\n", "  a\n"},
    {Style, "/**/", ""},
    {Style, "<!-- x -->", "/* <!-- x --> */"},
    {Style, "x */ y", "(none)"},
    {Style, "/* a */ b /* c */", "(none)"},
    {Script, "a();", "// a();"},
    {Script, "  a();\n    b();\n\n  c();", "  // a();\n  //   b();\n\n  // c();"},
    {Script, "  // a();\n  //   b();\n\n  // c();", "  a();\n    b();\n\n  c();"},
    {Script, "//x\n\t// y", "x\n\ty"},
    {Script, "// a\nb", "// // a\n// b"},
    {Script, "\t\ta\n  b", "\t\t// a\n  // b"},
    {Script, "\n  \n", "(none)"},
};

TEST(Comments, ToggleAsTheLanguageWritesThem)
{
    // The stretch is streamed into the failure message so a failing row can be told apart.
    for (const TCommentCase& Case : CommentCases)
        EXPECT_EQ(Toggled(Case.Text, Case.Kind), Case.Toggled) << Case.Text;
}

TEST(Comments, AreRecognisedWholeOnly)
{
    // Only Kind and Text are given, leaving Toggled null; the bool says whether the whole stretch
    // counts as one comment. Text after the comment, two comments, or a block comment in a script
    // all count as not commented.
    const std::pair<TCommentCase, bool> Cases[] = {
        {{Markup, "<!-- x -->"}, true},   {{Markup, " \n<!--x-->\n"}, true}, {{Markup, "<!-- x --> y"}, false},
        {{Markup, "<!-->"}, false},       {{Markup, "<!-- a --><!-- b -->"}, false},
        {{Style, "/* x */"}, true},       {{Style, "/*/"}, false},          {{Style, "<!-- x -->"}, false},
        {{Script, "// a\n\n  //b"}, true}, {{Script, "// a\nb"}, false},    {{Script, "\n"}, false},
        {{Script, "/* a */"}, false},
    };
    for (const auto& [Case, Commented] : Cases)
        EXPECT_EQ(IsCommentedOut(Wide(Case.Text), Case.Kind), Commented) << Case.Text;
}

// Random stretches of markup, style sheets and scripts with comments' pieces
// in them: commented out and in again, each comes back byte for byte.
TEST(Comments, RoundTripsGiveBackTheTextExactly)
{
    // The pieces include each language's comment starts and ends and fragments of them, so many
    // random stretches hold a marker the toggle has to deal with.
    const char* const Pieces[] = {"<p>", "</p>", "x", " ", "  ", "\t", "\n", "<!--", "-->", "--!>", "/*",
                                  "*/",  "//",   "-", "*", "/", "a { b: c }", "\xe9", "!"};
    // A fixed seed draws the same stretches on every run, so a failure can be reproduced.
    std::mt19937 Random(5);
    size_t Cases = 0, RoundTrips = 0, Refused = 0;
    for (int Round = 0; Round < 30000; ++Round) {
        std::string Text;
        for (size_t N = std::uniform_int_distribution<size_t>(0, 12)(Random); N > 0; --N)
            Text += Pieces[std::uniform_int_distribution<size_t>(0, std::size(Pieces) - 1)(Random)];
        for (TCommentKind Kind : {Markup, Style, Script}) {
            const std::u16string Original = Wide(Text);
            // A stretch that is already commented would be uncommented by the first toggle, which
            // is not the round trip tested here.
            if (IsCommentedOut(Original, Kind))
                continue;
            ++Cases;
            const std::optional<std::u16string> Commented = ToggleComment(Original, Kind);
            // A refusal is counted, not failed.
            if (!Commented) {
                ++Refused;
                continue;
            }
            // Unless the result is recognised as commented, the second toggle would comment it
            // again instead of taking the comment off.
            ASSERT_TRUE(IsCommentedOut(*Commented, Kind)) << Text << " as " << int(Kind);
            const std::optional<std::u16string> Back = ToggleComment(*Commented, Kind);
            ASSERT_TRUE(Back) << Text;
            ASSERT_EQ(Narrow(*Back), Text) << "as " << int(Kind) << ", commented: " << Narrow(*Commented);
            ++RoundTrips;
        }
    }
    // Requiring more than half to round trip keeps the test from passing when ToggleComment
    // refuses almost everything.
    EXPECT_GT(RoundTrips, Cases / 2);
    std::printf("%zu stretches: %zu commented out and in again exactly, %zu refused (a comment's end in them, or "
                "blank)\n",
                Cases, RoundTrips, Refused);
}

// EmptyValue is the index in Start between the quotes of the first empty value, or npos where
// there is none; it is only checked when tags are made.
struct TWrapCase {
    const char* Typed;
    const char* Start;  // "(none)" where Typed is no start tag
    const char* End;
    size_t EmptyValue;
};

// Worked example: in "<a title=\"\" href=\"\">" the first empty value's closing quote is at 10, so
// EmptyValue is 10, not the later 19. Spaces around the typed text are dropped, a typed "<...>" is
// kept as is, a trailing "/" is dropped, and the end tag uses the name alone. Empty text, a name
// starting with a digit, an unclosed quote, "<" or ">" inside, or a quote straight after the name
// give no tags.
const TWrapCase WrapCases[] = {
    {"a href=\"\"", "<a href=\"\">", "</a>", 9},
    {"<div class=x>", "<div class=x>", "</div>", std::string::npos},
    {"p", "<p>", "</p>", std::string::npos},
    {"  span  ", "<span>", "</span>", std::string::npos},
    {"img src=''", "<img src=''>", "</img>", 10},
    {"a title=\"x\" href=\"\"", "<a title=\"x\" href=\"\">", "</a>", 19},
    {"a title=\"\" href=\"\"", "<a title=\"\" href=\"\">", "</a>", 10},
    {"my-el:x data-a", "<my-el:x data-a>", "</my-el:x>", std::string::npos},
    {"b/", "<b>", "</b>", std::string::npos},
    {"", "(none)", "", 0},
    {"<>", "(none)", "", 0},
    {"1a", "(none)", "", 0},
    {"a href=\"x", "(none)", "", 0},
    {"a>b", "(none)", "", 0},
    {"a<b", "(none)", "", 0},
    {"a\"x\"", "(none)", "", 0},
};

TEST(WrapTags, AreTheStartTagTypedAndTheEndTagOfItsName)
{
    for (const TWrapCase& Case : WrapCases) {
        SCOPED_TRACE(Case.Typed);
        const std::optional<TWrapTags> Tags = WrapTagsOf(Case.Typed);
        // With no tags, "(none)" stands in for Start so the same comparison covers refusals.
        EXPECT_EQ(Tags ? Tags->Start : "(none)", Case.Start);
        if (Tags) {
            EXPECT_EQ(Tags->End, Case.End);
            EXPECT_EQ(Tags->EmptyValue, Case.EmptyValue);
        }
    }
}

} // namespace
