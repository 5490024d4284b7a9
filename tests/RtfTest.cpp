/*
 * Checks the RTF reader, writer and stream reader against each other and against the
 * syntax-colouring conversion formats. Conversion documents are pulled from a format the way the
 * edit control pulls them, then read back into runs of text and format. Fixed cases pin formats,
 * escapes, skipped destinations, truncated and deeply nested input. Generated cases use fixed
 * seeds and check that source text and written runs survive a round trip. Normalised and Merged
 * bring expected runs into the shape the reader returns, and StreamRead cuts a document at random
 * points so that its merged runs can be compared with ReadRtf's.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "colour/RtfConv.h"
#include "base/Classes.h"
#include "base/Codepage.h"
#include "base/Rtf.h"

// The formats below name only the fields that differ from the defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

using namespace std::string_literals;

namespace {

using TRuns = std::vector<TRtfRun>;

// The document a conversion format hands out for Source, pulled as the edit
// control pulls it.
std::string Converted(TSyntaxConversion&& Format, const std::string& Source)
{
    TStringStream Stream(Source);
    std::string Document;
    char Buffer[1000];
    // The format is pulled in chunks of at most 1000 bytes until it returns zero or less, so a
    // document longer than the buffer is joined from several pulls rather than cut off after the
    // first.
    for (int N; (N = Format.ConvertReadStream(Stream, Buffer, sizeof Buffer)) > 0;)
        Document.append(Buffer, static_cast<size_t>(N));
    return Document;
}

// Lets table-driven cases name a conversion format as data and build a fresh one for each
// conversion.
enum class TFormatKind { Html, Css, Expr };

std::string Converted(TFormatKind Kind, const std::string& Source)
{
    // Expr breaks out so that the function ends in a return on every path; with no default label,
    // an enumerator added later and left out of the switch can draw a compiler warning.
    switch (Kind) {
    case TFormatKind::Html:
        return Converted(THtmlTagToRtf(), Source);
    case TFormatKind::Css:
        return Converted(TCSSToRtf(), Source);
    case TFormatKind::Expr:
        break;
    }
    return Converted(TExprToRtf(), Source);
}

// Concatenates the texts and drops the formats, for cases that check only the characters.
std::u16string TextOf(const TRuns& Runs)
{
    std::u16string Text;
    for (const TRtfRun& Run : Runs)
        Text += Run.Text;
    return Text;
}

// What the reader gives back for runs: empty runs dropped, neighbours of
// equal format merged.
TRuns Normalised(const TRuns& Runs)
{
    TRuns Result;
    for (const TRtfRun& Run : Runs) {
        // Empty runs are skipped before the merge test, so they never separate equal neighbours:
        // {"x",Bold},{"",Italic},{"y",Bold} becomes {"xy",Bold}.
        if (Run.Text.empty())
            continue;
        if (!Result.empty() && Result.back().Format == Run.Format)
            Result.back().Text += Run.Text;
        else
            Result.push_back(Run);
    }
    return Result;
}

// Makes text readable in a failure message: printable ASCII stays as it is, and anything else
// becomes a four-digit hex code in angle brackets.
std::string Printable(const std::u16string& Text)
{
    std::string Out;
    for (const char16_t C : Text) {
        // '<' is coded as well, so a literal "<000A>" in the text cannot be mistaken for the code
        // of u'\n'.
        if (C >= 0x20 && C < 0x7F && C != '<') {
            Out += static_cast<char>(C);
        } else {
            char Hex[16];
            // A char16_t is at most 0xFFFF, so the code is always six characters and fits the
            // buffer.
            std::snprintf(Hex, sizeof Hex, "<%04X>", static_cast<unsigned>(C));
            Out += Hex;
        }
    }
    return Out;
}

} // namespace

// Runs as a failing check shows them.
void PrintTo(const TRtfRun& Run, std::ostream* Out)
{
    // googletest calls this overload when it prints runs for a failed check; the leading newline
    // puts each run of a vector on a line of its own, with b, i and u for the set flags.
    const TRtfFormat& F = Run.Format;
    *Out << "\n{\"" << Printable(Run.Text) << "\" " << (F.Bold ? "b" : "") << (F.Italic ? "i" : "")
         << (F.Underline ? "u" : "") << " rgb(" << int(F.Color.Red) << "," << int(F.Color.Green) << ","
         << int(F.Color.Blue) << ") " << F.HalfPoints << " '" << F.FontName << "'}";
}

namespace {

// The formats our conversion documents set, in the font their template names.
const std::string TemplateFont = "Sans Serif";
// RGB triples for the colours that the conversion formats and the reader cases expect.
const TRtfColor Navy{0, 0, 128}, Purple{128, 0, 128}, Green{0, 128, 0}, Maroon{128, 0, 0}, FormulaBlue{0, 0, 225};
// RTF sizes are in half points, so 20 is 10 points; tags and CSS are 18 (9 points) and formulas 26
// (13 points).
const TRtfFormat HtmlText{.HalfPoints = 20, .FontName = TemplateFont};
const TRtfFormat HtmlTag{.Bold = true, .HalfPoints = 18, .FontName = TemplateFont};
const TRtfFormat HtmlSpecialTag{.Bold = true, .Color = Purple, .HalfPoints = 18, .FontName = TemplateFont};
const TRtfFormat HtmlComment{.Italic = true, .Color = Navy, .HalfPoints = 20, .FontName = TemplateFont};
const TRtfFormat HtmlEntity{.Color = Green, .HalfPoints = 20, .FontName = TemplateFont};
const TRtfFormat CssSelector{.Bold = true, .HalfPoints = 18, .FontName = TemplateFont};
const TRtfFormat CssGroup{.Color = Purple, .HalfPoints = 18, .FontName = TemplateFont};
const TRtfFormat FormulaText{.HalfPoints = 26, .FontName = TemplateFont};
const TRtfFormat FormulaIdent{.Color = FormulaBlue, .HalfPoints = 26, .FontName = TemplateFont};
const TRtfFormat FormulaOperator{.Color = Green, .HalfPoints = 26, .FontName = TemplateFont};
const TRtfFormat FormulaQuoted{.Color = Maroon, .HalfPoints = 26, .FontName = TemplateFont};
const TRtfFormat FormulaComment{.Italic = true, .Color = Navy, .HalfPoints = 26, .FontName = TemplateFont};

} // namespace

// ---------------------------------------------------------------------------
// Our own conversion documents

TEST(RtfReader, ReadsTheTemplateOfOurConversionFormats)
{
    // The body uses the template's own colour indexes: as the expected runs show, \cf3 reads as
    // the entity green and \cf1 as the comment navy, and text outside a group falls back to the
    // template's plain 20-half-point format.
    const std::string Document = FillTemplate(
        HtmlRtfTemplate(), "{\\fs18\\b<html>}\\par   {\\cf3&amp;}\\tab x\\'0d{\\cf1\\i<!-- c\\par  -->}\\par ");
    // Inside the comment group, "\par  " reads as "\n " because the first space only ends the
    // control word; \tab and \'0d give '\t' and '\r'.
    const TRuns Expected = {
        {u"<html>", HtmlTag},
        {u"\n  ", HtmlText},  // "\par " ends at its space
        {u"&amp;", HtmlEntity},
        {u"\tx\r", HtmlText},
        {u"<!-- c\n -->", HtmlComment},
        {u"\n", HtmlText},
    };
    EXPECT_EQ(ReadRtf(Document), Expected);
}

TEST(RtfReader, ReadsTheFormatsOurFiltersChose)
{
    const struct {
        TFormatKind Kind;
        std::string Source;
        TRuns Expected;
    } Cases[] = {
        {TFormatKind::Html,
         "<b>x</b> &amp; <!-- c -->\r\n<#t>",
         {{u"<b>", HtmlTag},
          {u"x", HtmlText},
          {u"</b>", HtmlTag},
          {u" ", HtmlText},
          {u"&amp;", HtmlEntity},
          {u" ", HtmlText},
          {u"<!-- c -->", HtmlComment},
          {u"\n", HtmlText},
          {u"<#t>", HtmlSpecialTag}}},
        {TFormatKind::Css,
         "p { margin: 0 }\n/* n */",
         {{u"p ", CssSelector}, {u"{ margin: 0 }", CssGroup}, {u"\n", HtmlText}, {u"/* n */", HtmlComment}}},
        {TFormatKind::Expr,
         "x + 1 \"s\" ; c\r\n",
         {{u"x", FormulaIdent},
          {u" ", FormulaText},
          {u"+", FormulaOperator},
          {u" 1 ", FormulaText},
          {u"\"s\"", FormulaQuoted},
          {u" ", FormulaText},
          {u"; c", FormulaComment},
          {u"\n", FormulaText}}},
    };
    // HTML turns "\r\n" into '\n' and shows "<#t>" as the purple special tag. CSS includes the
    // space after a selector in the selector. Expr colours identifiers, operators and quoted text,
    // leaves numbers plain and runs a ';' comment to the end of its line.
    for (const auto& C : Cases)
        EXPECT_EQ(ReadRtf(Converted(C.Kind, C.Source)), C.Expected) << C.Source;
}

