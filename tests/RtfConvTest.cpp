// The conversion formats: the document templates, how a finished document is
// handed out to the edit control, and which format the registry picks.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <typeinfo>
#include <vector>

#include "colour/RtfConv.h"
#include "parse/Newparse.h"
#include "base/Classes.h"

#include "ExpectedDocuments.h"
#include "base/Conversion.h"
#include "base/Encoding.h"

namespace {


std::string HtmlDocument(const std::string& Body) { return HtmlHead + Body + "}"; }

// One call of ConvertReadStream; what it placed is appended to Out.
int Pull(TConversion& Conversion, TStream& Stream, int Count, std::string& Out)
{
    // The buffer is one byte longer than Count and prefilled with '#', but only the first N bytes
    // the call reports are appended, so nothing it leaves beyond N ever reaches Out.
    std::vector<char> Buffer(static_cast<size_t>(Count) + 1, '#');
    // The return value is the number of bytes placed; 0 marks the end of a load, which is what
    // PullAll waits for.
    const int N = Conversion.ConvertReadStream(Stream, Buffer.data(), Count);
    // A return of 0 or less appends nothing.
    if (N > 0)
        Out.append(Buffer.data(), static_cast<size_t>(N));
    return N;
}

// A whole load: calls until one returns 0. Gives up, with a failure, when a
// load hands out more than Limit bytes, so that a load that starts over
// forever ends the test instead of hanging it.
std::string PullAll(TConversion& Conversion, TStream& Stream, int Count, size_t Limit = 1 << 20)
{
    std::string Out;
    while (Pull(Conversion, Stream, Count, Out) > 0) {
        // With the default Limit of 1 << 20 (1,048,576 bytes), a load that keeps handing out its
        // document would trip this check long before the test times out.
        if (Out.size() > Limit) {
            ADD_FAILURE() << "the load never returned 0";
            break;
        }
    }
    return Out;
}

// The registered conversion that colours a file named Name; null when it is
// no colouring one.
std::unique_ptr<const TSyntaxConversion> SyntaxConversionFor(const std::string& Name)
{
    // Registration runs before every lookup, because CreateConversionFor can only find formats
    // that have been registered.
    RegisterConversionFormats();
    std::unique_ptr<TConversion> Made = CreateConversionFor(Name);
    // Unregistered extensions still yield a plain TConversion, as the registry test shows, so this
    // dynamic type check is what turns them into null.
    if (!dynamic_cast<TSyntaxConversion*>(Made.get()))
        return nullptr;
    // The check above has already proved the dynamic type, so static_cast only changes the pointer
    // type; release hands ownership over, so the object is deleted once, through the returned
    // pointer.
    return std::unique_ptr<const TSyntaxConversion>(static_cast<TSyntaxConversion*>(Made.release()));
}

TEST(RtfTemplates, AreByteForByteTheDocumentsTheEditorShows)
{
    // Each template holds one %s where the coloured body goes, followed by the brace that closes
    // the document.
    EXPECT_EQ(std::string(HtmlRtfTemplate()), HtmlHead + "%s}");
    EXPECT_EQ(std::string(ExprRtfTemplate()), ExprHead + "%s}");
}

TEST(ConversionFormats, EachColoursWithItsFilterAndTemplate)
{
    struct TCase {
        std::function<std::unique_ptr<TConversion>()> Make;
        std::string Source;
        std::string Document;
    };
    // Each case gives a factory, a source and the expected document. An empty source still yields
    // the head and the closing brace, and a source ending in "\r\n" adds "\par ".
    const std::vector<TCase> Cases = {
        {[] { return std::make_unique<THtmlTagToRtf>(); }, "<b>x</b>\r\n", HtmlHead + R"x({\fs18\b<b>}x{\fs18\b</b>}\par })x"},
        {[] { return std::make_unique<TCSSToRtf>(); }, "p {}", HtmlHead + R"x({\fs18\cf0\b p }{\fs18\cf2 \{\}}})x"},
        {[] { return std::make_unique<TExprToRtf>(); }, "a+1", ExprHead + R"x({\cf4 a}{\cf3 +}{\cf0 1}})x"},
        {[] { return std::make_unique<THtmlTagToRtf>(); }, "", HtmlHead + "}"},
        {[] { return std::make_unique<TCSSToRtf>(); }, "", HtmlHead + "}"},
        {[] { return std::make_unique<TExprToRtf>(); }, "", ExprHead + "}"},
    };
    for (const TCase& Case : Cases) {
        // On failure, the trace prints the expected document, so the failing case can be
        // identified.
        SCOPED_TRACE(Case.Document);
        const auto Conversion = Case.Make();
        TStringStream Stream(Case.Source);
        // A Count of 4096 exceeds each of these documents, but PullAll still loops until a call
        // returns 0.
        EXPECT_EQ(PullAll(*Conversion, Stream, 4096), Case.Document);
    }
}

// ---------------------------------------------------------------------------
// Handing the document out

class HandOut : public testing::Test {
protected:
    // Google Test builds a new fixture for each TEST_F, so every test starts with a conversion
    // object that has never loaded anything.
    THtmlTagToRtf Conversion;
    TStringStream Stream{"<b>x</b>"};
    // The source has no line break, so the expected document has no "\par", unlike the "\r\n" case
    // in the table above.
    const std::string Document = HtmlDocument(R"x({\fs18\b<b>}x{\fs18\b</b>})x");
    std::string Out;
};

TEST_F(HandOut, CountLargerThanTheDocumentGivesItAllInOneCall)
{
    const int Size = static_cast<int>(Document.size());
    // The return value is the document's exact size, not the Count asked for.
    EXPECT_EQ(Pull(Conversion, Stream, Size + 100, Out), Size);
    EXPECT_EQ(Out, Document);
    // Once a load has ended, further calls on the same stream keep returning 0 rather than
    // starting the document over.
    EXPECT_EQ(Pull(Conversion, Stream, Size + 100, Out), 0);
    EXPECT_EQ(Pull(Conversion, Stream, Size + 100, Out), 0);
}

TEST_F(HandOut, CountEqualToTheRestGivesTheRestThenZero)
{
    const int Size = static_cast<int>(Document.size());
    // Example: 10 bytes, then Size - 10 bytes, adds up to exactly the whole document.
    EXPECT_EQ(Pull(Conversion, Stream, 10, Out), 10);
    EXPECT_EQ(Pull(Conversion, Stream, Size - 10, Out), Size - 10);
    EXPECT_EQ(Out, Document);
    // Even a Count of 1 gets 0 once the rest has been handed out.
    EXPECT_EQ(Pull(Conversion, Stream, 1, Out), 0);
}

TEST_F(HandOut, CountOfOneGivesOneByteACall)
{
    // ASSERT stops at the first wrong call, so the loop does not run on against a load that has
    // already gone wrong.
    for (size_t I = 0; I < Document.size(); ++I)
        ASSERT_EQ(Pull(Conversion, Stream, 1, Out), 1) << "call " << I;
    EXPECT_EQ(Out, Document);
    EXPECT_EQ(Pull(Conversion, Stream, 1, Out), 0);
}

TEST_F(HandOut, ChunksOfAnySizeAddUpToTheDocument)
{
    // One conversion object is reused with a fresh stream for each Count, so every load after an
    // ended one must start over.
    for (const int Count : {2, 7, 64, 1000}) {
        SCOPED_TRACE(Count);
        TStringStream Fresh("<b>x</b>");
        EXPECT_EQ(PullAll(Conversion, Fresh, Count), Document);
    }
}

TEST_F(HandOut, SecondLoadStartsAgainFromTheFirstByte)
{
    // This leaves the first load unfinished, with its remaining bytes still unhandled.
    ASSERT_EQ(Pull(Conversion, Stream, 5, Out), 5);

    TStringStream Other("<i>y</i>");
    // A different stream starts a new load from the first byte; the remainder of the unfinished
    // document is dropped.
    EXPECT_EQ(PullAll(Conversion, Other, 7), HtmlDocument(R"x({\fs18\b<i>}y{\fs18\b</i>})x"));

    // The first stream is rewound so its source can be read again, and the conversion must start
    // over with it.
    Stream.SetPosition(0);
    EXPECT_EQ(PullAll(Conversion, Stream, 7), Document);
}

// An empty file stays at position 0 through its whole load; it must still be
// handed out once and end with 0.
TEST_F(HandOut, EmptyFileGivesItsDocumentOnceThenZero)
{
    const std::string Empty = HtmlDocument("");
    for (const int Count : {1, 5, 4096}) {
        SCOPED_TRACE(Count);
        TStringStream First("");
        // With Limit set to the document's size, handing the empty document out a second time
        // fails the test instead of looping forever.
        EXPECT_EQ(PullAll(Conversion, First, Count, Empty.size()), Empty);
        // A second empty load after the first has ended, through a new
        // stream and through the same one.
        TStringStream Second("");
        EXPECT_EQ(PullAll(Conversion, Second, Count, Empty.size()), Empty);
        // The first stream is still at position 0, yet it must give one new document, not be taken
        // for a load that is still running.
        EXPECT_EQ(PullAll(Conversion, First, Count, Empty.size()), Empty);
    }
}

TEST_F(HandOut, EmptyFileAfterAnUnfinishedLoadStartsAgain)
{
    // Five bytes of the "<b>x</b>" document are left unfinished before the empty file is read.
    ASSERT_EQ(Pull(Conversion, Stream, 5, Out), 5);
    TStringStream Empty("");
    EXPECT_EQ(PullAll(Conversion, Empty, 7, HtmlDocument("").size()), HtmlDocument(""));
}

TEST_F(HandOut, FileAfterAnEmptyOneStartsAgain)
{
    TStringStream Empty("");
    ASSERT_EQ(PullAll(Conversion, Empty, 3, HtmlDocument("").size()), HtmlDocument(""));
    // The empty load must not leave state behind that stops the next file from starting at its
    // first byte.
    EXPECT_EQ(PullAll(Conversion, Stream, 3), Document);
}

TEST(ConversionFormats, ReadBeforeAnyLoadHandsOutNothing)
{
    THtmlTagToRtf Conversion;
    char Buffer[16];
    // With no load yet, there is nothing to hand out, so the first read gives 0.
    EXPECT_EQ(Conversion.ReadChunk(Buffer, sizeof Buffer), 0);
}

TEST(ConversionFormats, ZeroByteInTheFileEndsTheText)
{
    THtmlTagToRtf Conversion;
    // The length of 13 is given explicitly because the literal contains a NUL, and constructing
    // from a bare char pointer would stop there. The expected document ends right after "x", with
    // no closing brace group for "<i>".
    TStringStream Stream(std::string("<b>x\0<i>y</i>", 13));
    EXPECT_EQ(PullAll(Conversion, Stream, 4096), HtmlDocument(R"x({\fs18\b<b>}x)x"));
}

TEST(ConversionFormats, TokenizerErrorFailsTheLoadAndTheNextLoadWorks)
{
    THtmlTagToRtf Conversion;
    TStringStream Long("<p>\r\n" + std::string(5000, 'w') + "\r\n");
    char Buffer[64];
    try {
        // The error is thrown from the very first call, before any bytes are handed out.
        Conversion.ConvertReadStream(Long, Buffer, sizeof Buffer);
        ADD_FAILURE() << "the load did not fail";
    } catch (const EParserError& E) {
        EXPECT_EQ(E.Message(), "Line too long on line 2");
    }
    TStringStream Good("<b>x</b>");
    // After the failure, the same object must complete a fresh load in full.
    EXPECT_EQ(PullAll(Conversion, Good, 64), HtmlDocument(R"x({\fs18\b<b>}x{\fs18\b</b>})x"));
}

TEST(ConversionFormats, WriteStreamWritesTheBytesAsTheyAre)
{
    THtmlTagToRtf Conversion;
    TStringStream Stream;
    // The text contains braces and a backslash that a coloured document would escape; writing must
    // store them byte for byte.
    const std::string Text = "<b>{x}\\</b>\r\n";
    // The return value equals the byte count that was given.
    EXPECT_EQ(Conversion.ConvertWriteStream(Stream, Text.data(), static_cast<int>(Text.size())),
              static_cast<int>(Text.size()));
    EXPECT_EQ(Stream.DataString(), Text);
}

// ---------------------------------------------------------------------------
// The registry

// A page read as UTF-8 or UTF-16 is coloured from its bytes into the very
// document that its decoded text gives.
TEST(ConversionFormats, AUnicodePageGivesTheDocumentOfItsDecodedText)
{
    // The empty page is included, so the writers are checked on zero-length input too.
    const char* const Pages[] = {
        "<p>plain ASCII</p>\r\n",
        "<p title=\"\xC2\xA7\">\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 we\xE2\x80\x99ll</p>\n",
        "<b>\xF0\x9F\x98\x80</b>&eacute;\xC3\xA9\ra\r\n<!-- \xE2\x82\xAC -->",
        "\xE2\x80\x9C<style>p { content: \"\xC3\xA9\"; }</style>\xE2\x80\x9D",
        "",
    };
    // One extension is used for each colouring format, so every format is checked against every
    // page.
    for (const char* Extension : {"a.htm", "a.css", "a.ff1"})
        for (const std::string Page : Pages) {
            SCOPED_TRACE(std::string(Extension) + ": " + Page);
            std::u16string Text;
            size_t BadOffset = 0;
            // All the pages are valid UTF-8, so decoding must succeed; Text is the reference the
            // byte-based writers are compared with.
            ASSERT_TRUE(DecodeText(Page, Utf8Encoding(), Text, BadOffset));
            const auto Conversion = SyntaxConversionFor(Extension);
            ASSERT_TRUE(Conversion);
            std::string FromText, FromUtf8;
            // Each writer passes the document to the callback in pieces; joining those pieces
            // gives the whole document.
            Conversion->WriteTextDocument(Text, [&](std::string_view Piece) { FromText += Piece; });
            Conversion->WriteUtf8Document(Page, [&](std::string_view Piece) { FromUtf8 += Piece; });
            EXPECT_EQ(FromUtf8, FromText);
            for (const TEncodingKind Kind : {TEncodingKind::Utf16LE, TEncodingKind::Utf16BE}) {
                std::string Utf16, FromUtf16;
                ASSERT_TRUE(EncodeText(Text, {Kind, false, {}}, Utf16, BadOffset));
                Conversion->WriteUtf16Document(Utf16, Kind == TEncodingKind::Utf16BE,
                                               [&](std::string_view Piece) { FromUtf16 += Piece; });
                EXPECT_EQ(FromUtf16, FromText);
            }
        }
}

// Generated pages, some spanning many of the pieces a document is streamed
// in: the UTF-8 bytes coloured as they are, and with the stand-ins written
// over them, give the document of the decoded text; so do the same pages as
// UTF-16.
TEST(ConversionFormats, GeneratedUtf8PagesGiveTheDocumentOfTheirDecodedText)
{
    const char* const Parts[] = {
        "<p>", "</p>", "<a href=\"x\">", "&amp;", "<!-- ", " -->", " ", "\r\n", "\n", "\r", "\t", "word", "{",
        "}", "\\", "\xC2\xA7", "\xC3\xA9", "\xD0\x97", "\xE2\x80\x99", "\xE2\x82\xAC", "\xEF\xBF\xBD",
        "\xF0\x9F\x98\x80", "\xF4\x8F\xBF\xBF", "\xC2\x81", "\xE2\x80\x8B",
    };
    // The fixed seed makes every run generate the same pages, so the page number in the trace
    // identifies a failing page again.
    std::mt19937 Random(22);
    int Pages = 0;
    for (const char* Extension : {"a.htm", "a.css", "a.ff1"})
        for (const size_t Size : {0, 10, 100, 1000, 70000, 200000})
            for (int Round = 0; Round < 4; ++Round, ++Pages) {
                std::string Page;
                // Long pages hold few characters beyond ASCII, as real ones do.
                const size_t Plain = Size > 1000 ? 200 : 0;
                // A page can overshoot Size by up to one part's length.
                while (Page.size() < Size) {
                    const size_t Part = Random() % (std::size(Parts) + Plain);
                    // A pick below 25 takes a part; otherwise "line\n" when the pick is a multiple
                    // of 8, and "text " when it is not.
                    Page += Part < std::size(Parts) ? Parts[Part] : Part % 8 ? "text " : "line\n";
                }
                SCOPED_TRACE(std::string(Extension) + ", page " + std::to_string(Pages));
                std::u16string Text;
                size_t BadOffset = 0;
                ASSERT_TRUE(DecodeText(Page, Utf8Encoding(), Text, BadOffset));
                const auto Conversion = SyntaxConversionFor(Extension);
                ASSERT_TRUE(Conversion);
                std::string FromText, FromUtf8, InPlace;
                Conversion->WriteTextDocument(Text, [&](std::string_view Piece) { FromText += Piece; });
                Conversion->WriteUtf8Document(Page, [&](std::string_view Piece) { FromUtf8 += Piece; });
                // The in-place writer is handed a copy, and its output must still equal the
                // document of the decoded text.
                std::string Overwritten = Page;
                Conversion->WriteUtf8DocumentInPlace(Overwritten, [&](std::string_view Piece) { InPlace += Piece; });
                ASSERT_EQ(FromUtf8, FromText);
                ASSERT_EQ(InPlace, FromText);
                for (const bool BigEndian : {false, true}) {
                    std::string Utf16, FromUtf16, Utf16InPlace;
                    ASSERT_TRUE(EncodeText(Text, {BigEndian ? TEncodingKind::Utf16BE : TEncodingKind::Utf16LE, false, {}},
                                           Utf16, BadOffset));
                    // The plain call runs before the in-place one, which is given the same Utf16
                    // buffer.
                    Conversion->WriteUtf16Document(Utf16, BigEndian, [&](std::string_view Piece) { FromUtf16 += Piece; });
                    Conversion->WriteUtf16DocumentInPlace(Utf16, BigEndian,
                                                          [&](std::string_view Piece) { Utf16InPlace += Piece; });
                    ASSERT_EQ(FromUtf16, FromText);
                    ASSERT_EQ(Utf16InPlace, FromText);
                }
            }
    // 3 extensions × 6 sizes × 4 rounds = 72 pages, which confirms that no loop stopped early.
    EXPECT_EQ(Pages, 72);
}

// UTF-16 keeps a lone surrogate, which no UTF-8 page holds: read from the
// bytes it is named as the decoded text names it, and a pair split by other
// text is no pair.
TEST(ConversionFormats, AUtf16PageNamesItsLoneSurrogatesAsItsDecodedTextDoes)
{
    const struct {
        std::u16string Text;
        std::string Named;
    } Cases[] = {
        {u"<p>\xD800</p>", "\\u-10240?"},
        {u"<b a=\"\xDC00\">\xD83D</b>\xDE00", "\"\\u-9216?\">}\\u-10179?{"},
        {u"\xD83D\xDE00\xD83D", "\\u-10179?\\u-8704?\\u-10179?}"},
    };
    const auto Conversion = SyntaxConversionFor("a.htm");
    ASSERT_TRUE(Conversion);
    for (const auto& [Text, Named] : Cases) {
        std::string FromText, FromBytes, Bytes;
        size_t BadIndex = 0;
        // The bytes are big-endian, which matches the true passed to both UTF-16 writers below.
        ASSERT_TRUE(EncodeText(Text, {TEncodingKind::Utf16BE, false, {}}, Bytes, BadIndex));
        Conversion->WriteTextDocument(Text, [&](std::string_view Piece) { FromText += Piece; });
        Conversion->WriteUtf16Document(Bytes, true, [&](std::string_view Piece) { FromBytes += Piece; });
        EXPECT_EQ(FromBytes, FromText);
        std::string InPlace;
        Conversion->WriteUtf16DocumentInPlace(Bytes, true, [&](std::string_view Piece) { InPlace += Piece; });
        EXPECT_EQ(InPlace, FromText);
        EXPECT_NE(FromText.find(Named), std::string::npos) << FromText;
    }
}

// A page in a legacy encoding of one byte per character is coloured from its
// bytes into the document its decoded text gives.
TEST(ConversionFormats, ALegacyPageGivesTheDocumentOfItsDecodedText)
{
    const struct {
        std::string Name;
        std::string Page;
    } Cases[] = {
        {"KOI8-R", "<p title=\"\xF0\xD2\xC9\">\xF7\xD3\xC5\xCD</p>\r\n<!-- \xE1 -->"},
        {"WINDOWS-1251", "<style>p { content: \"\xC0\"; }</style>\x93\xEF\xF0\x94\ra"},
        {"ISO-8859-7", "<b>\xC1\xE2\xE3</b>\xA4"},
    };
    const auto Conversion = SyntaxConversionFor("a.htm");
    ASSERT_TRUE(Conversion);
    for (const auto& [Name, Page] : Cases) {
        SCOPED_TRACE(Name);
        // The encoding and the byte table are built from the same name, so decoding and direct
        // colouring read the bytes the same way.
        const TEncoding Encoding{TEncodingKind::Legacy, false, Name};
        TByteTable Table;
        // Build reports failure through its return value, which stops the case.
        ASSERT_TRUE(TByteTable::Build(Name, Table));
        std::u16string Text;
        size_t BadOffset = 0;
        ASSERT_TRUE(DecodeText(Page, Encoding, Text, BadOffset));
        std::string FromText, FromBytes;
        Conversion->WriteTextDocument(Text, [&](std::string_view Piece) { FromText += Piece; });
        Conversion->WriteLegacyDocument(Page, Table, [&](std::string_view Piece) { FromBytes += Piece; });
        EXPECT_EQ(FromBytes, FromText);
    }
}

// Only the part after the last dot of the final path component counts, in any letter case:
// "site.v2/style.css" gives css, "page.htm.bak" gives bak, while "site.htm/README" and "page."
// give no extension.
TEST(ConversionRegistry, PicksTheFormatByExtensionInAnyCase)
{
    RegisterConversionFormats();
    struct TCase {
        std::string FileName;
        const std::type_info& Class;
    };
    const std::vector<TCase> Cases = {
        {"page.htm", typeid(THtmlTagToRtf)},
        {"PAGE.HTM", typeid(THtmlTagToRtf)},
        {"index.html", typeid(THtmlTagToRtf)},
        {"Index.Html", typeid(THtmlTagToRtf)},
        {"letter.tpl", typeid(THtmlTagToRtf)},
        {"/home/u/site.v2/style.css", typeid(TCSSToRtf)},
        {"STYLE.CSS", typeid(TCSSToRtf)},
        {"calc.ff1", typeid(TExprToRtf)},
        {"CALC.FF1", typeid(TExprToRtf)},
        {"notes.txt", typeid(TConversion)},
        {"page.htm.bak", typeid(TConversion)},
        {"page.rtf", typeid(TConversion)},
        {"README", typeid(TConversion)},
        {"site.htm/README", typeid(TConversion)},
        {"page.", typeid(TConversion)},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.FileName);
        const std::unique_ptr<TConversion> Conversion = CreateConversionFor(Case.FileName);
        // A file whose extension is not registered still gets an object, of the plain TConversion
        // type.
        ASSERT_NE(Conversion, nullptr);
        // typeid on the dereferenced pointer gives the dynamic type, so a derived format and a
        // plain TConversion are told apart.
        EXPECT_EQ(typeid(*Conversion), Case.Class);
    }
}

