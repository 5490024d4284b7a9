// The elements of a page as its tags make them: the open element at a point,
// the partner of a tag, the tag at a point, as tables of small pages with the
// point marked "|".
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "parse/PageTags.h"

namespace {

struct TMarked {
    std::string Page;
    TPagePoint Point;
};

// The page without its "|", and the point where it stood.
TMarked Marked(std::string Page)
{
    const size_t At = Page.find('|');
    EXPECT_NE(At, std::string::npos) << Page;
    Page.erase(At, 1);
    TPagePoint Point;
    for (size_t I = 0; I < At; ++I)
        if (Page[I] == '\n') {
            ++Point.Line;
            Point.Column = 0;
        } else
            ++Point.Column;
    return {Page, Point};
}

std::string OpenAt(const std::string& MarkedPage, size_t Depth = 0)
{
    const TMarked M = Marked(MarkedPage);
    const TStringPageLines Lines(M.Page);
    const std::optional<TPageTag> Open = OpenElementAt(Lines, M.Point, Depth);
    return Open ? Open->Name : "";
}

struct TOpenCase {
    const char* Page;
    const char* Open;  // "" where none is open
};

class OpenElement : public testing::TestWithParam<TOpenCase> {};

TEST_P(OpenElement, IsTheInnermostStillOpen)
{
    for (const char* Break : {"\n", "\r\n"}) {
        std::string Page = GetParam().Page;
        for (size_t At = Page.find('\n'); At != std::string::npos; At = Page.find('\n', At + 2))
            if (std::string(Break) == "\r\n")
                Page.replace(At, 1, "\r\n");
        EXPECT_EQ(OpenAt(Page), GetParam().Open) << Page;
    }
}

const TOpenCase OpenCases[] = {
    // Nesting
    {"|", ""},
    {"<div>|", "div"},
    {"<div><p>x</p>|", "div"},
    {"<div><span>a</span><b>b</b>|</div>", "div"},
    {"<html><body><div>\n<section>\n<h1>x</h1>\n|", "section"},
    {"<div>\n  <div>\n  </div>\n|", "div"},
    {"<div></div>|", ""},
    {"<DIV>|", "div"},
    {"<div class=\"a b\" id=x>|", "div"},
    // Void and self-closed elements hold nothing
    {"<div><br>|", "div"},
    {"<div><img src=\"a.png\"><input type=text>|", "div"},
    {"<p>a<br/>|", "p"},
    {"<svg><path d=\"M0 0\"/>|", "svg"},
    {"<svg><circle\n r=\"1\"\n />|", "svg"},
    {"<div><meta><link rel=x><hr><wbr><col><area><base><embed><source><track>|", "div"},
    {"<a href=/x/>|", "a"},  // the slash belongs to the unquoted value
    // Implied end tags
    {"<ul><li>a<li>b|", "li"},
    {"<ul><li>a</li><li>b</li>|", "ul"},
    {"<ul><li>a<li>b</li>|", "ul"},
    {"<ul><li>a\n<li>b\n|</ul>", "li"},
    {"<ul><li>a<ul><li>b</ul>|", "li"},
    {"<p>a<div>b</div>|", ""},
    {"<div><p>a<div>b</div>|", "div"},
    {"<p>one<p>two|", "p"},
    {"<div><p>one<p>two</div>|", ""},
    {"<body><p>a<ul><li>x</ul>|", "body"},
    {"<table><tr><td>a<td>b|", "td"},
    {"<table><tr><td>a<tr><td>b</td>|", "tr"},
    {"<table><tr><td>a</td></tr>|", "table"},
    {"<table><tr><td>a</table>|", ""},
    {"<dl><dt>a<dd>b|", "dd"},
    {"<dl><dt>a<dd>b<dt>c</dl>|", ""},
    {"<select><option>a<option>b|", "option"},
    {"<select><option>a<option>b</select>|", ""},
    {"<head><title>t</title>\n<body>|", "body"},
    // Misnested markup
    {"<div><b>x</div>|", ""},
    {"<section><div><b></div></b>|", "section"},
    {"<section><div></section>|", ""},
    // Tags in scripts, style sheets, comments, quoted values and raw text are no tags
    {"<div><script>if (a < b) x = '<p>';</script>|", "div"},
    {"<div><script>\nvar s = '</div>';\n</script>\n|", "div"},
    {"<div><style>p:before { content: \"<b>\" }</style>|", "div"},
    {"<div><!-- <p> -->|", "div"},
    {"<div><!--\n<span>\n-->\n|", "div"},
    {"<div title=\"<p>\">|", "div"},
    {"<div title=\"\n</div>\n\">|", "div"},
    {"<div><textarea><b></textarea>|", "div"},
    {"<div><title><b></title>|", "div"},
};

INSTANTIATE_TEST_SUITE_P(Cases, OpenElement, testing::ValuesIn(OpenCases));

TEST(OpenElement, DepthGivesTheElementsAroundIt)
{
    const std::string Page = "<html><body><ul><li>a<li><b>x</b>|";
    EXPECT_EQ(OpenAt(Page, 0), "li");
    EXPECT_EQ(OpenAt(Page, 1), "ul");
    EXPECT_EQ(OpenAt(Page, 2), "body");
    EXPECT_EQ(OpenAt(Page, 3), "html");
    EXPECT_EQ(OpenAt(Page, 4), "");
}

TEST(OpenElement, OnlyTagsEndedBeforeThePointCount)
{
    // The point inside a start tag: that tag opens nothing yet.
    EXPECT_EQ(OpenAt("<div><span cl|ass=x>"), "div");
    EXPECT_EQ(OpenAt("<div>|<span>"), "div");
}

// The partner of the tag at the first "|", expected from the second "|" to
// the third; where the end is implied, at the second.
struct TPartnerCase {
    const char* Page;
    TPartner::TResult Result;
};

class Partner : public testing::TestWithParam<TPartnerCase> {};

TEST_P(Partner, IsFoundBothWays)
{
    std::string Page = GetParam().Page;
    const TMarked Tag = Marked(Page);
    Page = Tag.Page;
    std::optional<TPagePoint> From, To;
    if (Page.find('|') != std::string::npos) {
        const TMarked A = Marked(Page);
        Page = A.Page;
        From = A.Point;
    }
    if (Page.find('|') != std::string::npos) {
        const TMarked B = Marked(Page);
        Page = B.Page;
        To = B.Point;
    }
    const TStringPageLines Lines(Page);
    const std::optional<TPageTag> At = TagAt(Lines, Tag.Point);
    ASSERT_TRUE(At) << GetParam().Page;
    const TPartner Found = PartnerOf(Lines, *At);
    EXPECT_EQ(Found.Result, GetParam().Result) << GetParam().Page;
    if (GetParam().Result == TPartner::Found) {
        ASSERT_TRUE(From && To);
        EXPECT_EQ(Found.Tag.Start, *From) << GetParam().Page;
        EXPECT_EQ(Found.Tag.End, *To) << GetParam().Page;
        // And back: the partner's partner is the tag.
        const TPartner Back = PartnerOf(Lines, Found.Tag);
        EXPECT_EQ(Back.Result, TPartner::Found);
        EXPECT_EQ(Back.Tag, *At) << GetParam().Page;
    }
    if (GetParam().Result == TPartner::Implied) {
        ASSERT_TRUE(From);
        EXPECT_EQ(Found.At, *From) << GetParam().Page;
    }
}

const TPartnerCase PartnerCases[] = {
    {"<d|iv>x|</div>|", TPartner::Found},
    {"|<div>x|</div>|", TPartner::Found},
    {"<div>|x|</div>|", TPartner::Found},  // the caret behind the ">" of the start tag
    {"<div><div>a</div>|<div>b|</div>|</div>", TPartner::Found},  // between two tags: the one that begins there
    {"<di|v>\n <div>\n  <p>x</p>\n </div>\n|</div>|\n", TPartner::Found},
    {"<ul><l|i>a<ul><li>b</li></ul>|</li>|</ul>", TPartner::Found},
    {"<b|>x<script>'</b>'</script><!-- </b> -->|</b>|", TPartner::Found},
    {"<a title=\"</a>\" hr|ef=x>y|</a>|", TPartner::Found},
    {"<div>\n<span\n cl|ass=x\n>\n|</span>|</div>", TPartner::Found},
    // Implied ends: at the tag that ends the element
    {"<ul><l|i>a|<li>b</ul>", TPartner::Implied},
    {"<ul><l|i>a|</ul>", TPartner::Implied},
    {"<p|>a|<div>b</div>", TPartner::Implied},
    {"<table><tr><t|d>a|<td>b</table>", TPartner::Implied},
    // Nothing to pair
    {"<b|r>", TPartner::None},
    {"<x|/>", TPartner::None},
    {"<div>a</sp|an>", TPartner::None},
    {"<di|v>a", TPartner::None},
};

INSTANTIATE_TEST_SUITE_P(Cases, Partner, testing::ValuesIn(PartnerCases));

TEST(Partner, IsFoundAcrossTenThousandLines)
{
    std::string Page = "<body>\n<div id=outer>\n";
    for (int I = 0; I < 10000; ++I)
        Page += I % 3 ? "<p>text <b>bold</b> <img src=x.png> more\n" : "<div class=c><span>x</span></div>\n";
    Page += "</div>\n</body>\n";
    const TStringPageLines Lines(Page);
    const std::optional<TPageTag> Outer = TagAt(Lines, {1, 3});
    ASSERT_TRUE(Outer);
    const TPartner End = PartnerOf(Lines, *Outer);
    ASSERT_EQ(End.Result, TPartner::Found);
    EXPECT_EQ(End.Tag.Start, (TPagePoint{10002, 0}));
    const TPartner Start = PartnerOf(Lines, End.Tag);
    ASSERT_EQ(Start.Result, TPartner::Found);
    EXPECT_EQ(Start.Tag, *Outer);
    // A search bounded to fewer lines gives up, both ways.
    EXPECT_EQ(PartnerOf(Lines, *Outer, 1000).Result, TPartner::TooFar);
    EXPECT_EQ(PartnerOf(Lines, End.Tag, 1000).Result, TPartner::TooFar);
    // And the open element at the end is the outer div, its p's all ended.
    EXPECT_EQ(OpenElementAt(Lines, {10002, 0})->Start, Outer->Start);
}

TEST(TagAt, IsTheTagThatHoldsThePoint)
{
    const TStringPageLines Lines("a <b>c</b>\n<x\n  y=\"1\n2\">");
    EXPECT_FALSE(TagAt(Lines, {0, 0}));
    EXPECT_FALSE(TagAt(Lines, {0, 1}));
    EXPECT_EQ(TagAt(Lines, {0, 2})->Name, "b");
    EXPECT_FALSE(TagAt(Lines, {0, 2})->EndTag);
    EXPECT_TRUE(TagAt(Lines, {0, 8})->EndTag);
    EXPECT_EQ(TagAt(Lines, {3, 0})->Name, "x");
    EXPECT_EQ(TagAt(Lines, {3, 0})->Start, (TPagePoint{1, 0}));
    EXPECT_EQ(TagAt(Lines, {3, 0})->End, (TPagePoint{3, 3}));
}

TEST(ElementEnd, IsBehindTheEndTagOrWhereTheEndIsImplied)
{
    const TStringPageLines Lines("<ul><li>a<li>b</ul><div>x");
    EXPECT_EQ(ElementEnd(Lines, *TagAt(Lines, {0, 1})), (TPagePoint{0, 19}));
    EXPECT_EQ(ElementEnd(Lines, *TagAt(Lines, {0, 5})), (TPagePoint{0, 9}));
    EXPECT_EQ(ElementEnd(Lines, *TagAt(Lines, {0, 10})), (TPagePoint{0, 14}));
    EXPECT_EQ(ElementEnd(Lines, *TagAt(Lines, {0, 20})), (TPagePoint{0, 25}));
}

// Random well-formed pages of elements whose end tags are always written out
// (the implied ones have their tables above), the open element
// known at each point as the page is made: what is found must be it, and
// each start tag's partner its end tag.
class TRandomPage {
public:
    explicit TRandomPage(unsigned Seed) : FRandom(Seed) { Element(0); }

