// The three syntax filters: one RTF fragment per token, and the source's white
// space written back between the fragments in its order, so that what the
// editor shows is the file byte for byte.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "colour/Filters.h"
#include "parse/Newparse.h"

namespace {

// A source as the filter gets it, and the RTF body that GetRtf must return for it, byte for byte.
struct TCase {
    std::string Source;
    std::string Body;
};

// Cases are written with "\n" for a line break and run once per line-break
// style: the body is the same for CR LF and for LF alone.
constexpr std::string_view LineBreakStyles[] = {"\r\n", "\n"};

// Replaces each "\n" with Eol and copies every other byte. For example, "a\nb" with "\r\n" gives
// "a\r\nb". A "\r" already in the source is kept as it is, so cases that need a lone CR go through
// ExpectBodies directly.
std::string WithLineBreaks(std::string_view Source, std::string_view Eol)
{
    std::string Result;
    for (const char C : Source) {
        if (C == '\n')
            Result += Eol;
        else
            Result += C;
    }
    return Result;
}

// The source as a trace line: control bytes spelled out.
std::string Visible(std::string_view S)
{
    std::string Result;
    for (const char C : S) {
        // The cast makes bytes of 128 and above large values, so a Latin-1 "\xe9" is copied as it
        // is and is not taken for a control byte below 32.
        const auto B = static_cast<unsigned char>(C);
        if (C == '\r')
            Result += "\\r";
        else if (C == '\n')
            Result += "\\n";
        else if (C == '\t')
            Result += "\\t";
        else if (B < 32) {
            char Hex[8];
            // The buffer holds a backslash, "x", two hex digits and the terminating NUL, with room
            // to spare.
            std::snprintf(Hex, sizeof Hex, "\\x%02x", B);
            Result += Hex;
        } else
            Result += C;
    }
    return Result;
}

template <class TFilterClass>
std::string Body(const std::string& Source)
{
    // Builds a filter over the whole source and returns its body as one string. Through the
    // template, the same helpers serve all three filter classes.
    return TFilterClass(Source).GetRtf();
}

template <class TFilterClass>
void ExpectBodies(const std::vector<TCase>& Cases)
{
    for (const TCase& Case : Cases) {
        // Names the source in the failure message, so that a failing row can be found in a long
        // list.
        SCOPED_TRACE("source \"" + Visible(Case.Source) + "\"");
        EXPECT_EQ(Body<TFilterClass>(Case.Source), Case.Body);
    }
}

template <class TFilterClass>
void ExpectBodiesForEachLineBreak(const std::vector<TCase>& Cases)
{
    // Each case runs twice, first with CR LF and then with LF alone, against the same expected
    // body. A body that held a raw "\r", or that counted CR LF as two line breaks, would fail the
    // first pass.
    for (const std::string_view Eol : LineBreakStyles) {
        std::vector<TCase> Styled;
        for (const TCase& Case : Cases)
            Styled.push_back({WithLineBreaks(Case.Source, Eol), Case.Body});
        ExpectBodies<TFilterClass>(Styled);
    }
}

std::string Repeated(std::string_view Piece, int Times)
{
    std::string Result;
    for (int I = 0; I < Times; ++I)
        Result += Piece;
    return Result;
}

// ---------------------------------------------------------------------------
// HTML

TEST(HtmlSyntaxFilter, ColoursEachKindOfToken)
{
    // Ordinary tags get "\fs18\b", special "<#" tags also get "\cf2", comments get "\cf1\i" and
    // entities get "\cf3". An "&" without a following name and ";" stays plain, and so does
    // "<!DOCTYPE". The last row shows that a comment ends at its first ">", with " y -->" left as
    // text.
    ExpectBodies<THtmlSyntaxFilter>({
        {"", ""},
        {"<p>", R"x({\fs18\b<p>})x"},
        {"</p>", R"x({\fs18\b</p>})x"},
        {"<b>bold</b>", R"x({\fs18\b<b>}bold{\fs18\b</b>})x"},
        {R"x(<a href="x.htm">)x", R"x({\fs18\b<a href="x.htm">})x"},
        {"<#include file>", R"x({\fs18\cf2\b<#include file>})x"},
        {"<!-- note -->", R"x({\cf1\i<!-- note -->})x"},
        {"<!---->", R"x({\cf1\i<!---->})x"},
        {"<!-->", R"x({\cf1\i<!-->})x"},
        {"<>", R"x({\fs18\b<>})x"},
        {"<#>", R"x({\fs18\cf2\b<#>})x"},
        {"&amp;", R"x({\cf3&amp;})x"},
        {"&#169;", R"x({\cf3&#169;})x"},
        {"&;", R"x({\cf3&;})x"},
        {"& x", "& x"},
        {"&amp x", "&amp x"},
        {"<!DOCTYPE html>", "<!DOCTYPE html>"},
        {"It's 3-4 o'clock, isn't it?", "It's 3-4 o'clock, isn't it?"},
        {"caf\xe9 <i>cr\xe8me</i>", "caf\xe9 {\\fs18\\b<i>}cr\xe8me{\\fs18\\b</i>}"},
        {"a <!-- x > y -->", R"x(a {\cf1\i<!-- x >} y -->)x"},
    });
}

TEST(HtmlSyntaxFilter, EscapesBackslashesAndBraces)
{
    // Backslash and braces are RTF control characters, so each one gets a backslash in front of
    // it, inside a fragment or outside. A "\par" in the source becomes "\\par" and is not read as
    // a paragraph mark.
    ExpectBodies<THtmlSyntaxFilter>({
        {"{", R"x(\{)x"},
        {"}", R"x(\})x"},
        {R"x(\)x", R"x(\\)x"},
        {"a{b}c", R"x(a\{b\}c)x"},
        {R"x(<a href="c:\x{1}">)x", R"x({\fs18\b<a href="c:\\x\{1\}">})x"},
        {R"x(</a\{}>)x", R"x({\fs18\b</a\\\{\}>})x"},
        {"<#a{b}\\c>", R"x({\fs18\cf2\b<#a\{b\}\\c>})x"},
        {"<!--{x}\\-->", R"x({\cf1\i<!--\{x\}\\-->})x"},
        {R"x(\par x)x", R"x(\\par x)x"},
    });
}

// Sources whose gaps are line breaks followed by spaces: with CR LF these are
// the bodies the editor has always shown, and LF alone gives the same.
TEST(HtmlSyntaxFilter, KeepsLineBreaksAndIndentation)
{
    // "\par " ends with a space, which is RTF's delimiter, so the indentation that follows appears
    // as further spaces. For example, "\n  <p>" gives "\par " and then two spaces.
    ExpectBodiesForEachLineBreak<THtmlSyntaxFilter>({
        {"\n", R"x(\par )x"},
        {"\n\n\n", R"x(\par \par \par )x"},
        {"   <p>", R"x(   {\fs18\b<p>})x"},
        {"<p>\n  <p>", R"x({\fs18\b<p>}\par   {\fs18\b<p>})x"},
        {"<ul>\n  <li>x\n</ul>\n", R"x({\fs18\b<ul>}\par   {\fs18\b<li>}x\par {\fs18\b</ul>}\par )x"},
        {"text\n\n    more", R"x(text\par \par     more)x"},
        {"<p>\n", R"x({\fs18\b<p>}\par )x"},
        {"<p>\n\n", R"x({\fs18\b<p>}\par \par )x"},
        {"<html>\n  <body>\n    <p>Hello &amp; welcome</p>\n  </body>\n</html>\n",
         R"x({\fs18\b<html>}\par   {\fs18\b<body>}\par     {\fs18\b<p>}Hello {\cf3&amp;} welcome)x"
         R"x({\fs18\b</p>}\par   {\fs18\b</body>}\par {\fs18\b</html>}\par )x"},
    });
}

// Tabs, spaces at the end of a line and white space after the last token are
// written where the source has them, so that a save gives the file back.
TEST(HtmlSyntaxFilter, WritesWhiteSpaceInItsOrder)
{
    // A tab becomes "\tab " and spaces are copied as they are. Each is written at its place in the
    // source, also after the last token and before a line break.
    ExpectBodiesForEachLineBreak<THtmlSyntaxFilter>({
        {"\t<p>", R"x(\tab {\fs18\b<p>})x"},
        {" \t <p>", R"x( \tab  {\fs18\b<p>})x"},
        {"<p>\t<b>", R"x({\fs18\b<p>}\tab {\fs18\b<b>})x"},
        {"<p>  \n<b>", R"x({\fs18\b<p>}  \par {\fs18\b<b>})x"},
        {"<p>\t\n\t<b>", R"x({\fs18\b<p>}\tab \par \tab {\fs18\b<b>})x"},
        {"<p> \n \n <b>", R"x({\fs18\b<p>} \par  \par  {\fs18\b<b>})x"},
        {"<p>  ", R"x({\fs18\b<p>}  )x"},
        {"<p>\n  ", R"x({\fs18\b<p>}\par   )x"},
        {"<p>\t", R"x({\fs18\b<p>}\tab )x"},
        {"  ", "  "},
        {"\t\n", R"x(\tab \par )x"},
        {"word \n", R"x(word \par )x"},
        {"&amp;  \n", R"x({\cf3&amp;}  \par )x"},
    });
}

// Line breaks inside a comment, tag, end tag or special tag become paragraph
// marks inside its fragment; other bytes there stay as they are.
TEST(HtmlSyntaxFilter, LineBreaksInsideMarkupBecomeParagraphs)
{
    // Inside a fragment a line break becomes "\par " as well. A tab there stays a raw tab byte, as
    // the "\thref" row shows, while outside a fragment a tab is written as "\tab ".
    ExpectBodiesForEachLineBreak<THtmlSyntaxFilter>({
        {"<!-- a\nb -->", R"x({\cf1\i<!-- a\par b -->})x"},
        {"<!-- a\nb -->\n  <p>", R"x({\cf1\i<!-- a\par b -->}\par   {\fs18\b<p>})x"},
        {"<a\n  href=x>", R"x({\fs18\b<a\par   href=x>})x"},
        {"</a\n>", R"x({\fs18\b</a\par >})x"},
        {"<#tag\n\n>", R"x({\fs18\cf2\b<#tag\par \par >})x"},
        {"<a\n\thref=x>", "{\\fs18\\b<a\\par \thref=x>}"},
        {"<!--\n{x}\n-->", R"x({\cf1\i<!--\par \{x\}\par -->})x"},
    });
}

// A CR not followed by LF is no line break: like every control byte other
// than tab and line feed it is written as "\'hh".
TEST(HtmlSyntaxFilter, WritesOtherControlBytesAsHexEscapes)
{
    // In "\r\r\n" the first CR stands alone and the CR LF after it is one line break, which gives
    // "\'0d\par ". The hex digits are two wide and in lower case, as "\'1b" shows.
    ExpectBodies<THtmlSyntaxFilter>({
        {"\r", R"x(\'0d)x"},
        {"<p>\r<b>", R"x({\fs18\b<p>}\'0d{\fs18\b<b>})x"},
        {"<p>\r\r\n<b>", R"x({\fs18\b<p>}\'0d\par {\fs18\b<b>})x"},
        {"<p>\n\r<b>", R"x({\fs18\b<p>}\par \'0d{\fs18\b<b>})x"},
        {"<!--a\rb-->", R"x({\cf1\i<!--a\'0db-->})x"},
        {"<a\r\r\nb>", R"x({\fs18\b<a\'0d\par b>})x"},
        {"<p>\x01<b>", R"x({\fs18\b<p>}\'01{\fs18\b<b>})x"},
        {"\x0b\x0c\x1b\x1f<p>", R"x(\'0b\'0c\'1b\'1f{\fs18\b<p>})x"},
        {"<p>\x1c", R"x({\fs18\b<p>}\'1c)x"},
    });
}

// Markup left open at the end of the source is shown as it stands, without
// a closing ">" that the file does not have.
TEST(HtmlSyntaxFilter, MarkupLeftOpenAtTheEndGetsNoClosingDelimiter)
{
    // "<!" and "<!-" do not open a comment and stay plain text, while "<!--" opens one even with
    // nothing after it.
    ExpectBodiesForEachLineBreak<THtmlSyntaxFilter>({
        {"<", R"x({\fs18\b<})x"},
        {"<p", R"x({\fs18\b<p})x"},
        {"</p", R"x({\fs18\b</p})x"},
        {"<#x", R"x({\fs18\cf2\b<#x})x"},
        {"<!--", R"x({\cf1\i<!--})x"},
        {"<!-- open", R"x({\cf1\i<!-- open})x"},
        {"<!-- a -", R"x({\cf1\i<!-- a -})x"},
        {"<p>\n<a\n", R"x({\fs18\b<p>}\par {\fs18\b<a\par })x"},
        {"<!", "<!"},
        {"<!-", "<!-"},
    });
}

TEST(HtmlSyntaxFilter, SourcesLongerThanTheBufferKeepTheirLayout)
{
    for (const std::string_view Eol : LineBreakStyles) {
        SCOPED_TRACE("line break \"" + Visible(Eol) + "\"");
        // "  <li>item</li>" is 15 bytes, so the 600 lines come to 10200 bytes with CR LF or 9600
        // with LF. Every line must come out the same, with no gap or extra byte anywhere in the
        // body.
        const std::string Source = Repeated(std::string("  <li>item</li>") + std::string(Eol), 600);
        EXPECT_EQ(Body<THtmlSyntaxFilter>(Source), Repeated(R"x(  {\fs18\b<li>}item{\fs18\b</li>}\par )x", 600));
    }
}

TEST(HtmlSyntaxFilter, CommentLargerThanTheBufferRendersAsOneFragment)
{
    for (const std::string_view Eol : LineBreakStyles) {
        SCOPED_TRACE("line break \"" + Visible(Eol) + "\"");
        // Each comment line is 16 bytes plus the line break, about 27000 bytes in all with CR LF.
        // The expected body opens "{\cf1\i" once and closes it once, so the comment stays one
        // fragment.
        const std::string Source =
            "<p>" + std::string(Eol) + "<!--" + Repeated(std::string("comment line {x}") + std::string(Eol), 1500) +
            "-->" + std::string(Eol) + "</p>";
        const std::string Expected = R"x({\fs18\b<p>}\par {\cf1\i<!--)x" +
                                     Repeated(R"x(comment line \{x\}\par )x", 1500) +
                                     R"x(-->}\par {\fs18\b</p>})x";
        EXPECT_EQ(Body<THtmlSyntaxFilter>(Source), Expected);
    }
}

// A streamed body is the whole body in pieces, whatever the piece size: a
// token longer than a piece is handed on in parts, and a CR LF, one line
// break, is never cut between them. Generated pages: comments, tags and rule
// blocks of random lines, left open or closed, with CR LF, LF and lone CRs.
TEST(SyntaxFilters, AStreamedBodyIsTheWholeBodyInPieces)
{
    // The pieces include CR LF, LF, a lone CR, braces, a backslash and a two-byte UTF-8 sequence,
    // so the pages mix every case that needs escaping or a line-break decision.
    const std::string Pieces[] = {"\r\n", "\n", "\r", "ab", "{x}", "\\", " ", "caf\xC3\xA9"};
    unsigned Seed = 19;
    // A fixed generator seeded with 19 builds the same 300 pages on every run. Bits 16 to 30 give
    // values from 0 to 32767.
    const auto Next = [&Seed] { return Seed = Seed * 1103515245 + 12345, (Seed >> 16) & 0x7FFF; };
    int Cases = 0;
    for (int Page = 0; Page < 300; ++Page) {
        std::string Inner;
        // Each page gets from 1 to 40 pieces, since Count is 1 plus a remainder of 40.
        for (unsigned I = 0, Count = 1 + Next() % 40; I < Count; ++I)
            Inner += Pieces[Next() % std::size(Pieces)];
        const bool Css = Page % 3 == 2;
        // Page % 3 chooses the opening: 0 a comment, 1 an attribute value inside a tag, 2 a CSS
        // rule block run through the CSS filter.
        const std::string Open = Css ? "a {" : Page % 3 ? "<p title=\"" : "<!--";
        // About half the pages get no closing delimiter, so open markup at the end of the source
        // is covered.
        const std::string Close = Next() % 2 ? "" : Css ? "}" : Page % 3 ? "\">" : "-->";
        // The "<b>x</b>" line before and the "\n" after put tokens and line breaks around the
        // generated one, with both break styles.
        const std::string Source = "<b>x</b>\r\n" + Open + Inner + Close + "\n";
        const std::string Whole = Css ? Body<TCSSSyntaxFilter>(Source) : Body<THtmlSyntaxFilter>(Source);
        // For each piece size, the pieces joined in the order they come must equal the body that
        // GetRtf gives in one call.
        for (const size_t PieceSize : {size_t{1}, size_t{2}, size_t{3}, size_t{7}}) {
            SCOPED_TRACE("source \"" + Visible(Source) + "\", pieces of " + std::to_string(PieceSize));
            std::string Streamed;
            const auto Keep = [&Streamed](std::string_view Piece) { Streamed += Piece; };
            if (Css)
                TCSSSyntaxFilter(Source).StreamRtf(Keep, PieceSize);
            else
                THtmlSyntaxFilter(Source).StreamRtf(Keep, PieceSize);
            EXPECT_EQ(Streamed, Whole);
            ++Cases;
        }
    }
    // 300 pages times 4 piece sizes gives 1200, which shows that no loop ended early.
    EXPECT_EQ(Cases, 1200);
}

// ---------------------------------------------------------------------------
// CSS

TEST(CSSSyntaxFilter, ColoursEachKindOfToken)
{
    // A selector word and the spaces after it form one bold fragment, such as "p ". A rule block
    // from "{" to "}" is one "\cf2" fragment. "/", ":", "#" and "." each form a fragment of their
    // own. In the last row the block ends at the first "}", so " c " follows outside it and the
    // final "}" is plain escaped text.
    ExpectBodies<TCSSSyntaxFilter>({
        {"", ""},
        {"p { color: red }\r\n", R"x({\fs18\cf0\b p }{\fs18\cf2 \{ color: red \}}\par )x"},
        {"a\r\n\r\nb", R"x({\fs18\cf0\b a}\par \par {\fs18\cf0\b b})x"},
        {"/* note */", R"x({\cf1\i /* note */})x"},
        {"/**/", R"x({\cf1\i /**/})x"},
        {"/***/", R"x({\cf1\i /***/})x"},
        {"/* a * b */", R"x({\cf1\i /* a * b */})x"},
        {"{}", R"x({\fs18\cf2 \{\}})x"},
        {"a/b", R"x({\fs18\cf0\b a}{\fs18\cf0\b /}{\fs18\cf0\b b})x"},
        {"a:hover", R"x({\fs18\cf0\b a}{\fs18\cf0\b :}{\fs18\cf0\b hover})x"},
        {"#main .x", R"x({\fs18\cf0\b #}{\fs18\cf0\b main }{\fs18\cf0\b .}{\fs18\cf0\b x})x"},
        {"h1, h2", R"x({\fs18\cf0\b h1}{\fs18\cf0\b , h2})x"},
        {"-5", R"x({\fs18\cf0\b -5})x"},
        {"{ a { b } c }", R"x({\fs18\cf2 \{ a \{ b \}} {\fs18\cf0\b c }\})x"},
    });
}

TEST(CSSSyntaxFilter, EscapesBackslashesAndBraces)
{
    ExpectBodies<TCSSSyntaxFilter>({
        {"/* {x} */", R"x({\cf1\i /* \{x\} */})x"},
        {R"x(/* a\b */)x", R"x({\cf1\i /* a\\b */})x"},
        {R"x({ content: "\201C" })x", R"x({\fs18\cf2 \{ content: "\\201C" \}})x"},
        {"}", R"x(\})x"},
        {R"x(\)x", R"x(\\)x"},
        {R"x(a \ })x", R"x({\fs18\cf0\b a }\\ \})x"},
    });
}

TEST(CSSSyntaxFilter, KeepsLineBreaksAndIndentation)
{
    ExpectBodiesForEachLineBreak<TCSSSyntaxFilter>({
        {"\n\n", R"x(\par \par )x"},
        {"p {}\n\n  q {}", R"x({\fs18\cf0\b p }{\fs18\cf2 \{\}}\par \par   {\fs18\cf0\b q }{\fs18\cf2 \{\}})x"},
        {"/* a */\n  b\n", R"x({\cf1\i /* a */}\par   {\fs18\cf0\b b}\par )x"},
    });
}

TEST(CSSSyntaxFilter, WritesWhiteSpaceInItsOrder)
{
    ExpectBodiesForEachLineBreak<TCSSSyntaxFilter>({
        {"a\tb", R"x({\fs18\cf0\b a}\tab {\fs18\cf0\b b})x"},
        {";  \nb", R"x({\fs18\cf0\b ;}  \par {\fs18\cf0\b b})x"},
        {"\t{x}", R"x(\tab {\fs18\cf2 \{x\}})x"},
        {"{x} \t\n", R"x({\fs18\cf2 \{x\}} \tab \par )x"},
        {"/* a */  ", R"x({\cf1\i /* a */}  )x"},
    });
}

// Lines inside a rule block or comment end in a paragraph mark with no space
// added in front of it.
TEST(CSSSyntaxFilter, LinesInsideGroupsAndCommentsGainNothing)
{
    // As in HTML markup, a line break inside the fragment becomes "\par " and a tab stays a raw
    // byte.
    ExpectBodiesForEachLineBreak<TCSSSyntaxFilter>({
        {"{\nx:1;\n}", R"x({\fs18\cf2 \{\par x:1;\par \}})x"},
        {"{\nx:1;\n}\n", R"x({\fs18\cf2 \{\par x:1;\par \}}\par )x"},
        {"body {\n  color: red;  \n}", R"x({\fs18\cf0\b body }{\fs18\cf2 \{\par   color: red;  \par \}})x"},
        {"/* one\n   two */", R"x({\cf1\i /* one\par    two */})x"},
        {"{\n\tx: 1;\n}", "{\\fs18\\cf2 \\{\\par \tx: 1;\\par \\}}"},
    });
}

TEST(CSSSyntaxFilter, WritesOtherControlBytesAsHexEscapes)
{
    // A lone CR splits a selector into two fragments, "a" and "b", but stays inside a rule block's
    // or comment's fragment.
    ExpectBodies<TCSSSyntaxFilter>({
        {"a\rb", R"x({\fs18\cf0\b a}\'0d{\fs18\cf0\b b})x"},
        {"{a\rb}", R"x({\fs18\cf2 \{a\'0db\}})x"},
        {"/* a\r */", R"x({\cf1\i /* a\'0d */})x"},
        {"\x1b" "a", R"x(\'1b{\fs18\cf0\b a})x"},
    });
}

TEST(CSSSyntaxFilter, GroupsAndCommentsLeftOpenGetNoClosingDelimiter)
{
    ExpectBodiesForEachLineBreak<TCSSSyntaxFilter>({
        {"/* open", R"x({\cf1\i /* open})x"},
        {"/* open *", R"x({\cf1\i /* open *})x"},
        {"{ open", R"x({\fs18\cf2 \{ open})x"},
        {"p {\n  x: 1;\n", R"x({\fs18\cf0\b p }{\fs18\cf2 \{\par   x: 1;\par })x"},
        {"/", R"x({\fs18\cf0\b /})x"},
    });
}

TEST(CSSSyntaxFilter, SourcesLongerThanTheBufferKeepTheirLayout)
{
    for (const std::string_view Eol : LineBreakStyles) {
        SCOPED_TRACE("line break \"" + Visible(Eol) + "\"");
        // Each line is 18 bytes plus the line break, so the 500 lines come to 10000 bytes with CR
        // LF or 9500 with LF.
        const std::string Source = Repeated(std::string("p { x: 1 }\t/* c */") + std::string(Eol), 500);
        EXPECT_EQ(Body<TCSSSyntaxFilter>(Source),
                  Repeated(R"x({\fs18\cf0\b p }{\fs18\cf2 \{ x: 1 \}}\tab {\cf1\i /* c */}\par )x", 500));
    }
}

TEST(CSSSyntaxFilter, RuleBlockLargerThanTheBufferRendersAsOneFragment)
{
    for (const std::string_view Eol : LineBreakStyles) {
        SCOPED_TRACE("line break \"" + Visible(Eol) + "\"");
        // 400 lines of "  margin: 0;" inside one block must come out as a single "\cf2" fragment
        // that is opened once.
        const std::string Source = "body {" + Repeated(std::string(Eol) + "  margin: 0;", 400) + std::string(Eol) + "}";
        const std::string Expected = R"x({\fs18\cf0\b body }{\fs18\cf2 \{)x" + Repeated(R"x(\par   margin: 0;)x", 400) +
                                     R"x(\par \}})x";
        EXPECT_EQ(Body<TCSSSyntaxFilter>(Source), Expected);
    }
}

// ---------------------------------------------------------------------------
// Formulas

TEST(ExprSyntaxFilter, ColoursEachKindOfToken)
{
    // Names get "\cf4", operators "\cf3", numbers "\cf0", strings "\cf2", and a comment from ";"
    // gets "\cf1\i". An upper-case "R" is an operator, which splits "Rate" into two parts, while
    // "r" and "AR" are names. "log2x" stays one name, but in "X3" the digit is a number of its
    // own. Brackets, commas, "=" and "_" are uncoloured. In "\"a\"\"b\"" the doubled quote gives
    // two strings.
    ExpectBodies<TExprSyntaxFilter>({
        {"", ""},
        {"A + (B * C) + D", R"x({\cf4 A} {\cf3 +} ({\cf4 B} {\cf3 *} {\cf4 C}) {\cf3 +} {\cf4 D})x"},
        {"x^2", R"x({\cf4 x}{\cf3 ^}{\cf0 2})x"},
        {"R", R"x({\cf3 R})x"},
        {"r", R"x({\cf4 r})x"},
        {"Rate", R"x({\cf3 R}{\cf4 ate})x"},
        {"AR log2x X3", R"x({\cf4 AR} {\cf4 log2x} {\cf4 X}{\cf0 3})x"},
        {"x_1", R"x({\cf4 x}_{\cf0 1})x"},
        {"1.5e-3 3-4", R"x({\cf0 1.5e-3} {\cf0 3}{\cf3 -}{\cf0 4})x"},
        {"a, b", R"x({\cf4 a}, {\cf4 b})x"},
        {")", ")"},
        {"]", "]"},
        {"()", "()"},
        {"; note", R"x({\cf1\i ; note})x"},
        {R"x("text")x", R"x({\cf2 "text"})x"},
        {R"x("a""b")x", R"x({\cf2 "a"}{\cf2 "b"})x"},
        {R"x("")x", R"x({\cf2 ""})x"},
    });
}

TEST(ExprSyntaxFilter, EscapesBackslashesAndBraces)
{
    ExpectBodies<TExprSyntaxFilter>({
        {R"x("{")x", R"x({\cf2 "\{"})x"},
        {R"x("c:\d")x", R"x({\cf2 "c:\\d"})x"},
        {"; {x}", R"x({\cf1\i ; \{x\}})x"},
        {R"x(\ { })x", R"x(\\ \{ \})x"},
        {"({)", R"x((\{))x"},
    });
}

// A group is rendered again from its own text, so that its tokens are
// coloured at any depth; it keeps the brackets it was written with.
TEST(ExprSyntaxFilter, RendersGroupsRecursively)
{
    // Brackets are copied uncoloured and the text between them is coloured, even when the brackets
    // do not match, as in "(a]". In "(\")\")" the group ends at the first ")", although that ")"
    // follows a quote. Inside the group the lone quote is an open string, and "\")" after it is a
    // string at the outer level.
    ExpectBodies<TExprSyntaxFilter>({
        {"((a))", R"x((({\cf4 a})))x"},
        {"(a (b) c)", R"x(({\cf4 a} ({\cf4 b}) {\cf4 c}))x"},
        {"f(x, (y + [z]) ^ 2)", R"x({\cf4 f}({\cf4 x}, ({\cf4 y} {\cf3 +} [{\cf4 z}]) {\cf3 ^} {\cf0 2}))x"},
        {"[a]", R"x([{\cf4 a}])x"},
        {"[1 + (x * [y])]", R"x([{\cf0 1} {\cf3 +} ({\cf4 x} {\cf3 *} [{\cf4 y}])])x"},
        {"(a]", R"x(({\cf4 a}])x"},
        {"[a)", R"x([{\cf4 a}))x"},
        {"( a \t)", R"x(( {\cf4 a} \tab ))x"},
        {"(\"x\" ; c)", R"x(({\cf2 "x"} {\cf1\i ; c}))x"},
        {R"x((")"))x", R"x(({\cf2 "}){\cf2 ")})x"},
        {std::string(9, '(') + "1" + std::string(9, ')'), std::string(9, '(') + R"x({\cf0 1})x" + std::string(9, ')')},
    });
}

// Every level tokenizes its group's text again; past the deepest level that
// is coloured, a group's text is shown as it stands, so that absurd nesting
// costs neither quadratic time nor the stack.
TEST(ExprSyntaxFilter, GroupsNestedPastTheLimitAreShownUncoloured)
{
    // At exactly MaxGroupDepth levels the innermost name is still coloured. One level more, the
    // brackets still appear, and the inner text is left uncoloured but still escaped.
    const int Limit = TExprSyntaxFilter::MaxGroupDepth;
    const auto Nested = [](int Depth, const std::string& Inside) {
        return std::string(static_cast<size_t>(Depth), '(') + Inside + std::string(static_cast<size_t>(Depth), ')');
    };
    ExpectBodies<TExprSyntaxFilter>({
        {Nested(Limit, "x"), Nested(Limit, R"x({\cf4 x})x")},
        {Nested(Limit + 1, "x {y}"), Nested(Limit + 1, R"x(x \{y\})x")},
    });
    std::string Deep, Expected;
    // A line break follows every "(", so every line stays short until the last one.
    for (int I = 0; I < 200000; ++I) {
        Deep += "(\n";
        Expected += "(\\par ";
    }
    Deep += "x" + std::string(200000, ')');
    Expected += "x" + std::string(200000, ')');
    // The last line holds one "x" and 200000 ")" bytes, far longer than the 5000-byte line that
    // the error tests below see rejected, so this filter is built with TLineLimit::llNone instead
    // of going through Body.
    EXPECT_EQ(TExprSyntaxFilter(Deep, TLineLimit::llNone).GetRtf(), Expected);
}

TEST(ExprSyntaxFilter, KeepsLineBreaksAndIndentation)
{
    // Line breaks inside groups and strings become "\par " in place. A comment inside a group ends
    // at its line break, and the group goes on after it.
    ExpectBodiesForEachLineBreak<TExprSyntaxFilter>({
        {"\n", R"x(\par )x"},
        {"; c\n  x", R"x({\cf1\i ; c}\par   {\cf4 x})x"},
        {"a\n\nb", R"x({\cf4 a}\par \par {\cf4 b})x"},
        {"(a\nb)", R"x(({\cf4 a}\par {\cf4 b}))x"},
        {"(a\nb)\nc", R"x(({\cf4 a}\par {\cf4 b})\par {\cf4 c})x"},
        {"(a\n  (b\n    c))\nd", R"x(({\cf4 a}\par   ({\cf4 b}\par     {\cf4 c}))\par {\cf4 d})x"},
        {"(a ; c\n b)", R"x(({\cf4 a} {\cf1\i ; c}\par  {\cf4 b}))x"},
        {"\"a\nb\" x", R"x({\cf2 "a\par b"} {\cf4 x})x"},
        {"\"{\n}\"", R"x({\cf2 "\{\par \}"})x"},
    });
}

TEST(ExprSyntaxFilter, WritesWhiteSpaceInItsOrder)
{
    ExpectBodiesForEachLineBreak<TExprSyntaxFilter>({
        {"a\tb", R"x({\cf4 a}\tab {\cf4 b})x"},
        {"a  \nb", R"x({\cf4 a}  \par {\cf4 b})x"},
        {"a \t", R"x({\cf4 a} \tab )x"},
        {"a\n\t", R"x({\cf4 a}\par \tab )x"},
        {"(a\t\n)  ", R"x(({\cf4 a}\tab \par )  )x"},
        {"; c  \nx", R"x({\cf1\i ; c  }\par {\cf4 x})x"},
    });
}

// A comment runs to the end of its line, whichever line break ends it.
TEST(ExprSyntaxFilter, CommentEndsAtItsLineBreak)
{
    ExpectBodiesForEachLineBreak<TExprSyntaxFilter>({
        {"; a\nx", R"x({\cf1\i ; a}\par {\cf4 x})x"},
        {"; a\n; b\nx", R"x({\cf1\i ; a}\par {\cf1\i ; b}\par {\cf4 x})x"},
        {"x ; (y\nz", R"x({\cf4 x} {\cf1\i ; (y}\par {\cf4 z})x"},
    });
    // A lone CR also ends a comment; it is written as "\'0d" and the next name is coloured again.
    ExpectBodies<TExprSyntaxFilter>({
        {"; a\rx", R"x({\cf1\i ; a}\'0d{\cf4 x})x"},
    });
}

TEST(ExprSyntaxFilter, WritesOtherControlBytesAsHexEscapes)
{
    ExpectBodies<TExprSyntaxFilter>({
        {"a\rb", R"x({\cf4 a}\'0d{\cf4 b})x"},
        {"\"a\rb\"", R"x({\cf2 "a\'0db"})x"},
        {"(a\rb)", R"x(({\cf4 a}\'0d{\cf4 b}))x"},
        {"a\x0c" "b", R"x({\cf4 a}\'0c{\cf4 b})x"},
    });
}

TEST(ExprSyntaxFilter, StringsAndGroupsLeftOpenGetNoClosingDelimiter)
{
    // A lone "(" or "[" is plain text. In an open group the contents are still coloured, and a
    // line break at the end of it still becomes "\par ".
    ExpectBodiesForEachLineBreak<TExprSyntaxFilter>({
        {"\"abc", R"x({\cf2 "abc})x"},
        {"\"", R"x({\cf2 "})x"},
        {"(", "("},
        {"[", "["},
        {"(a", R"x(({\cf4 a})x"},
        {"(a (b)", R"x(({\cf4 a} ({\cf4 b}))x"},
        {"((a)", R"x((({\cf4 a}))x"},
        {"[x\n", R"x([{\cf4 x}\par )x"},
        {"(\"s", R"x(({\cf2 "s})x"},
    });
}