TEST(RtfReader, GivesBackTheSourceOfOurConversionDocuments)
{
    const struct {
        TFormatKind Kind;
        std::string Source;
        std::u16string Text;
    } Cases[] = {
        {TFormatKind::Html, "<html>\n   &amp;\tx\r<!-- c\n -->\n", u"<html>\n   &amp;\tx\r<!-- c\n -->\n"},
        {TFormatKind::Html, "<p class=\"a\">caf\xe9 \x80 \xa0{x}\\y</p>\r\n\t<br>  \r\n",
         u"<p class=\"a\">caf\u00e9 \u20ac \u00a0{x}\\y</p>\n\t<br>  \n"},
        {TFormatKind::Html, "<a b=\"{\\}\">\\{}</a><!-- {\\} -->\r\n<#x {}>", u"<a b=\"{\\}\">\\{}</a><!-- {\\} -->\n<#x {}>"},
        {TFormatKind::Html, "<i>\x81\x8d\x8f\x90\x9d</i> \x9f\xff\r\n", u"<i>\u0081\u008d\u008f\u0090\u009d</i> \u0178\u00ff\n"},
        {TFormatKind::Html, "a\rb\x01" "c \r\n\r\n", u"a\rb\u0001c \n\n"},
        {TFormatKind::Html, "<p\r\n  class=x\t>\r\n", u"<p\n  class=x\t>\n"},
        {TFormatKind::Html, "", u""},
        {TFormatKind::Css, "a { color: red; }\r\n/* x\r\n y */\tb{\r\n}\r\n", u"a { color: red; }\n/* x\n y */\tb{\n}\n"},
        {TFormatKind::Css, "a:after { content: \"\\{\" } \\ { \xe9\r\n", u"a:after { content: \"\\{\" } \\ { \u00e9\n"},
        {TFormatKind::Expr, "x = (a + [b\t1]) * \"s\r\nt\" ; c\r\n2e5\r\n", u"x = (a + [b\t1]) * \"s\nt\" ; c\n2e5\n"},
        {TFormatKind::Expr, "{x} \\ y \x80\n", u"{x} \\ y \u20ac\n"},
    };
    // Only "\r\n" becomes '\n', and a lone '\r' is kept. Bytes decode through code page 1252: 0x80
    // gives U+20AC and 0x9F gives U+0178, while 0x81, 0x8D, 0x8F, 0x90 and 0x9D keep their own
    // values. Braces and backslashes in the source survive the escaping, and an empty source gives
    // empty text.
    for (const auto& C : Cases)
        EXPECT_EQ(TextOf(ReadRtf(Converted(C.Kind, C.Source))), C.Text) << C.Source;
}