    std::string Page;
    struct TPointCase {
        TPagePoint Point;
        std::string Open;
    };
    std::vector<TPointCase> Points;
    std::vector<std::pair<TPagePoint, TPagePoint>> Pairs;  // start tag's "<", end tag's "<"

private:
    TPagePoint Here() const
    {
        TPagePoint P;
        for (char C : Page)
            if (C == '\n') {
                ++P.Line;
                P.Column = 0;
            } else
                ++P.Column;
        return P;
    }
    int Pick(int N) { return std::uniform_int_distribution<int>(0, N - 1)(FRandom); }
    void Put(const std::string& Text) { Page += Text; }
    void Mark() { Points.push_back({Here(), FOpen.empty() ? "" : FOpen.back()}); }

    void Element(int Depth)
    {
        static const char* const Names[] = {"div", "span", "b", "section", "ul", "a", "em", "table", "main"};
        const int Children = Depth == 0 ? 4 + Pick(6) : Depth > 5 ? 0 : 1 + Pick(4);
        for (int I = 0; I < Children; ++I) {
            Mark();
            switch (Pick(8)) {
            case 0: Put("text "); break;
            case 1: Put(Pick(2) ? "<br>" : "<img src=\"a>b.png\">"); break;
            case 2: Put("<x/>"); break;
            case 3: Put("<!-- <div> -->"); break;
            case 4: Put("<script>if (a<b) s = '</div>';</script>"); break;
            case 5: Put("\n"); break;
            default: {
                const std::string Name = Names[Pick(9)];
                const TPagePoint Start = Here();
                Put("<" + Name + (Pick(3) ? "" : " title=\"</" + Name + ">\"") + (Pick(4) ? ">" : "\n>"));
                FOpen.push_back(Name);
                Element(Depth + 1);
                FOpen.pop_back();
                Pairs.push_back({Start, Here()});
                Put("</" + Name + ">");
            }
            }
        }
        Mark();
    }

