// The style table: the documents the filters write take every look from it,
// and the colour tables of their templates are built from it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Rtf.h"
#include "colour/Filters.h"
#include "colour/RtfConv.h"
#include "colour/Styles.h"

namespace {

// The format a run of Kind reads back as from a document of these styles.
TRtfFormat FormatOf(const TDocumentStyles& Document, TStyleKind Kind)
{
    // The style is looked up by kind alone; the document adds only its base size, so one kind
    // reads back at a different size in each document.
    const TStyle& Style = StyleOf(Kind);
    TRtfFormat Format;
    Format.Bold = Style.Bold;
    Format.Italic = Style.Italic;
    // A style with no colour leaves Format.Color at its default, which is what a run read from a
    // group with no colour word of its own should carry.
    if (Style.Colour)
        Format.Color = {Style.Colour->Red, Style.Colour->Green, Style.Colour->Blue};
    // SmallerBy counts whole points and RTF sizes are half points, hence the doubling; for example
    // HalfPoints 20 and SmallerBy 1 give 18 half points.
    Format.HalfPoints = Document.HalfPoints - 2 * Style.SmallerBy;
    // Every run is expected in this one font, whatever its kind.
    Format.FontName = "Sans Serif";
    return Format;
}

// Colours Source with the filter, fills the template with the filter's RTF and reads the filled
// document back into runs, so each check goes through a whole written document.
template <class TSyntaxFilter>
std::vector<TRtfRun> Runs(const char* Template, const std::string& Source)
{
    return ReadRtf(FillTemplate(Template, TSyntaxFilter(Source).GetRtf()));
}

// One row: a source, one token of it that must come out as a run of its own, and the style that
// run must show.
struct TStyledToken {
    const char* Source;
    const char16_t* Token;  // one whole run of the document
    TStyleKind Kind;
};

// Compares the run's whole format with the style's. A token split over two runs, or merged with
// its neighbours, matches no run text and stops at the ASSERT.
void ExpectStyled(const std::vector<TRtfRun>& Runs, const TDocumentStyles& Document, const TStyledToken& Row)
{
    SCOPED_TRACE(Row.Source);
    const TRtfRun* Found = nullptr;
    // The last run equal to the token wins, so a token that appears twice is checked where it
    // appears last.
    for (const TRtfRun& Run : Runs)
        if (Run.Text == Row.Token)
            Found = &Run;
    ASSERT_NE(Found, nullptr);
    EXPECT_EQ(Found->Format, FormatOf(Document, Row.Kind));
}

} // namespace

TEST(Styles, TheHtmlAndCssDocumentsShowEachTokenInItsStyle)
{
    // Each token sits between other text, so it must be a run of its own; the last row checks the
    // plain text after a tag.
    const TStyledToken Html[] = {
        {"x <p> y", u"<p>", TStyleKind::Tag},
        {"x </p> y", u"</p>", TStyleKind::Tag},
        {"x <#name a> y", u"<#name a>", TStyleKind::SpecialTag},
        {"x &amp; y", u"&amp;", TStyleKind::Entity},
        {"x <!-- c --> y", u"<!-- c -->", TStyleKind::Comment},
        {"<p> text", u" text", TStyleKind::Text},
    };
    for (const TStyledToken& Row : Html)
        ExpectStyled(Runs<THtmlSyntaxFilter>(HtmlRtfTemplate(), Row.Source), HtmlDocumentStyles, Row);

    // Style sheets are filled into the HTML template and checked against the HTML document's
    // styles.
    const TStyledToken Css[] = {
        {"p { color: red }", u"p ", TStyleKind::CssWord},
        {"p { color: red }", u"{ color: red }", TStyleKind::CssGroup},
        {"/* note */ p {}", u"/* note */", TStyleKind::Comment},
    };
    for (const TStyledToken& Row : Css)
        ExpectStyled(Runs<TCSSSyntaxFilter>(HtmlRtfTemplate(), Row.Source), HtmlDocumentStyles, Row);
}

TEST(Styles, TheFormulaDocumentShowsEachTokenInItsStyle)
{
    const TStyledToken Expr[] = {
        {"Total + 12", u"Total", TStyleKind::Name},
        {"Total + 12", u"+", TStyleKind::Operator},
        {"12", u"12", TStyleKind::Number},
        {"a & \"text\"", u"\"text\"", TStyleKind::Quoted},
    };
    for (const TStyledToken& Row : Expr)
        ExpectStyled(Runs<TExprSyntaxFilter>(ExprRtfTemplate(), Row.Source), ExprDocumentStyles, Row);
}