// Any source without a zero byte comes back, with its line breaks as u'\n'
// and its bytes through the code page.
TEST(RtfReader, GivesBackGeneratedSourcesOfOurConversionDocuments)
{
    // Markup fragments, characters the RTF writer must escape, every kind of line break, control
    // bytes and high bytes, so that generated sources hit the conversions' special cases.
    const std::string Pieces[] = {"<p>", "</a>", "<!-- ", " -->", "<#t ", ">", "&amp;", "&", "{", "}", "\\",
                                  "\"", "(", "]", "/*", "*/", ";", " ", "  ", "\t", "\r\n", "\n", "\r",
                                  "x", "42", "+", "\x01", "\x1f", "\x7f", "\x80", "\x81", "\xa0", "\xe9", "\xff"};
    // A fixed seed makes each round the same on every run, so a failing source can be reproduced.
    std::mt19937 Random(1252);
    for (int Round = 0; Round < 1000; ++Round) {
        std::string Source;
        for (int N = std::uniform_int_distribution<int>(0, 60)(Random); N > 0; --N) {
            // The range includes std::size(Pieces) itself: with 34 pieces, index 34 (one draw in
            // 35) adds a random byte from 1 to 255 instead, so a zero byte never appears.
            const size_t Piece = std::uniform_int_distribution<size_t>(0, std::size(Pieces))(Random);
            if (Piece < std::size(Pieces))
                Source += Pieces[Piece];
            else
                Source += static_cast<char>(std::uniform_int_distribution<int>(1, 255)(Random));
        }
        // Drops a '\r' only when a '\n' follows it: "a\r\r\nb" becomes "a\r\nb", because the first
        // '\r' is followed by another '\r' and is kept.
        std::string WithLf;
        for (size_t I = 0; I < Source.size(); ++I)
            if (!(Source[I] == '\r' && I + 1 < Source.size() && Source[I + 1] == '\n'))
                WithLf += Source[I];
        const std::u16string Expected = DecodeCp1252(WithLf);
        // ASSERT_EQ ends the test at the first mismatch, so one bug cannot flood the output over
        // 1000 rounds.
        for (const TFormatKind Kind : {TFormatKind::Html, TFormatKind::Css, TFormatKind::Expr})
            ASSERT_EQ(TextOf(ReadRtf(Converted(Kind, Source))), Expected)
                << "format " << int(Kind) << ", source " << Source;
    }
}