// The brackets of every group are those of the source, also for groups read
// after the tokenizer has refilled its buffer.
TEST(ExprSyntaxFilter, SourcesLongerThanTheBufferKeepTheirBrackets)
{
    for (const std::string_view Eol : LineBreakStyles) {
        SCOPED_TRACE("line break \"" + Visible(Eol) + "\"");
        // The mixed brackets repeat over 400 lines of 21 bytes with CR LF or 20 with LF, so groups
        // appear all through the source.
        const std::string Source = Repeated(std::string("x = [a] + (b] * [c)") + std::string(Eol), 400);
        EXPECT_EQ(Body<TExprSyntaxFilter>(Source),
                  Repeated(R"x({\cf4 x} = [{\cf4 a}] {\cf3 +} ({\cf4 b}] {\cf3 *} [{\cf4 c})\par )x", 400));
    }
}

TEST(ExprSyntaxFilter, GroupLargerThanTheBufferRendersWhole)
{
    for (const std::string_view Eol : LineBreakStyles) {
        SCOPED_TRACE("line break \"" + Visible(Eol) + "\"");
        // 500 lines of "  + price * 2" inside one group must come out with their tokens coloured
        // and the single pair of brackets kept.
        const std::string Source = "total = (" + Repeated(std::string(Eol) + "  + price * 2", 500) + ")";
        const std::string Expected = R"x({\cf4 total} = ()x" +
                                     Repeated(R"x(\par   {\cf3 +} {\cf4 price} {\cf3 *} {\cf0 2})x", 500) + ")";
        EXPECT_EQ(Body<TExprSyntaxFilter>(Source), Expected);
    }
}

