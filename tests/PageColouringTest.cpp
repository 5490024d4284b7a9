// The page colouring's documents, read back as a word processor reads them:
// the text is the source, character for character; a style sheet inside a
// page looks as the same style sheet does on its own; every way of writing
// the document gives the same bytes; and a line too long for the buffer
// fails as in the other formats.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "DocumentLooks.h"
#include "base/Rtf.h"
#include "colour/Filters.h"
#include "colour/RtfConv.h"
#include "colour/Styles.h"

namespace {

// Builds the whole page-format RTF document by filling the page template with the RTF that the
// page syntax filter makes for Source. The other tests compare their streamed, loaded and parsed
// results against this document.
std::string PageDocument(const std::string& Source)
{
    return FillTemplate(PageRtfTemplate(), TPageSyntaxFilter(Source).GetRtf());
}

// Fragments that are joined at random into style sheets. They include comment ends with no start,
// quotes, a backslash, a control byte and both line break forms, so many generated sheets leave a
// comment, group or string unclosed.
const std::vector<std::string> CssPieces = {
    "body", " ", "  ", "\n", "\r\n", "\t", "{", "}", "color: red;", "/*", "*/", "/* note */", "ul > li", "a:hover",
    "#333", "-1.5em", "12px", "don't", "e-mail", "\"\\201C\"", "\\", ",", "@media print", "!important", "(", ")",
    "*", "_x", "'", "-", "a\x01" "b", "~", "/", "<", "sty", "E", "+",
};

// Fragments for generated pages: tags, raw-text openers and closers, comments, entities, control
// bytes, all three line break forms and script tokens such as regular expressions and template
// starts.
const std::vector<std::string> PagePieces = {
    "<p>", "</p>", "<P class=\"a>b\">", "'", "\"", ">", "<", "</", "<!--", "-->", "<!DOCTYPE html>", "<?php ", "?>",
    "<#x a=\"", "<script>", "</script>", "<style>", "</style>", "<textarea>", "</textarea>", "&amp;", "&", "text",
    " ", "\n", "\r\n", "\r", "\t", "\x01", "\x1f", "\x7f", "/*", "*/", "{", "}", "\\", "`", "${", "'s'", "/re/", "//",
    "x = 1 / 2", "ul > li", "-", "a-b", "12", "return",
};

// Joins between 1 and Most pieces. For example, with Most 40 the count is 1 plus a value from 0 to
// 39. A fixed seed gives the same pages on every run, so a failing case can be reproduced.
std::string Generated(std::mt19937& Random, const std::vector<std::string>& Pieces, size_t Most)
{
    std::string Text;
    const size_t Count = 1 + Random() % Most;
    for (size_t I = 0; I < Count; ++I)
        Text += Pieces[Random() % Pieces.size()];
    return Text;
}

// The looks of the style sheet inside <style> in the page document, and in
// the CSS document of the same text.
void ExpectStyleLooksAsStyleSheet(const std::string& Css)
{
    // A paragraph and a line break come first, so the style sheet starts in the middle of a page
    // and on its second line, not at the start of the document.
    const std::string Head = "<p>x</p>\n<style>";
    const TLooks Page = LooksOf(PageDocument(Head + Css + "</style>"));
    const TLooks Sheet = LooksOf(FillTemplate(HtmlRtfTemplate(), TCSSSyntaxFilter(Css).GetRtf()));
    // The sheet's offset in the page's text is the length that Head shows as in the document,
    // which need not be its byte count.
    const size_t From = Shown(Head).size();
    // The page's text must hold the whole sheet after From, or the substr and the indexing below
    // would read past its end.
    ASSERT_GE(Page.Text.size(), From + Sheet.Text.size());
    // Text is compared first, because comparing formats character by character only means
    // something once the two texts line up.
    ASSERT_EQ(Page.Text.substr(From, Sheet.Text.size()), Sheet.Text) << Css;
    for (size_t I = 0; I < Sheet.Text.size(); ++I)
        ASSERT_EQ(Page.Formats[From + I], Sheet.Formats[I]) << "character " << I << " of " << Css;
}

} // namespace

TEST(PageColouring, StyleSheetsInsidePagesLookAsOnTheirOwn)
{
    ExpectStyleLooksAsStyleSheet("ul > li { color: red } /* note */");
    ExpectStyleLooksAsStyleSheet("/* Site colours */\nbody {\n  color: #333;\n}\nh1, h2 { font-weight: bold }\n");
    // A fixed seed keeps the 2000 generated sheets the same from run to run.
    std::mt19937 Random(1252);
    int Cases = 0;
    for (; Cases < 2000; ++Cases)
        ExpectStyleLooksAsStyleSheet(Generated(Random, CssPieces, 40));
    // Confirms that the loop ran all 2000 cases.
    EXPECT_EQ(Cases, 2000);
}

TEST(PageColouring, TheDocumentsTextIsTheSource)
{
    std::mt19937 Random(80);
    int Cases = 0;
    for (; Cases < 3000; ++Cases) {
        const std::string Source = Generated(Random, PagePieces, 80);
        // Every character of the source must come back as document text, including control bytes
        // and lone carriage returns.
        ASSERT_EQ(LooksOf(PageDocument(Source)).Text, Shown(Source)) << Source;
    }
    EXPECT_EQ(Cases, 3000);
}