// ---------------------------------------------------------------------------
// RTF from other programs

TEST(RtfReader, ReadsDocumentsOfOtherPrograms)
{
    // 22 half points is 11 points; the other programs give a font and size but no colour, so Color
    // keeps its default.
    const TRtfFormat Calibri{.HalfPoints = 22, .FontName = "Calibri"};
    const TRtfFormat Times{.HalfPoints = 24, .FontName = "Times New Roman"};
    const TRtfFormat Liberation{.HalfPoints = 24, .FontName = "Liberation Sans"};
    const struct {
        const char* Name;
        std::string Rtf;
        TRuns Expected;
    } Cases[] = {
        {"WordPad",
         "{\\rtf1\\ansi\\ansicpg1252\\deff0\\nouicompat\\deflang1033{\\fonttbl{\\f0\\fnil\\fcharset0 Calibri;}"
         "{\\f1\\fswiss\\fcharset0 Arial;}}\r\n{\\colortbl ;\\red255\\green0\\blue0;}\r\n"
         "{\\*\\generator Riched20 10.0.19041}\\viewkind4\\uc1 \r\n"
         "\\pard\\sa200\\sl276\\slmult1\\f0\\fs22\\lang9 Hello \\b bold\\b0  \\cf1 red\\cf0\\par\r\n"
         "\\i\\f1 x\\i0\\par\r\n}\r\n",
         {{u"Hello ", Calibri},
          {u"bold", {.Bold = true, .HalfPoints = 22, .FontName = "Calibri"}},
          {u" ", Calibri},
          {u"red", {.Color = {255, 0, 0}, .HalfPoints = 22, .FontName = "Calibri"}},
          {u"\n", Calibri},
          {u"x", {.Italic = true, .HalfPoints = 22, .FontName = "Arial"}},
          {u"\n", {.HalfPoints = 22, .FontName = "Arial"}}}},
        {"Word",
         R"({\rtf1\adeflang1025\ansi\ansicpg1252\uc1\adeff0\deff0{\fonttbl{\f0\froman\fcharset0\fprq2{\*\panose 02020603050405020304}Times New Roman;})"
         R"(}{\colortbl;\red0\green0\blue0;\red0\green0\blue255;}{\stylesheet{\ql \li0\ri0\widctlpar\f0\fs24 Normal;}{\*\cs10 \additive Default Paragraph Font;}})"
         R"({\info{\author Jane}{\title Notes}}{\*\rsidtbl \rsid123}\paperw12240 \pard\plain \ql\f0\fs24 Caf\'e9 \u8364\'80 and \u-3913\'3f)"
         R"({\*\bkmkstart a}{\*\bkmkend a}{\header page}{\footnote note}\par {\cf2\ul link}\par })",
         {{u"Caf\u00e9 \u20ac and \uf0b7\n", Times},
          {u"link", {.Underline = true, .Color = {0, 0, 255}, .HalfPoints = 24, .FontName = "Times New Roman"}},
          {u"\n", Times}}},
        {"LibreOffice",
         R"({\rtf1\ansi\deff4\adeflang1025{\fonttbl{\f0\froman\fprq2\fcharset0 Times New Roman;}{\f4\fswiss\fprq2\fcharset0 Liberation Sans{\*\falt Arial};}})"
         R"({\colortbl;\red0\green0\blue0;\red128\green0\blue128;}{\stylesheet{\s0\snext0 Default;}}{\*\generator LibreOffice/7.4}{\info{\creatim\yr2024}})"
         R"(\deftab709{\*\pgdsctbl{\pgdsc0\pgdscuse451 Default;}}\pard\plain \s0\rtlch\af4 \ltrch\hich\af4\loch\f4\fs24{\cf2\ul\b Purple} {\ulnone plain}\par})",
         {{u"Purple", {.Bold = true, .Underline = true, .Color = Purple, .HalfPoints = 24, .FontName = "Liberation Sans"}},
          {u" plain\n", Liberation}}},
        {"fields keep their result",
         R"({\rtf1{\field{\*\fldinst{HYPERLINK "https://x"}}{\fldrslt{\ul\cf1 link}}} {\field{\fldinst PAGE}{\fldrslt 3}}})",
         {{u"link", {.Underline = true}}, {u" 3", {}}}},
        {"\\pict with binary data, unknown \\* and other skipped destinations",
         R"({\rtf1 a{\pict\pngblip\bin4 }{}\b}c{\*\unknown x{y}z}d{\header h}{\footerl f}{\object{\objdata 00}{\result r}}e})",
         {{u"acde", {}}}},
        {"an old-style font table and the default font",
         R"({\rtf1\deff1{\fonttbl\f0\fswiss Helvetica;\f1 Times;}x{\f0 y}\plain z})",
         {{u"x", {.FontName = "Times"}}, {u"y", {.FontName = "Helvetica"}}, {u"z", {.FontName = "Times"}}}},
        {"font names are trimmed and may hold an escaped ;",
         R"({\rtf1{\fonttbl{\f0\fnil  Courier New ;}{\f1 Mono\'3bSpace}}{\f0 a}{\f1 b}{\f9 c}})",
         {{u"a", {.FontName = "Courier New"}}, {u"b", {.FontName = "Mono;Space"}}, {u"c", {}}}},
        {"the auto colour and colours past the table are black",
         R"({\rtf1{\colortbl;\red0\green128\blue0;}{\cf0 a}{\cf1 b}{\cf7 c}})",
         {{u"a", {}}, {u"b", {.Color = Green}}, {u"c", {}}}},
    };
    for (const auto& C : Cases)
        EXPECT_EQ(ReadRtf(C.Rtf), C.Expected) << C.Name;
}

