// The markup's mistakes that Tidy reports on a page, at their places.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "parse/PageCheck.h"

namespace {

struct TExpected {
    int Line;
    int Column;
    TPageSeverity Severity;
    const char *Text;
};

struct TCase {
    const char *Name;
    const char *Page;
    std::vector<TExpected> Messages;
};

std::string Show(const std::vector<TPageMessage> &Messages)
{
    std::string Out;
    for (const TPageMessage &M : Messages)
        Out += std::to_string(M.Line) + ":" + std::to_string(M.Column) + " " + SeverityName(M.Severity) + " " +
               M.Text + "\n";
    return Out;
}

std::string Show(const std::vector<TExpected> &Messages)
{
    std::string Out;
    for (const TExpected &M : Messages)
        Out += std::to_string(M.Line) + ":" + std::to_string(M.Column) + " " + SeverityName(M.Severity) + " " +
               M.Text + "\n";
    return Out;
}

const TPageSeverity W = TPageSeverity::Warning;
const TPageSeverity E = TPageSeverity::Error;

// What this machine's Tidy (5.6) says; a page of HTML5 that it finds nothing
// in gives nothing, not even its "looks like HTML5".
const std::vector<TCase> Cases = {
    {"Clean",
     "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<title>Clean</title>\n</head>\n<body>\n<p>Hello</p>\n</body>\n"
     "</html>\n",
     {}},
    {"Empty", "", {{1, 1, W, "inserting missing 'title' element"}}},
    {"UnclosedDivUnknownElementMissingAlt",
     "<!DOCTYPE html>\n"
     "<html><head><title>x</title></head>\n"
     "<body>\n"
     "<div>\n"
     "<p>a <img src=\"a.png\"> <bogus>y</bogus></p>\n"
     "</body></html>\n",
     {{4, 1, W, "missing </div>"},
      {5, 6, W, "<img> lacks \"alt\" attribute"},
      {5, 24, E, "<bogus> is not recognized!"},
      {5, 24, W, "discarding unexpected <bogus>"},
      {5, 32, W, "discarding unexpected </bogus>"}}},
    {"UnclosedInlineAndObsoleteAttribute",
     "<!DOCTYPE html>\n"
     "<html><head><title>x</title></head>\n"
     "<body>\n"
     "<table summary=\"s\"><tr><td>c</td></tr></table>\n"
     "<div><span>z</div>\n"
     "</body></html>\n",
     {{4, 1, W, "The summary attribute on the <table> element is obsolete in HTML5"},
      {5, 6, W, "missing </span> before </div>"}}},
    // Attributes that no standard has: Tidy names them only once it has
    // mended its copy of the page.
    {"UnknownAttributes",
     "<!DOCTYPE html>\n<html><head><title>x</title></head>\n<body>\n"
     "<p foo=\"bar\">t</p>\n<img src=\"a.png\" alt=\"x\" onclck=\"f()\">\n</body></html>\n",
     {{4, 1, W, "<p> proprietary attribute \"foo\""}, {5, 1, W, "<img> proprietary attribute \"onclck\""}}},
    // Tabs count one column, characters beyond the first 65536 one column.
    {"ColumnsCountCharacters",
     "<!DOCTYPE html>\n<html><head><title>x</title></head>\n<body>\n"
     "<p>\xC3\xA9\xF0\x9F\x98\x80\xF0\x9F\x98\x80\t<bogus>y</bogus></p>\n</body></html>\n",
     {{4, 8, E, "<bogus> is not recognized!"},
      {4, 8, W, "discarding unexpected <bogus>"},
      {4, 16, W, "discarding unexpected </bogus>"}}},
    // A carriage return ends no line of its own: the lines are as with "\n".
    {"CarriageReturns",
     "<!DOCTYPE html>\r\n<html><head><title>x</title></head>\r\n<body>\r\n<div>\r\n<p>a\r\r\n</body></html>\r\n",
     {{4, 1, W, "missing </div>"}}},
};

void PrintTo(const TCase &Case, std::ostream *Out) { *Out << Case.Name; }

class PageCheckCases : public testing::TestWithParam<TCase> {};

TEST_P(PageCheckCases, GivesTidysMessagesAtTheirPlaces)
{
    EXPECT_EQ(Show(CheckPage(GetParam().Page)), Show(GetParam().Messages));
}

INSTANTIATE_TEST_SUITE_P(Pages, PageCheckCases, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<TCase> &Info) { return Info.param.Name; });

