// Abbreviations against the markup they expand to, "|" where the caret goes;
// strings that are no abbreviation; random abbreviations that must expand to
// balanced markup with the number of elements they ask for, and random
// strings that must never break the parser.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "parse/Abbreviations.h"
#include "parse/PageTags.h"

namespace {

// The expansion with "|" at its caret, "(none)" when there is none.
std::string Expanded(std::string_view Abbreviation, const TAbbreviationLayout& Layout = {},
                     TLoneNames LoneNames = TLoneNames::Known)
{
    // ExpandAbbreviation is called with the layout and lone-name rule unchanged, so every case
    // runs the same parse that the editor would.
    const std::optional<TExpansion> Result = ExpandAbbreviation(Abbreviation, Layout, LoneNames);
    // An empty optional is turned into the marker text, so a refusal can be compared with
    // EXPECT_EQ like any expansion.
    if (!Result)
        return "(none)";
    std::string Shown = Result->Markup;
    // The caret is an offset into Markup; it may equal the size, and then "|" goes last.
    EXPECT_LE(Result->Caret, Shown.size());
    // std::min keeps insert within the string, so a caret past the end fails the check above
    // instead of throwing std::out_of_range. For "br" the markup "<br>" with caret 4 reads
    // "<br>|".
    return Shown.insert(std::min(Result->Caret, Shown.size()), "|");
}

// One abbreviation and the markup it must give, with "|" at the caret.
struct TCase {
    const char* Abbreviation;
    const char* Markup;
};

// Read with the default layout: a tab for each level and "\n" between lines. Block elements put
// their children on lines of their own, while inline ones such as span and em stay on one line.
// The caret goes to the first empty place, or after everything when all places are filled. "$"
// numbers each copy, "$$" pads the number to two digits, "$@-" counts down and "$@5" starts at 5.
const TCase Cases[] = {
    {"ul>li.item$*3",
     "<ul>\n\t<li class=\"item1\">|</li>\n\t<li class=\"item2\"></li>\n\t<li class=\"item3\"></li>\n</ul>"},
    {"div#a.b.c", "<div id=\"a\" class=\"b c\">|</div>"},
    {"a[href=x]{t}", "<a href=\"x\">t</a>|"},
    {"(h1+p)*2", "<h1>|</h1>\n<p></p>\n<h1></h1>\n<p></p>"},
    {"div>p^span", "<div>\n\t<p>|</p>\n</div>\n<span></span>"},
    {"table>tr*2>td*2",
     "<table>\n\t<tr>\n\t\t<td>|</td>\n\t\t<td></td>\n\t</tr>\n\t<tr>\n\t\t<td></td>\n\t\t<td></td>\n\t</tr>\n</table>"},
    {"div>p>em^^section", "<div>\n\t<p><em>|</em></p>\n</div>\n<section></section>"},
    {"div>(header>h1)+footer", "<div>\n\t<header>\n\t\t<h1>|</h1>\n\t</header>\n\t<footer></footer>\n</div>"},
    {"(ul>li)>a", "<ul>\n\t<li><a href=\"|\"></a></li>\n</ul>"},
    {"p>{Click }+a{here}", "<p>Click <a href=\"|\">here</a></p>"},
    {"span*2", "<span>|</span><span></span>"},
    {"p{a$}*2", "<p>a1</p>\n<p>a2</p>|"},
    {"h$*3", "<h1>|</h1>\n<h2></h2>\n<h3></h3>"},
    {"ul>li#i$$*2", "<ul>\n\t<li id=\"i01\">|</li>\n\t<li id=\"i02\"></li>\n</ul>"},
    {"li{$@-}*3", "<li>3</li>\n<li>2</li>\n<li>1</li>|"},
    {"li{$@5}*2", "<li>5</li>\n<li>6</li>|"},
    {"(li.g$>span{$})*2", "<li class=\"g1\"><span>1</span></li>\n<li class=\"g2\"><span>2</span></li>|"},
    // Implied names
    {".x", "<div class=\"x\">|</div>"},
    {"ul>.x", "<ul>\n\t<li class=\"x\">|</li>\n</ul>"},
    {"ol>#a", "<ol>\n\t<li id=\"a\">|</li>\n</ol>"},
    {"table>.r>.c", "<table>\n\t<tr class=\"r\">\n\t\t<td class=\"c\">|</td>\n\t</tr>\n</table>"},
    {"select>[value=$]*2", "<select>\n\t<option value=\"1\">|</option>\n\t<option value=\"2\"></option>\n</select>"},
    {"(div)>p", "<div>\n\t<p>|</p>\n</div>"},
    {"em>.x", "<em><span class=\"x\">|</span></em>"},
    // Attributes, void elements
    {"[title=\"a b\"]", "<div title=\"a b\">|</div>"},
    {"input[type=checkbox disabled]", "<input type=\"checkbox\" disabled=\"|\">"},
    {"p[title='say \"hi\"']", "<p title='say \"hi\"'>|</p>"},
    {"div[class=x].y", "<div class=\"x y\">|</div>"},
    {"br", "<br>|"},
    {"img", "<img src=\"|\" alt=\"\">"},
    {"a", "<a href=\"|\"></a>"},
    {"p>br+img[src=a.png alt=A]", "<p><br><img src=\"a.png\" alt=\"A\"></p>|"},
    {"DIV.x", "<DIV class=\"x\">|</DIV>"},
    {"my-card>slot", "<my-card>\n\t<slot>|</slot>\n</my-card>"},
    {"{plain}", "plain|"},
};

TEST(Abbreviations, ExpandToTheirMarkup)
{
    // The streamed abbreviation names the failing case among the many checked in one test.
    for (const TCase& Case : Cases)
        EXPECT_EQ(Expanded(Case.Abbreviation), Case.Markup) << Case.Abbreviation;
}

TEST(Abbreviations, TakeTheLinesIndentationAndLineBreak)
{
    // Both indentation fields are two spaces and the break is "\r\n". Each line after the first
    // starts with the line's two spaces, and a child adds two more, so "<li>" follows four spaces.
    // Inline siblings ("b+i") get no break at all.
    const TAbbreviationLayout Layout{"  ", "  ", "\r\n"};
    EXPECT_EQ(Expanded("ul>li*2", Layout), "<ul>\r\n    <li>|</li>\r\n    <li></li>\r\n  </ul>");
    EXPECT_EQ(Expanded("p+p", Layout), "<p>|</p>\r\n  <p></p>");
    EXPECT_EQ(Expanded("b+i", Layout), "<b>|</b><i></i>");
}

TEST(Abbreviations, WhatIsNoAbbreviationIsLeftAlone)
{
    // Texts that must not expand: dangling or doubled operators, unbalanced brackets and quotes,
    // repeated ids, a zero count, children or text under void elements, and counts beyond what the
    // parser accepts, up to one too large for any integer.
    for (const char* Text : {"", "hello", "well-known", ">p", "p>", "p+", "p^", "div..x", "div#", "div#a#b", "p*",
                             "p*0", "p**2", "*3", "p*2*3", "a[href", "a[=x]", "p{x", "p{a}{b}", "(p", "p)", "()",
                             "(p))", "p>{t}>b", "br>span", "img{x}", "p q", "3p", "#", ".", "p*2001",
                             "p*1000>b*1000", "p*99999999999999999999", "a[t=\"x]"})
        EXPECT_EQ(Expanded(Text), "(none)") << Text;
}

TEST(Abbreviations, ALoneWordIsAnElementOnlyIfHtmlHasIt)
{
    EXPECT_EQ(Expanded("section"), "<section>|</section>");
    EXPECT_EQ(Expanded("hello"), "(none)");
    // With TLoneNames::Known a bare word counts only if HTML has that element. TLoneNames::Any
    // takes any word, and a class or other syntax after the word makes it an element even under
    // Known.
    EXPECT_EQ(Expanded("hello", {}, TLoneNames::Any), "<hello>|</hello>");
    EXPECT_EQ(Expanded("hello.x"), "<hello class=\"x\">|</hello>");
}

TEST(Abbreviations, StartWhereTheirCharactersBegin)
{
    // The start is an offset into the text before the caret. Blanks and "<" or ";" end the search
    // ("text ul>li" gives 5, "<p>ul>li" gives 1). A blank inside braces or quotes does not ("x
    // p>{a b}" gives 2). A trailing blank or a stray "}" leaves nothing, so the offset is the
    // text's length.
    const std::pair<const char*, size_t> Cases[] = {
        {"text ul>li", 5}, {"<p>ul>li", 1},  {"x p>{a b}", 2}, {"a[title=\"x y\"]", 0}, {"foo; ul", 5},
        {"", 0},           {"p ", 2},        {"x}", 2},        {"(a+b)*2", 0},          {"x\ty.z$*2", 2},
    };
    for (const auto& [Before, Start] : Cases)
        EXPECT_EQ(AbbreviationStart(Before), Start) << Before;
}

// A random abbreviation of names, ids, classes, attributes, texts, children,
// siblings, groups and counts, with the number of elements it stands for.
class TGenerator {
public:
    // A fixed seed makes every run build the same abbreviations, so a failure can be repeated.
    explicit TGenerator(unsigned Seed) : FRandom(Seed) {}