// ---------------------------------------------------------------------------
// Errors

template <class TFilterClass>
std::string ParserErrorOf(const std::string& Source)
{
    // Returns the message of the EParserError. When GetRtf returns normally it returns a text that
    // no expectation matches, so a missing error fails with a readable value.
    try {
        Body<TFilterClass>(Source);
    } catch (const EParserError& E) {
        return E.Message();
    }
    return "GetRtf returned a body";
}

TEST(SyntaxFilters, LineTooLongLeavesGetRtfAsParserError)
{
    for (const std::string_view Eol : LineBreakStyles) {
        SCOPED_TRACE("line break \"" + Visible(Eol) + "\"");
        const std::string Eols(Eol);
        const std::string Long(5000, 'a');
        EXPECT_EQ(ParserErrorOf<THtmlSyntaxFilter>("<p>" + Eols + Eols + Long + Eols + "</p>"), "Line too long on line 3");
        EXPECT_EQ(ParserErrorOf<TCSSSyntaxFilter>("p {}" + Eols + Long + Eols), "Line too long on line 2");
        EXPECT_EQ(ParserErrorOf<TExprSyntaxFilter>("x" + Eols + Long), "Line too long on line 2");
        // Inside a group the error comes from the group's own tokenizer.
        EXPECT_EQ(ParserErrorOf<TExprSyntaxFilter>("x" + Eols + "(" + Eols + Long + Eols + ")").rfind("Line too long on line ", 0), 0u);
    }
}

} // namespace
