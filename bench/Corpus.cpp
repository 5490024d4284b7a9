/*
 * Generates benchmark sources from one seeded splitmix64 generator: HTML pages, CSS rules and
 * formula lines. Each Make function builds a TWriter, which owns the generator, the line break and
 * the output, and appends whole units until the output reaches Size. Every helper draws from that
 * one generator in a fixed order, so the same Seed gives the same bytes. Adding, removing or
 * reordering any draw shifts everything generated after it.
 */
#include "bench/Corpus.h"

#include <array>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace {

// splitmix64: the same sequence from the same seed on every platform, which
// the standard library's distributions do not promise.
class TRandom {
public:
    // Any seed works, 0 included, since the state advances by a fixed odd increment before each
    // mix.
    explicit TRandom(uint64_t Seed) : FState(Seed) {}

    uint64_t Next()
    {
        // An odd step modulo 2^64 visits every state once per 2^64 calls, and the two
        // multiply-xorshift rounds spread that counter over all output bits.
        uint64_t Z = (FState += 0x9e3779b97f4a7c15ULL);
        Z = (Z ^ (Z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        Z = (Z ^ (Z >> 27)) * 0x94d049bb133111ebULL;
        return Z ^ (Z >> 31);
    }
    // 0 <= result < N
    size_t Below(size_t N) { return static_cast<size_t>(Next() % N); }
    // Takes one draw below 100, whatever the result: Chance(4) succeeds on 0..3, Chance(0) never
    // succeeds and Chance(100) always does.
    bool Chance(int Percent) { return Below(100) < static_cast<size_t>(Percent); }
    template <size_t N>
    std::string_view Pick(const std::array<std::string_view, N>& Items) { return Items[Below(N)]; }

private:
    uint64_t FState;
};

// Every entry is non-empty and lower case, which Capitalised relies on when it reads W[0].
constexpr std::array<std::string_view, 96> Vocabulary = {
    "the", "of", "and", "to", "in", "for", "is", "on", "that", "by", "this", "with", "you", "it", "not", "or",
    "be", "are", "from", "at", "as", "your", "all", "have", "new", "more", "an", "was", "we", "will", "can",
    "about", "page", "site", "search", "free", "other", "information", "time", "they", "news", "what",
    "which", "their", "there", "only", "when", "contact", "here", "business", "also", "help", "view",
    "online", "first", "been", "would", "were", "services", "some", "these", "click", "like", "service",
    "price", "date", "back", "top", "people", "list", "name", "just", "over", "state", "year", "day", "into",
    "email", "two", "health", "world", "next", "used", "work", "last", "most", "products", "music", "buy",
    "data", "make", "them", "should", "product", "system", "post",
};

// These words are joined inside by an apostrophe or hyphen, and Word takes one of them with
// Chance(4), about one word in 25.
constexpr std::array<std::string_view, 12> LinkedWords = {
    "don't", "user's", "it's", "e-mail", "up-to-date", "can't",
    "year-end", "o'clock", "we're", "long-term", "company's", "set-up",
};

constexpr std::array<std::string_view, 10> Entities = {
    "&amp;", "&nbsp;", "&copy;", "&lt;", "&gt;", "&quot;", "&#169;", "&eacute;", "&ndash;", "&#8364;",
};

constexpr std::array<std::string_view, 12> Pages = {
    "index.htm", "news.htm", "products.htm", "contact.htm", "about/company.htm", "support/faq.htm",
    "downloads.htm", "search.htm", "prices.htm", "archive/2003.htm", "sitemap.htm", "order.htm",
};

constexpr std::array<std::string_view, 8> Colours = {
    "#ffffff", "#000080", "#333366", "#cc0000", "#f0f0f0", "#006600", "#999999", "#ffcc00",
};

// Joins its parts. The parts of a braced list are evaluated from left to
// right, unlike the operands of "+", so the draws from the generator happen in
// the same order whatever the compiler.
std::string Cat(std::initializer_list<std::string_view> Parts)
{
    std::string S;
    for (const std::string_view Part : Parts)
        S += Part;
    return S;
}

// Helpers draw from Random, build strings and append finished lines through Line. Because all of
// them share one generator, the order of helper calls fixes the bytes.
class TWriter {
public:
    TWriter(TLineBreak Break, uint64_t Seed) : FBreak(Break == TLineBreak::CrLf ? "\r\n" : "\n"), FRandom(Seed) {}

    std::string& Out() { return FOut; }
    TRandom& Random() { return FRandom; }
    void Line(std::string_view Indent, std::string_view Text)
    {
        FOut += Indent;
        FOut += Text;
        FOut += FBreak;
    }
    void Break() { FOut += FBreak; }

    // Each word costs two draws: one for the linked-word chance and one for the pick.
    std::string Word() { return std::string(FRandom.Chance(4) ? FRandom.Pick(LinkedWords) : FRandom.Pick(Vocabulary)); }
    std::string Capitalised()
    {
        std::string W = Word();
        if (W[0] >= 'a' && W[0] <= 'z')
            W[0] = static_cast<char>(W[0] - 'a' + 'A');
        return W;
    }
    std::string Words(size_t Count)
    {
        std::string S = Capitalised();
        for (size_t I = 1; I < Count; ++I) {
            S += ' ';
            S += Word();
        }
        return S;
    }
    // Four equally likely shapes: 0..99, a year 1990..2009, a decimal such as 1234.56 whose
    // fraction is always two digits (10..99), or a grouped form such as 3,456.
    std::string Number()
    {
        switch (FRandom.Below(4)) {
        case 0:
            return std::to_string(FRandom.Below(100));
        case 1:
            return std::to_string(1990 + FRandom.Below(20));
        case 2:
            return Cat({std::to_string(FRandom.Below(10000)), ".", std::to_string(10 + FRandom.Below(90))});
        default:
            return Cat({std::to_string(1 + FRandom.Below(9)), ",", std::to_string(100 + FRandom.Below(900))});
        }
    }

    // Items joined by spaces, wrapped so that no line passes Width columns.
    void Wrapped(std::string_view Indent, const std::vector<std::string>& Items, size_t Width = 76)
    {
        std::string Line;
        for (const std::string& Item : Items) {
            if (!Line.empty() && Indent.size() + Line.size() + 1 + Item.size() > Width) {
                this->Line(Indent, Line);
                Line.clear();
            }
            if (!Line.empty())
                Line += ' ';
            Line += Item;
        }
        if (!Line.empty())
            this->Line(Indent, Line);
    }

private:
    std::string FBreak;
    TRandom FRandom;
    // This is the growing source; the Make functions test its size and move it out at the end.
    std::string FOut;
};

// ---------------------------------------------------------------------------
// HTML

std::string Href(TWriter& W)
{
    return std::string(W.Random().Pick(Pages));
}

// Makes one to five sentences of 4 to 17 items each. An item is a word, capitalised first in its
// sentence, that may be wrapped in bold, italic or a link, or replaced by a number or an entity.
std::vector<std::string> ParagraphItems(TWriter& W)
{
    std::vector<std::string> Items;
    const size_t Sentences = 1 + W.Random().Below(5);
    for (size_t S = 0; S < Sentences; ++S) {
        const size_t Length = 4 + W.Random().Below(14);
        for (size_t I = 0; I < Length; ++I) {
            std::string Item = I == 0 ? W.Capitalised() : W.Word();
            TRandom& R = W.Random();
            // Each chance is drawn only if the ones before it failed: bold 3%, then italic 3% of
            // the other 97%, and so on. The word is drawn even when a number or entity then
            // replaces it.
            if (R.Chance(3))
                Item = "<b>" + Item + "</b>";
            else if (R.Chance(3))
                Item = "<i>" + Item + "</i>";
            else if (R.Chance(4))
                Item = Cat({"<a href=\"", Href(W), "\">", Item, " ", W.Word(), "</a>"});
            else if (R.Chance(3))
                Item = W.Number();
            else if (R.Chance(3))
                Item = std::string(R.Pick(Entities));
            // The last item takes '.' 85% of the time, otherwise '?' or '!' evenly, and other
            // items take a comma 8% of the time. The mark goes after any closing tag.
            if (I + 1 == Length)
                Item += R.Chance(85) ? "." : (R.Chance(50) ? "?" : "!");
            else if (R.Chance(8))
                Item += ",";
            Items.push_back(std::move(Item));
        }
    }
    return Items;
}

// Page is counted from 1 by MakeHtmlCorpus and appears in the title and the trailing comment.
void HtmlHead(TWriter& W, size_t Page)
{
    W.Line("", "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">");
    W.Line("", "<html>");
    W.Line("", "<head>");
    W.Line("  ", "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">");
    W.Line("  ", Cat({"<meta name=\"keywords\" content=\"", W.Word(), ", ", W.Word(), ", ", W.Word(), "\">"}));
    W.Line("  ", "<title>" + W.Words(3) + " &ndash; page " + std::to_string(Page) + "</title>");
    W.Line("  ", "<link rel=\"stylesheet\" type=\"text/css\" href=\"styles/site.css\">");
    W.Line("", "</head>");
    W.Line("", "<body bgcolor=\"" + std::string(W.Random().Pick(Colours)) + "\" text=\"#000000\" link=\"#000080\">");
    W.Line("", "<!-- page " + std::to_string(Page) + ", made from report.tpl; edit the template, not this file -->");
}

// Writes one row with a single cell of 3 to 6 links, with " | " before each link from the second
// on.
void HtmlNavigation(TWriter& W)
{
    W.Line("", "<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"4\">");
    W.Line("  ", "<tr>");
    std::string Cell = "<td class=\"nav\">";
    const size_t Links = 3 + W.Random().Below(4);
    for (size_t I = 0; I < Links; ++I)
        Cell += Cat({I ? " | " : "", "<a href=\"", Href(W), "\">", W.Capitalised(), "</a>"});
    W.Line("    ", Cell + "</td>");
    W.Line("  ", "</tr>");
    W.Line("", "</table>");
}

// Writes a header row, then 2 to 9 rows, each holding a one-to-three-word label, a word and a
// right-aligned Number.
void HtmlTable(TWriter& W)
{
    W.Line("", "<table border=\"1\" cellpadding=\"2\" cellspacing=\"0\" width=\"80%\">");
    W.Line("  ", Cat({"<tr><th>", W.Capitalised(), "</th><th>", W.Capitalised(), "</th><th>Amount</th></tr>"}));
    const size_t Rows = 2 + W.Random().Below(8);
    for (size_t I = 0; I < Rows; ++I)
        W.Line("  ", Cat({"<tr><td>", W.Words(1 + W.Random().Below(3)), "</td><td>", W.Word(),
                          "</td><td align=\"right\">", W.Number(), "</td></tr>"}));
    W.Line("", "</table>");
}

// Writes 2 to 7 items, each a link whose text is 2 to 5 words.
void HtmlList(TWriter& W)
{
    W.Line("", "<ul>");
    const size_t Items = 2 + W.Random().Below(6);
    for (size_t I = 0; I < Items; ++I)
        W.Line("  ", Cat({"<li><a href=\"", Href(W), "\">", W.Words(2 + W.Random().Below(4)), "</a></li>"}));
    W.Line("", "</ul>");
}

void HtmlPage(TWriter& W, size_t Page)
{
    HtmlHead(W, Page);
    HtmlNavigation(W);
    W.Line("", "<h1>" + W.Words(2 + W.Random().Below(4)) + "</h1>");
    // Between the h1 and the footer there are 4 to 11 blocks.
    const size_t Blocks = 4 + W.Random().Below(8);
    for (size_t B = 0; B < Blocks; ++B) {
        TRandom& R = W.Random();
        // The cascade makes later choices conditional: h2 15%, table 0.85 × 12% ≈ 10.2%, list ≈
        // 9.0%, include tag ≈ 5.3%, comment ≈ 3.6%, leaving a paragraph about 57% of the time.
        if (R.Chance(15)) {
            W.Line("", "<h2>" + W.Words(2 + R.Below(5)) + "</h2>");
        } else if (R.Chance(12)) {
            HtmlTable(W);
        } else if (R.Chance(12)) {
            HtmlList(W);
        } else if (R.Chance(8)) {
            W.Line("", "<#include file=\"" + W.Word() + ".tpl\">");
        } else if (R.Chance(6)) {
            W.Line("", "<!--");
            W.Wrapped("  ", {W.Words(6), W.Words(5), W.Words(7)});
            W.Line("", "-->");
        } else {
            W.Line("", R.Chance(30) ? "<p class=\"" + W.Word() + "\">" : "<p>");
            W.Wrapped("", ParagraphItems(W));
            W.Line("", "</p>");
        }
    }
    W.Line("", "<#footer year=\"" + std::to_string(1998 + W.Random().Below(10)) + "\">");
    W.Line("", "</body>");
    W.Line("", "</html>");
    W.Break();
}

// ---------------------------------------------------------------------------
// CSS

constexpr std::array<std::string_view, 16> Elements = {
    "body", "p", "td", "th", "table", "a", "a:hover", "h1", "h2", "ul li", "div.nav", "span.note",
    "#header", "#footer", "img", "form input",
};

constexpr std::array<std::string_view, 14> Properties = {
    "font-family", "font-size", "color", "background-color", "margin", "padding", "border",
    "text-align", "line-height", "width", "font-weight", "text-decoration", "vertical-align", "display",
};

// Properties with fixed values, font-weight and vertical-align, return without drawing; the others
// take one to four draws.
std::string CssValue(TWriter& W, std::string_view Property)
{
    TRandom& R = W.Random();
    if (Property == "font-family")
        return R.Chance(50) ? "Verdana, Arial, Helvetica, sans-serif" : "\"Times New Roman\", serif";
    if (Property == "color" || Property == "background-color")
        return std::string(R.Pick(Colours));
    if (Property == "border")
        return Cat({std::to_string(R.Below(3)), "px solid ", R.Pick(Colours)});
    if (Property == "text-align")
        return R.Chance(50) ? "left" : "center";
    if (Property == "font-weight")
        return "bold";
    if (Property == "text-decoration")
        return R.Chance(50) ? "none" : "underline";
    if (Property == "display")
        return R.Chance(50) ? "block" : "none";
    if (Property == "vertical-align")
        return "top";
    if (Property == "width")
        return std::to_string(10 * (1 + R.Below(10))) + "%";
    // Here font-size, margin, padding and line-height get a length of 0..19 px or pt, 30% of the
    // time followed by a second length of 0..9px, as in "4pt 7px".
    std::string Value = Cat({std::to_string(R.Below(20)), R.Chance(50) ? "px" : "pt"});
    if (R.Chance(30))
        Value += Cat({" ", std::to_string(R.Below(10)), "px"});
    return Value;
}

// Writes an optional comment, a selector of one or two elements (possibly the same one twice), 1
// to 6 declarations whose properties may repeat, and a blank line.
void CssRule(TWriter& W)
{
    TRandom& R = W.Random();
    if (R.Chance(15))
        W.Line("", "/* " + W.Words(3 + R.Below(6)) + " */");
    std::string Selector(R.Pick(Elements));
    if (R.Chance(30))
        Selector += ", " + std::string(R.Pick(Elements));
    W.Line("", Selector + " {");
    const size_t Declarations = 1 + R.Below(6);
    for (size_t I = 0; I < Declarations; ++I) {
        const std::string_view Property = R.Pick(Properties);
        W.Line("  ", std::string(Property) + ": " + CssValue(W, Property) + ";");
    }
    W.Line("", "}");
    W.Break();
}

// ---------------------------------------------------------------------------
// Formulas

constexpr std::array<std::string_view, 16> Names = {
    "Price", "Rate", "Net", "Gross", "Total", "Sales", "Sales2", "Cost", "Units", "Margin", "Pi",
    "Radius", "Area", "Tax", "Discount", "Region",
};

constexpr std::array<std::string_view, 6> Operators = {"+", "-", "*", "/", "^", "R"};

// Only depths 0 and 1 may bracket, so a term holds at most two nested levels, in ( ) or 30% of the
// time [ ]. Otherwise 40% give an integer, a decimal or a form like 3.5e2, and the rest give a
// name.
std::string Operand(TWriter& W, int Depth)
{
    TRandom& R = W.Random();
    if (Depth < 2 && R.Chance(20)) {
        const bool Square = R.Chance(30);
        return Cat({Square ? "[" : "(", Operand(W, Depth + 1), " ", R.Pick(Operators), " ", Operand(W, Depth + 1),
                    Square ? "]" : ")"});
    }
    if (R.Chance(40)) {
        switch (R.Below(3)) {
        case 0:
            return std::to_string(R.Below(1000));
        case 1:
            return Cat({std::to_string(R.Below(100)), ".", std::to_string(R.Below(100))});
        default:
            return Cat({std::to_string(1 + R.Below(9)), ".5e", std::to_string(R.Below(6))});
        }
    }
    return std::string(R.Pick(Names));
}

// 12% of lines are "; " comments. The rest assign to a name either a quoted label and a name (15%)
// or an operand plus 0 to 3 more terms, and 20% of those end in a " ; " comment.
void FormulaLine(TWriter& W)
{
    TRandom& R = W.Random();
    if (R.Chance(12)) {
        W.Line("", "; " + W.Words(3 + R.Below(8)));
        return;
    }
    std::string Line = std::string(R.Pick(Names)) + " = ";
    if (R.Chance(15)) {
        Line += Cat({"\"", W.Words(2 + R.Below(4)), ": \" ", R.Pick(Names)});
    } else {
        Line += Operand(W, 0);
        const size_t Terms = R.Below(4);
        for (size_t I = 0; I < Terms; ++I)
            Line += Cat({" ", R.Pick(Operators), " ", Operand(W, 0)});
    }
    if (R.Chance(20))
        Line += " ; " + W.Words(2 + R.Below(4));
    W.Line("", Line);
}

} // namespace

// Size 0 gives an empty string, because the loop tests the size before the first page. Out returns
// a reference, so std::move hands the buffer over instead of copying it.
std::string MakeHtmlCorpus(size_t Size, TLineBreak Break, uint64_t Seed)
{
    TWriter W(Break, Seed);
    for (size_t Page = 1; W.Out().size() < Size; ++Page)
        HtmlPage(W, Page);
    return std::move(W.Out());
}

std::string MakeCssCorpus(size_t Size, TLineBreak Break, uint64_t Seed)
{
    TWriter W(Break, Seed);
    while (W.Out().size() < Size)
        CssRule(W);
    return std::move(W.Out());
}

std::string MakeFormulaCorpus(size_t Size, TLineBreak Break, uint64_t Seed)
{
    TWriter W(Break, Seed);
    while (W.Out().size() < Size)
        FormulaLine(W);
    return std::move(W.Out());
}