TEST(RtfReader, CharacterFormats)
{
    const TRtfFormat Bold{.Bold = true}, Italic{.Italic = true}, Underline{.Underline = true};
    const struct {
        std::string Rtf;
        TRuns Expected;
    } Cases[] = {
        {R"({\rtf1\b1 a\b0 b\i2 c\i0 d\ul e\ul0 f\uldb g\ulnone h\ulw i\ul0 j})",
         {{u"a", Bold}, {u"b", {}}, {u"c", Italic}, {u"d", {}}, {u"e", Underline}, {u"f", {}},
          {u"g", Underline}, {u"h", {}}, {u"i", Underline}, {u"j", {}}}},
        {R"({\rtf1 a{\b b{\i c}d}e})",
         {{u"a", {}}, {u"b", Bold}, {u"c", {.Bold = true, .Italic = true}}, {u"d", Bold}, {u"e", {}}}},
        {R"({\rtf1{\colortbl;\red255\green0\blue0;}\b\i\ul\cf1\fs40 a\plain b})",
         {{u"a", {.Bold = true, .Italic = true, .Underline = true, .Color = {255, 0, 0}, .HalfPoints = 40}}, {u"b", {}}}},
        {R"({\rtf1\b a\pard b\par\pard\plain c})", {{u"ab\n", Bold}, {u"c", {}}}},
        {R"({\rtf1\fs0 a\fs99999 b\fs c\fs-4 d\fs17 e})",
         {{u"a", {.HalfPoints = 1}}, {u"b", {.HalfPoints = 3276}}, {u"c", {}}, {u"d", {.HalfPoints = 1}}, {u"e", {.HalfPoints = 17}}}},
        {R"({\rtf1{\colortbl;\red300\green-5\blue128;}\cf1 a})", {{u"a", {.Color = {255, 0, 128}}}}},
    };
    for (const auto& C : Cases)
        EXPECT_EQ(ReadRtf(C.Rtf), C.Expected) << C.Rtf;
}