TEST(ConversionRegistry, RegistersExactlyTheFiveExtensionsAndThePageColouring)
{
    RegisterConversionFormats();
    // FindConversionFormat returns a factory, which is called here. The "page" key makes a
    // TPageToRtf, while "html" makes THtmlTagToRtf.
    const std::unique_ptr<TConversion> Page = FindConversionFormat("page")();
    const std::unique_ptr<TConversion> Html = FindConversionFormat("html")();
    EXPECT_EQ(typeid(*Page), typeid(TPageToRtf));
    EXPECT_EQ(typeid(*Html), typeid(THtmlTagToRtf));
    for (const char* Extension : {"tpl", "htm", "html", "css", "ff1", "page"})
        EXPECT_NE(FindConversionFormat(Extension), nullptr) << Extension;
    // Near misses and a leading dot are not found, so a key is matched whole and is given without
    // its dot.
    for (const char* Extension : {"", "txt", "rtf", "xml", "xhtml", "htmx", "ht", "ff", "ff2", "js", ".htm"})
        EXPECT_EQ(FindConversionFormat(Extension), nullptr) << Extension;
}

TEST(ConversionRegistry, UnregisteredExtensionPassesTheFileThrough)
{
    RegisterConversionFormats();
    const std::unique_ptr<TConversion> Conversion = CreateConversionFor("notes.txt");
    // These 15 bytes include a NUL. Passing the file through keeps the NUL and everything after
    // it, unlike colouring, where a zero byte ends the text, and a Count of 4 forces several
    // calls.
    const std::string Text("<b>{x}</b>\0\\\r\n", 15);
    TStringStream Stream(Text);
    EXPECT_EQ(PullAll(*Conversion, Stream, 4), Text);
}

} // namespace