    std::mt19937 FRandom;
    std::vector<std::string> FOpen;
};

TEST(RandomPages, OpenElementsAndPartnersAreThoseTheyWereMadeWith)
{
    size_t PointCount = 0, PairCount = 0;
    for (unsigned Seed = 1; Seed <= 1000; ++Seed) {
        const TRandomPage Made(Seed);
        const TStringPageLines Lines(Made.Page);
        for (const auto& Case : Made.Points) {
            const std::optional<TPageTag> Open = OpenElementAt(Lines, Case.Point);
            ASSERT_EQ(Open ? Open->Name : "", Case.Open) << "seed " << Seed << "\n" << Made.Page;
            ++PointCount;
        }
        for (const auto& [Start, End] : Made.Pairs) {
            const std::optional<TPageTag> Tag = TagAt(Lines, Start);
            ASSERT_TRUE(Tag);
            const TPartner Partner = PartnerOf(Lines, *Tag);
            ASSERT_EQ(Partner.Result, TPartner::Found) << "seed " << Seed << "\n" << Made.Page;
            ASSERT_EQ(Partner.Tag.Start, End) << "seed " << Seed << "\n" << Made.Page;
            ASSERT_EQ(PartnerOf(Lines, Partner.Tag).Tag.Start, Start);
            ++PairCount;
        }
    }
    // Report the size of the run.
    std::printf("%zu points, %zu pairs\n", PointCount, PairCount);
    EXPECT_GT(PairCount, 3000u);
}

} // namespace