TEST(RtfReader, Characters)
{
    const struct {
        std::string Rtf;
        std::u16string Text;
    } Cases[] = {
        {R"({\rtf1 \\\{\}\~\_\-x})", u"\\{}\u00a0\u2011x"},
        {R"({\rtf1\emdash\endash\lquote\rquote\ldblquote\rdblquote\bullet})", u"\u2014\u2013\u2018\u2019\u201c\u201d\u2022"},
        {R"({\rtf1 a\tab b\line c\par d\par })", u"a\tb\nc\nd\n"},
        {"{\\rtf1 a\r\nb\tc\x80\xe9\\\r\nd\\\ne}", u"ab\tc\u20ac\u00e9\nd\ne"},
        {R"({\rtf1 \'41\'e9\'0d\'0A\'00\'80\'81})", u"A\u00e9\r\n\u0000\u20ac\u0081"s},
        {R"({\rtf1 a\foo12 b\bar-3 c\|d\:e})", u"abcde"},
        {R"({\rtf1 1\par2\par-3})", u"1\n\n"},  // digits after a control word are its number
        {R"({\rtf1 a{\b}b{}c})", u"abc"},
        // After \uN, \ucN characters are skipped: bytes, escapes and control
        // words one each; a brace ends the skipping.
        {R"({\rtf1\u945?\u946 ?b})", u"\u03b1\u03b2b"},
        {R"({\rtf1\uc0\u945\u946 x})", u"\u03b1\u03b2x"},
        {R"({\rtf1\uc2\u947\'e3\'c3x\u948 ab\u949\par yz})", u"\u03b3x\u03b4\u03b5z"},
        {R"({\rtf1{\uc2\u950 ?}z})", u"\u03b6z"},
        {R"({\rtf1{\uc2{\u951 ab}c}\u952??})", u"\u03b7c\u03b8?"},
        {R"({\rtf1\u-10179?\u-8704?\u-1?\u65535?})", u"\U0001F600\uffff\uffff"},
        {"", u""},
        {"plain text, no group", u""},
        {"junk{\\rtf1 a}tail{\\rtf1 b}", u"a"},
    };
    for (const auto& C : Cases)
        EXPECT_EQ(TextOf(ReadRtf(C.Rtf)), C.Text) << C.Rtf;
}

TEST(RtfReader, ReadsTruncatedDocumentsAsFarAsTheyGo)
{
    const struct {
        std::string Rtf;
        TRuns Expected;
    } Cases[] = {
        {R"({\rtf1 a{\b bc)", {{u"a", {}}, {u"bc", {.Bold = true}}}},
        {R"({\rtf1 a\)", {{u"a", {}}}},
        {R"({\rtf1 a\')", {{u"a", {}}}},
        {R"({\rtf1 a\u)", {{u"a", {}}}},
        {R"({\rtf1 a\b)", {{u"a", {}}}},
        {R"({\rtf1 a\u233)", {{u"a\u00e9", {}}}},
        {R"({\rtf1{\fonttbl{\f0 Ari)", {}},
        {R"({\rtf1{\colortbl;\red255)", {}},
        {R"({\rtf1{\pict\bin99 ab)", {}},
        {R"({)", {}},
    };
    for (const auto& C : Cases)
        EXPECT_EQ(ReadRtf(C.Rtf), C.Expected) << C.Rtf;
}

// Braces past the reader's depth bound count but change nothing; the groups
// around them still close where they should.
TEST(RtfReader, DeepNesting)
{
    // 10000 braces on each side, far deeper than any real document.
    const std::string Deep(10000, '{'), Shallow(10000, '}');
    // The bold set before the deep groups still holds for "y" once all of them are closed, so x
    // and y merge into one bold run.
    EXPECT_EQ(ReadRtf("{\\rtf1{\\b" + Deep + "x" + Shallow + "y}z}"),
                (TRuns{{u"xy", {.Bold = true}}, {u"z", {}}}));
    // \i set inside the deep groups applies to "a" and is gone once all of them close, so "b" is
    // plain.
    EXPECT_EQ(ReadRtf("{\\rtf1" + Deep + "\\i a" + Shallow + "b}"), (TRuns{{u"a", {.Italic = true}}, {u"b", {}}}));
    // Groups that never close still let text through: a and b read as one plain run.
    EXPECT_EQ(ReadRtf("{\\rtf1 a" + Deep + "b"), (TRuns{{u"ab", {}}}));
}