    // Items joined by "+". An item with children before another is put in
    // parentheses: "a>b+c" would put c in a.
    std::pair<std::string, size_t> Sequence(int Depth)
    {
        // The text of the sequence, and the number of elements it expands to.
        std::string Text;
        size_t Count = 0;
        for (bool More = true; More;) {
            auto [Next, NextCount, HasChildren] = Item(Depth);
            // The choice of a further sibling is made after the item, so that the parentheses
            // below go only around an item that is followed by one. Below depth 4 each further
            // sibling comes with a chance of one in three.
            More = Depth < 4 && Pick(3) == 0;
            if (!Text.empty())
                Text += "+";
            // For an item "a>b" followed by "+c", this gives "(a>b)+c". The last item keeps its
            // children bare, since nothing follows to fall inside it.
            Text += More && HasChildren ? "(" + Next + ")" : Next;
            Count += NextCount;
        }
        return {Text, Count};
    }

private:
    // Uniform over 0 to N-1; N must be at least 1.
    size_t Pick(size_t N) { return std::uniform_int_distribution<size_t>(0, N - 1)(FRandom); }

    std::tuple<std::string, size_t, bool> Item(int Depth)
    {
        static const char* const Names[] = {"div", "p", "span", "li", "em", "section", "h$", "x-y", ""};
        // Groups appear only above depth 3, with a chance of one in five. Their count multiplies
        // the elements of the whole group, and they report no children because the parentheses
        // already close them off from any following sibling.
        if (Depth < 3 && Pick(5) == 0) {
            auto [Inner, Count] = Sequence(Depth + 1);
            const size_t Times = 1 + Pick(3);
            return {"(" + Inner + ")*" + std::to_string(Times), Count * Times, false};
        }
        // The names include a numbered one, a hyphenated one and an empty one, which stands for
        // the implied name.
        std::string Text = Names[Pick(std::size(Names))];
        // An empty name always gets an id, so the item is never an empty string. Any other name
        // gets one with a chance of one in three.
        if (Text.empty() || Pick(3) == 0)
            Text += "#i" + std::string(Pick(2) ? "$" : "");
        for (size_t C = Pick(3); C > 0; --C)
            Text += ".c" + std::to_string(Pick(10));
        // The quoted value holds a "$" and a blank, and the bare "hidden" takes no value.
        if (Pick(3) == 0)
            Text += "[data-n=\"$ x\" hidden]";
        // The text numbers each copy with two digits, and it never holds a "<", so it adds no
        // element.
        if (Pick(3) == 0)
            Text += "{t $$}";
        size_t Times = 1;
        if (Pick(2) == 0) {
            Times = 1 + Pick(4);
            Text += "*" + std::to_string(Times);
        }
        // The element itself counts one, and its children are added to that.
        size_t Count = 1;
        const bool HasChildren = Depth < 4 && Pick(2) == 0;
        if (HasChildren) {
            auto [Children, ChildCount] = Sequence(Depth + 1);
            Text += ">" + Children;
            Count += ChildCount;
        }
        // The count covers every copy with its children: "p*3>em+span" counts (1 + 2) * 3 = 9.
        return {Text, Count * Times, HasChildren};
    }