// The UTF-16 place of each message on its line, for the caret.
TEST(PageCheck, PlacesInUtf16Units)
{
    const auto Messages = CheckPage(Cases[5].Page);
    ASSERT_EQ(Messages.size(), 3u);
    // <p> é and two characters of two units each, a tab: <bogus> at 3+1+4+1.
    EXPECT_EQ(Messages[0].Offset16, 9);
    EXPECT_EQ(Messages[2].Offset16, 17);
}

std::u16string Utf16(const std::string &Utf8)
{
    std::u16string Out;
    for (size_t I = 0; I < Utf8.size();) {
        auto Lead = static_cast<unsigned char>(Utf8[I]);
        int More = Lead >= 0xF0 ? 3 : Lead >= 0xE0 ? 2 : Lead >= 0xC0 ? 1 : 0;
        char32_t C = More == 3 ? Lead & 0x07 : More == 2 ? Lead & 0x0F : More == 1 ? Lead & 0x1F : Lead;
        for (++I; More > 0; --More, ++I)
            C = (C << 6) | (static_cast<unsigned char>(Utf8[I]) & 0x3F);
        if (C > 0xFFFF) {
            Out += static_cast<char16_t>(0xD800 + ((C - 0x10000) >> 10));
            Out += static_cast<char16_t>(0xDC00 + ((C - 0x10000) & 0x3FF));
        } else
            Out += static_cast<char16_t>(C);
    }
    return Out;
}

// Whatever stands before an unknown element on its line (characters of one
// to four bytes, tabs, carriage returns) and on which line it is, the message
// about it names that line and its place points at the "<" of its tag.
TEST(PageCheck, PlaceFollowsAnyTextBeforeIt)
{
    const char *const Pieces[] = {"a", " ", "\t", "\r", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "&amp;"};
    std::mt19937 Random(26);
    const int Runs = 300;
    for (int Run = 0; Run < Runs; ++Run) {
        const int Before = static_cast<int>(Random() % 5);
        std::string Page = "<!DOCTYPE html>\n<html><head><title>x</title></head>\n<body>\n";
        for (int L = 0; L < Before; ++L)
            Page += "<p>line</p>\n";
        std::string Line = "<p>";
        for (int N = static_cast<int>(Random() % 12); N > 0; --N)
            Line += Pieces[Random() % std::size(Pieces)];
        Line += "<bogus>y</bogus></p>";
        Page += Line + "\n</body></html>\n";
        const auto Messages = CheckPage(Page);
        ASSERT_FALSE(Messages.empty()) << Page;
        const TPageMessage &M = Messages.front();
        EXPECT_EQ(M.Line, 4 + Before) << Page;
        EXPECT_EQ(Utf16(Line).substr(static_cast<size_t>(M.Offset16), 7), u"<bogus>") << Page;
    }
}

// Tidy's library is read at run time: where it is missing, or is not the
// Tidy the check needs, the check says which and why.
TEST(TidyLibrary, SaysWhatIsMissing)
{
    EXPECT_EQ(TidyProblem(), "") << "the library the build was made against";
    ASSERT_FALSE(TidyLibraryNames().empty());
    EXPECT_EQ(TidyProblem({TidyLibraryNames().front()}), "");
    EXPECT_EQ(TidyProblem({"libtidy-not-installed.so.0"}),
              "Check Page needs HTML Tidy's library (libtidy-not-installed.so.0), which is not installed "
              "(Debian: libtidy5deb1)");
    EXPECT_EQ(TidyProblem({"libtidy-not-installed.so.0", TidyLibraryNames().front()}), "") << "the next name is tried";
    EXPECT_EQ(TidyProblem({"libm.so.6"}), "Check Page needs HTML Tidy 5 or later: libm.so.6 has no tidyBufAttach");
}

}  // namespace