// ---------------------------------------------------------------------------
// The writer

TEST(RtfWriter, WritesOneDocumentWithItsTables)
{
    const TRuns Runs = {
        {u"red", {.Color = {255, 0, 0}, .FontName = "Arial"}},
        {u"plain", {}},
        {u"navy", {.Color = Navy, .FontName = "Courier New"}},
        {u"again", {.Color = {255, 0, 0}, .FontName = "Arial"}},
    };
    const std::string Rtf = WriteRtf(Runs);
    // rfind with start 0 can only match at position 0, so this tests the prefix.
    EXPECT_EQ(Rtf.rfind("{\\rtf1\\ansi\\ansicpg1252", 0), 0u) << Rtf;
    EXPECT_EQ(Rtf.back(), '}');
    // Entry 0 is black, and the other colours follow in order of first use, each listed once:
    // "again" reuses red's entry.
    EXPECT_NE(Rtf.find("{\\colortbl\\red0\\green0\\blue0;\\red255\\green0\\blue0;\\red0\\green0\\blue128;}"),
              std::string::npos)
        << Rtf;
    EXPECT_NE(Rtf.find("{\\f0\\fnil Arial;}{\\f1\\fnil Courier New;}}"), std::string::npos) << Rtf;
    // A run without a font selects none, and the document names no default.
    EXPECT_NE(Rtf.find("{\\fs24\\cf0 plain}"), std::string::npos) << Rtf;
    // The default format is written as \fs24 and \cf0, with no \f, and no \deff names a font for
    // runs without one.
    EXPECT_EQ(Rtf.find("\\deff"), std::string::npos) << Rtf;
}

TEST(RtfWriter, EscapesEveryCharacterTheReaderTreatsSpecially)
{
    const struct {
        std::u16string Text;
        std::string Written;
    } Cases[] = {
        {u"a\\b{c}d", "a\\\\b\\{c\\}d"},
        {u"1\n2\t3", "1\\par 2\\tab 3"},
        {u"\r\u0001\u001f", "\\'0d\\'01\\'1f"},
        {u"\u00e9\u20ac\u0081\u00a0", "\\'e9\\'80\\'81\\'a0"},
        {u"\u0100\u2011\uffff", "\\u256?\\u8209?\\u-1?"},
    };
    for (const auto& C : Cases) {
        const std::string Rtf = WriteRtf({{C.Text, {}}});
        EXPECT_NE(Rtf.find("\\cf0 " + C.Written + "}"), std::string::npos) << Rtf;
    }
}

TEST(RtfWriter, WritesNothingForNoText)
{
    // Both no runs and a run with empty text read back as no runs at all.
    EXPECT_EQ(ReadRtf(WriteRtf({})), TRuns{});
    EXPECT_EQ(ReadRtf(WriteRtf({{u"", {.Bold = true}}})), TRuns{});
}

// Whatever the writer writes, the reader reads back.
TEST(RtfWriter, ReaderGivesBackGeneratedRuns)
{
    const char16_t Specials[] = {u'\\', u'{', u'}', u'\n', u'\t', u'\r', u' ', u';', u'?', u'0', u'-', u'a',
                                 0x0000, 0x0001, 0x001F, 0x007F, 0x0080, 0x0081, 0x009D, 0x00A0, 0x00E9,
                                 0x00FF, 0x0178, 0x20AC, 0x2011, 0x4E2D, 0xD83D, 0xDE00, 0xFEFF, 0xFFFF};
    // "" means no font; the others hold ';', braces, a backslash, UTF-8 bytes, a tab and a
    // newline, which the font table must escape.
    const std::string Fonts[] = {"", "Arial", "Courier New", "Sans Serif", "Mono;Space", "Fo{n}t\\",
                                 "Schrift \xc3\xa4", "\xe4\xb8\xad\xe6\x96\x87", "Tab\tIn", "a\nb"};
    std::mt19937 Random(20);
    const auto Pick = [&](int Low, int High) { return std::uniform_int_distribution<int>(Low, High)(Random); };
    for (int Round = 0; Round < 500; ++Round) {
        // Zero to 12 runs of zero to 8 characters, so empty runs and empty documents occur.
        TRuns Runs(static_cast<size_t>(Pick(0, 12)));
        for (TRtfRun& Run : Runs) {
            for (int N = Pick(0, 8); N > 0; --N)
                Run.Text += Pick(0, 3) == 0 ? static_cast<char16_t>(Pick(0, 0xFFFF))
                                            : Specials[Pick(0, std::size(Specials) - 1)];
            TRtfFormat& F = Run.Format;
            F.Bold = Pick(0, 1);
            F.Italic = Pick(0, 1);
            F.Underline = Pick(0, 1);
            if (Pick(0, 1))
                F.Color = {static_cast<uint8_t>(Pick(0, 255)), static_cast<uint8_t>(Pick(0, 1) * 255),
                           static_cast<uint8_t>(Pick(0, 255))};
            // One size in four comes from the whole range the writer accepts, the rest from the
            // usual 16 to 26.
            F.HalfPoints = Pick(0, 3) == 0 ? Pick(RtfMinHalfPoints, RtfMaxHalfPoints) : Pick(16, 26);
            F.FontName = Fonts[Pick(0, std::size(Fonts) - 1)];
        }
        const std::string Rtf = WriteRtf(Runs);
        // The reader drops empty runs and merges equal neighbours, so the runs are normalised
        // before comparing.
        ASSERT_EQ(ReadRtf(Rtf), Normalised(Runs)) << Rtf;
    }
}