TEST(PageColouring, EachRunTakesTheLookOfItsKindFromTheStyleTable)
{
    // A page, the exact text of one run expected in its RTF, and the style kind whose looks that
    // run must carry.
    struct TRow {
        const char* Page;
        const char16_t* Run;
        TStyleKind Kind;
    };
    const TRow Rows[] = {
        {"<p title=\"a>b\">x", u"<p title=\"a>b\">", TStyleKind::Tag},
        {"x <!-- c --> y", u"<!-- c -->", TStyleKind::Comment},
        {"x <?php a ?> y", u"<?php a ?>", TStyleKind::SpecialTag},
        {"x &amp; y", u"&amp;", TStyleKind::Entity},
        {"<style>p { a: b }", u"{ a: b }", TStyleKind::CssGroup},
        {"<script>if (a) x = 1", u"if", TStyleKind::ScriptKeyword},
        {"<script>x = 'a' + 1", u"'a'", TStyleKind::ScriptString},
        {"<script>x = 'a' + 12", u"12", TStyleKind::ScriptNumber},
        {"<script>x = /a+/g", u"/a+/g", TStyleKind::ScriptRegExp},
        {"<script>x = 1 // c", u"// c", TStyleKind::Comment},
    };
    for (const TRow& Row : Rows) {
        SCOPED_TRACE(Row.Page);
        // ReadRtf splits the document into runs that each have one format.
        const std::vector<TRtfRun> Runs = ReadRtf(PageDocument(Row.Page));
        const TRtfRun* Found = nullptr;
        // The loop does not break, so the last run whose text equals Row.Run is the one checked.
        for (const TRtfRun& Run : Runs)
            if (Run.Text == Row.Run)
                Found = &Run;
        ASSERT_NE(Found, nullptr);
        const TStyle& Style = StyleOf(Row.Kind);
        EXPECT_EQ(Found->Format.Bold, Style.Bold);
        EXPECT_EQ(Found->Format.Italic, Style.Italic);
        // The size drops two half-points for each step of SmallerBy. For example, a base of 20
        // half-points with SmallerBy 1 expects 18.
        EXPECT_EQ(Found->Format.HalfPoints, PageDocumentStyles.HalfPoints - 2 * Style.SmallerBy);
        // A style with no colour expects the colour of a default-constructed TStyleColour.
        const TStyleColour Colour = Style.Colour.value_or(TStyleColour{});
        EXPECT_EQ(Found->Format.Color, (TRtfColor{Colour.Red, Colour.Green, Colour.Blue}));
    }
}

TEST(PageColouring, StreamedLoadedAndWholeDocumentsAreOne)
{
    std::mt19937 Random(9);
    for (int Case = 0; Case < 10; ++Case) {
        std::string Source;
        // Pages are appended until the source is at least one and a half stream pieces long, so
        // writing it must cross at least one piece boundary.
        while (Source.size() < 3 * TFilter::StreamPieceSize / 2)
            Source += Generated(Random, PagePieces, 80);
        const std::string Whole = PageDocument(Source);
        std::string Streamed;
        TPageToRtf Conversion;
        // The pieces handed to the callback, joined in order, must equal the whole document.
        Conversion.WriteDocument(Source, [&](std::string_view Piece) { Streamed += Piece; });
        ASSERT_EQ(Streamed, Whole);
        TStringStream Stream(Source);
        std::string Loaded;
        char Piece[1000];
        // The same conversion object then serves a read stream, a buffer of up to 1000 bytes at a
        // time, until it returns zero or less.
        for (int N; (N = Conversion.ConvertReadStream(Stream, Piece, sizeof Piece)) > 0;)
            Loaded.append(Piece, static_cast<size_t>(N));
        ASSERT_EQ(Loaded, Whole);
    }
}

TEST(PageColouring, ALineTooLongForTheBufferFailsAsInTheOtherFormats)
{
    // The third line holds ParserBufferSize - 1 'x' bytes plus its line feed, so it is
    // ParserBufferSize bytes long and one byte too long. Fits, one shorter, passes.
    const std::string Long = "<p>a</p>\n<script>\n" + std::string(ParserBufferSize - 1, 'x') + "\n";
    EXPECT_THROW(
        try { TPageSyntaxFilter(Long).GetRtf(); } catch (const EParserError& E) {
            EXPECT_EQ(E.Message(), "Line too long on line 3");
            throw;
        },
        EParserError);
    const std::string Fits = "<p>a</p>\n<script>\n" + std::string(ParserBufferSize - 2, 'x') + "\n";
    EXPECT_NO_THROW(TPageSyntaxFilter(Fits).GetRtf());
    // With TLineLimit::llNone the same long line converts without error.
    EXPECT_NO_THROW(TPageSyntaxFilter(Long, TLineLimit::llNone).GetRtf());
    // As the HTML format fails on it.
    EXPECT_THROW(THtmlSyntaxFilter(Long).GetRtf(), EParserError);
    EXPECT_NO_THROW(THtmlSyntaxFilter(Fits).GetRtf());
}

TEST(PageColouring, TheTextEndsAtItsFirstZeroByte)
{
    // The length argument keeps all 12 bytes, including the zero at index 8 and the "<b>" after
    // it. The result must equal converting only the first 8 bytes.
    const std::string Source("<p>a</p>\0<b>", 12);
    EXPECT_EQ(TPageSyntaxFilter(Source).GetRtf(), TPageSyntaxFilter(Source.substr(0, 8)).GetRtf());
}

TEST(PageColouring, PastedTextNamesCharactersBeyondTheCodePage)
{
    const std::string Document = PageRtfDocument(u"<p title=\"\u20AC\u4E2D\">\U0001F600</p>");
    const TLooks Looks = LooksOf(Document);
    EXPECT_EQ(Looks.Text, u"<p title=\"\u20AC\u4E2D\">\U0001F600</p>");
    EXPECT_NE(Document.find("\\u20013?"), std::string::npos);
}