TEST(Styles, ColourTablesHoldBlackAndThenEachColourOfTheDocumentOnce)
{
    // Black comes first as entry 0, then each colour once, so a colour's \cfN is its place in the
    // table: \cf1 here is the entry 0,0,128.
    EXPECT_EQ(RtfColourTable(HtmlDocumentStyles),
              "{\\colortbl\\red0\\green0\\blue0;\\red0\\green0\\blue128;\\red128\\green0\\blue128;"
              "\\red0\\green128\\blue0;}");
    EXPECT_EQ(RtfColourTable(ExprDocumentStyles),
              "{\\colortbl\\red0\\green0\\blue0;\\red0\\green0\\blue128;\\red128\\green0\\blue0;"
              "\\red0\\green128\\blue0;\\red0\\green0\\blue225;}");
}

// The page colouring's document has a colour table of its own: the HTML
// document's stays as it was, and its colour numbers with it.
TEST(Styles, ThePageDocumentAddsTheScriptColoursToItsOwnTable)
{
    // The first four entries repeat the HTML table unchanged and the script colours follow them,
    // so HTML kinds keep their \cfN numbers in the page document.
    EXPECT_EQ(RtfColourTable(PageDocumentStyles),
              "{\\colortbl\\red0\\green0\\blue0;\\red0\\green0\\blue128;\\red128\\green0\\blue128;"
              "\\red0\\green128\\blue0;\\red0\\green0\\blue225;\\red128\\green0\\blue0;\\red0\\green112\\blue112;"
              "\\red128\\green64\\blue0;}");
    EXPECT_EQ(RtfGroupOpen(PageDocumentStyles, TStyleKind::Tag), RtfGroupOpen(HtmlDocumentStyles, TStyleKind::Tag));
    EXPECT_EQ(RtfGroupOpen(PageDocumentStyles, TStyleKind::Comment), "{\\cf1\\i");
    // Index 7 is the table's eighth and last entry, the first colour the HTML table does not have.
    EXPECT_EQ(RtfGroupOpen(PageDocumentStyles, TStyleKind::ScriptRegExp), "{\\cf7");
    // Tags stay the only bold small text that is not a style sheet's, and
    // a script's looks are the text's size.
    for (const TStyleKind Kind : PageDocumentKinds) {
        if (StyleOf(Kind).Bold && StyleOf(Kind).SmallerBy > 0) {
            EXPECT_TRUE(Kind == TStyleKind::Tag || Kind == TStyleKind::SpecialTag || Kind == TStyleKind::CssWord)
                << static_cast<int>(Kind);
        }
    }
}

// A style's opener lists only what it sets; plain Text sets nothing and opens a bare brace.
TEST(Styles, GroupOpenersWriteSizeColourBoldItalicInThatOrder)
{
    struct TOpener {
        const TDocumentStyles& Document;
        TStyleKind Kind;
        const char* Open;
    };
    // Tag has no colour and so no \cf word, while CssWord writes \cf0 to name black outright.
    const TOpener Openers[] = {
        {HtmlDocumentStyles, TStyleKind::Text, "{"},
        {HtmlDocumentStyles, TStyleKind::Tag, "{\\fs18\\b"},
        {HtmlDocumentStyles, TStyleKind::SpecialTag, "{\\fs18\\cf2\\b"},
        {HtmlDocumentStyles, TStyleKind::Comment, "{\\cf1\\i"},
        {HtmlDocumentStyles, TStyleKind::CssWord, "{\\fs18\\cf0\\b"},  // black named: the group's own colour
        {ExprDocumentStyles, TStyleKind::Comment, "{\\cf1\\i"},
        {ExprDocumentStyles, TStyleKind::Quoted, "{\\cf2"},
        {ExprDocumentStyles, TStyleKind::Name, "{\\cf4"},
    };
    // The kind is streamed as a number so a failing row can be told apart.
    for (const TOpener& Row : Openers)
        EXPECT_EQ(RtfGroupOpen(Row.Document, Row.Kind), Row.Open) << static_cast<int>(Row.Kind);
}