namespace {

// Runs as ReadRtf merges them: adjacent runs of one format as one.
TRuns Merged(const TRuns& Runs)
{
    TRuns Result;
    // Unlike Normalised, empty runs are kept: the stream reader may split one run across TakeRuns
    // calls, and merging rejoins those pieces so that the result can equal ReadRtf's.
    for (const TRtfRun& Run : Runs)
        if (!Result.empty() && Result.back().Format == Run.Format)
            Result.back().Text += Run.Text;
        else
            Result.push_back(Run);
    return Result;
}

// Document fed to the stream reader in pieces cut at random, the runs taken
// after every piece.
TRuns StreamRead(const std::string& Document, std::mt19937& Random)
{
    TRtfStreamReader Reader;
    TRuns Runs;
    const auto Take = [&](TRuns More) { Runs.insert(Runs.end(), More.begin(), More.end()); };
    for (size_t At = 0; At < Document.size();) {
        // Pieces of 0 to 40 bytes, so empty feeds happen too; substr clamps the last piece to the
        // end of the document.
        const size_t Length = std::uniform_int_distribution<size_t>(0, 40)(Random);
        Reader.Feed(std::string_view(Document).substr(At, Length));
        // Runs handed out after each piece are appended in order, and any text held back at a cut
        // comes in a later call.
        Take(Reader.TakeRuns());
        At += Length;
    }
    // Finish comes after the last Feed and hands out what is still pending, such as the final run.
    Take(Reader.Finish());
    return Runs;
}

} // namespace

TEST(RtfStreamReader, GivesTheRunsOfReadRtfWhereverTheDocumentIsCut)
{
    const std::string Sources[] = {
        "<p>a &amp; b</p>\r\n<!-- c\r\nd -->\r\n<#e f>g\r\n",
        "h1 { color: red; }\n/* x */ p{}\n",
        "a = b + \"c\" ; (d]\r\n",
        "{\\}\\ \\\\ \x81\xe9\xff\t \r",
    };
    std::mt19937 Random(52);
    for (int Round = 0; Round < 300; ++Round)
        for (const std::string& Source : Sources)
            for (const TFormatKind Kind : {TFormatKind::Html, TFormatKind::Css, TFormatKind::Expr}) {
                const std::string Document = Converted(Kind, Source);
                // Each of the 300 rounds cuts the same document at different points, over four
                // sources and three formats.
                ASSERT_EQ(Merged(StreamRead(Document, Random)), ReadRtf(Document)) << Document;
            }
    const TRuns Written = {{u"a{b}\\c \t\n", {.Bold = true, .FontName = "Arial"}},
                           {u"\u20ac d;e", {.Color = {1, 2, 3}, .HalfPoints = 30}},
                           {u"f\u4e2dg", {.Italic = true, .Underline = true, .FontName = "Fo{n}t\\"}}};
    for (int Round = 0; Round < 300; ++Round) {
        const std::string Document = WriteRtf(Written);
        ASSERT_EQ(Merged(StreamRead(Document, Random)), ReadRtf(Document)) << Document;
    }
}