    std::mt19937 FRandom;
};

// The start tags of Markup, or -1 where an end tag closes another element.
long BalancedElements(const std::string& Markup)
{
    // Names of the open elements, innermost last. Void elements are never pushed, since they have
    // no end tag.
    std::vector<std::string> Open;
    long Elements = 0;
    for (size_t At = Markup.find('<'); At != std::string::npos; At = Markup.find('<', At + 1)) {
        const bool End = Markup[At + 1] == '/';
        const size_t NameStart = At + (End ? 2 : 1);
        // The name stops at a blank or ">", so attributes are skipped. Texts and quoted values
        // made by the generator hold no "<", so every "<" found begins a tag.
        const size_t NameEnd = Markup.find_first_of(" >", NameStart);
        const std::string Name = Markup.substr(NameStart, NameEnd - NameStart);
        if (End) {
            if (Open.empty() || Open.back() != Name)
                return -1;
            Open.pop_back();
        } else {
            ++Elements;
            if (!IsVoidElement(Name))
                Open.push_back(Name);
        }
    }
    // "<ul><li></li><br></ul>" gives 3. An end tag that closes another element, or an element left
    // open, gives -1.
    return Open.empty() ? Elements : -1;
}

TEST(Abbreviations, RandomAbbreviationsExpandToBalancedMarkupOfTheirElements)
{
    // Seed 24 fixes the 20000 abbreviations.
    TGenerator Generator(24);
    size_t Checked = 0;
    for (int Round = 0; Round < 20000; ++Round) {
        const auto [Abbreviation, Count] = Generator.Sequence(0);
        const std::optional<TExpansion> Result = ExpandAbbreviation(Abbreviation, {}, TLoneNames::Any);
        // A sequence that stands for more elements than the limit must be refused. Anything else
        // must expand to balanced markup with exactly that many start tags, a caret in range, and
        // no "$" left.
        if (Count > MaxExpandedElements) {
            EXPECT_FALSE(Result) << Abbreviation;
            continue;
        }
        ASSERT_TRUE(Result) << Abbreviation;
        // Texts are elements of no tag: they never carry a "<".
        ASSERT_EQ(BalancedElements(Result->Markup), static_cast<long>(Count)) << Abbreviation << "\n"
                                                                               << Result->Markup;
        ASSERT_LE(Result->Caret, Result->Markup.size());
        // Every "$" in names, ids, attribute values and texts was replaced by a number.
        ASSERT_EQ(Result->Markup.find('$'), std::string::npos) << Abbreviation;
        ++Checked;
    }
    // Most sequences must stay within the limit, so the refusals do not crowd out the checked
    // expansions.
    EXPECT_GT(Checked, 19000u);
    std::printf("%zu random abbreviations expanded\n", Checked);
}

TEST(Abbreviations, RandomStringsNeverBreakTheParser)
{
    std::mt19937 Random(7);
    // The operators of abbreviations, quotes, blanks and a byte from 0x80 up, so that most strings
    // are broken abbreviations.
    const std::string Alphabet = "ab1$@-_:#.>+^*()[]{}=\"' \t<&/x\x80";
    size_t Expanded = 0, Cases = 0;
    for (int Round = 0; Round < 200000; ++Round) {
        // Lengths from 0 to 24, the empty string included.
        std::string Text(std::uniform_int_distribution<size_t>(0, 24)(Random), ' ');
        for (char& C : Text)
            C = Alphabet[std::uniform_int_distribution<size_t>(0, Alphabet.size() - 1)(Random)];
        ++Cases;
        // Nothing is expected of the markup here beyond its caret being in range: the test only
        // requires that no string crashes or hangs the parse.
        if (const std::optional<TExpansion> Result = ExpandAbbreviation(Text, {}, TLoneNames::Any)) {
            ++Expanded;
            ASSERT_LE(Result->Caret, Result->Markup.size()) << Text;
        }
        ASSERT_LE(AbbreviationStart(Text), Text.size());
    }
    // Deep groups, long counts
    EXPECT_FALSE(ExpandAbbreviation(std::string(100000, '('), {}));
    // 60 nested groups around one element still expand, while 70 are refused, so the limit on
    // nesting lies between them.
    EXPECT_FALSE(ExpandAbbreviation(std::string(60, '(') + "p" + std::string(60, ')'), {}) == std::nullopt);
    EXPECT_FALSE(ExpandAbbreviation(std::string(70, '(') + "p" + std::string(70, ')'), {}));
    // 201 nested elements expand, while 301 are refused.
    std::string Chain = "p";
    for (int Level = 0; Level < 200; ++Level)
        Chain += ">p";
    EXPECT_TRUE(ExpandAbbreviation(Chain, {}));
    for (int Level = 0; Level < 100; ++Level)
        Chain += ">p";
    EXPECT_FALSE(ExpandAbbreviation(Chain, {}));
    std::printf("%zu random strings read, %zu of them abbreviations\n", Cases, Expanded);
}

} // namespace
