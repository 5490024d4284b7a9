// The one loader: every offered encoding gives the document of the file's
// decoded text, however its bytes are read (from where they lie, in place, or
// decoded first), bytes that are not text in their encoding are refused where
// DecodeText refuses them, and the registry hands back the colouring of an
// extension as it is.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Classes.h"
#include "base/Conversion.h"
#include "base/Encoding.h"
#include "base/Rtf.h"
#include "colour/ColouredLoad.h"

using namespace std::string_literals;

namespace {

// The runs the editor shows for the document: a code page 1252 page is
// written with its own bytes, any other with its characters named.
std::vector<TRtfRun> Written(const TSyntaxConversion& Colouring, const TColourSource& Source)
{
    std::string Document;
    WriteColouredDocument(Colouring, Source, [&](std::string_view Piece) { Document += Piece; });
    return ReadRtf(Document);
}

std::vector<TRtfRun> TextDocument(const TSyntaxConversion& Colouring, std::u16string_view Text)
{
    std::string Document;
    Colouring.WriteTextDocument(Text, [&](std::string_view Piece) { Document += Piece; });
    return ReadRtf(Document);
}

// Pages that hold what the loader must keep: lines ending in CR LF and in
// LF, a carriage return inside a line, a line longer than the editor holds
// whole, and characters beyond ASCII and beyond U+FFFF where an encoding has
// them. Each is tried in every encoding that can hold it.
const std::u16string Pages[] = {
    u"<p class=\"a\">caf\u00E9 &amp; cr\u00E8me</p>\r\n<!-- note -->\n<b>x</b>\ry",
    u"<p>\u041F\u0440\u0438\u0432\u0435\u0442 \u00AB\u0434\u0430\u00BB</p>\n<i>\u0436</i>\r\n",
    u"<p>\u65E5\u672C\u8A9E \U0001F600 \u20AC</p>\r\n<a href='x'>\u00E9</a>",
    u"<p>" + std::u16string(9000, u'x') + u"</p>\n<p>plain ASCII</p>",
};

class ColouredLoad : public ::testing::Test {
protected:
    ColouredLoad() { Colouring.SetLineLimit(TLineLimit::llNone); }
    THtmlTagToRtf Colouring;
};

TEST_F(ColouredLoad, EveryEncodingGivesTheDocumentOfItsText)
{
    int Tried = 0;
    for (TEncoding Encoding : OfferedEncodings()) {
        for (const bool Bom : {false, true}) {
            if (Bom && !Encoding.IsUnicode())
                continue;
            Encoding.Bom = Bom;
            for (const std::u16string& Page : Pages) {
                std::string Bytes;
                size_t BadIndex = 0;
                if (!EncodeText(Page, Encoding, Bytes, BadIndex))
                    continue;
                SCOPED_TRACE(Encoding.DisplayName() + ", page " + std::to_string(&Page - Pages));
                ++Tried;
                std::u16string Text;
                size_t BadOffset = 0;
                ASSERT_TRUE(DecodeText(Bytes, Encoding, Text, BadOffset));
                const std::vector<TRtfRun> Expected = TextDocument(Colouring, Text);
                ASSERT_GT(Expected.size(), 4u);
                for (const bool Checked : {false, true})
                    EXPECT_TRUE(Written(Colouring, {Bytes, Encoding, Checked}) == Expected);
                std::string Own = Bytes;
                TColourSource InPlace{Bytes, Encoding, false};
                InPlace.Writable = {Own.data(), Own.size()};
                InPlace.Bytes = Own;
                EXPECT_TRUE(Written(Colouring, InPlace) == Expected);
                TColourSource Decoded{{}, Encoding, true};
                Decoded.Text = &Text;
                EXPECT_TRUE(Written(Colouring, Decoded) == Expected);
            }
        }
    }
    EXPECT_GT(Tried, 40);
}

// Code page 1252 reads every byte; the others refuse a byte that is not
// text in them at the offset DecodeText gives, before writing anything.
TEST_F(ColouredLoad, BytesThatAreNotTextInTheirEncodingAreRefused)
{
    const struct {
        std::string Bytes;
        std::string Encoding;
    } Cases[] = {
        {"<p>caf\xE9</p>", "utf-8"},
        {"<p>\xC3\xA9\xED\xA0\x80</p>", "utf-8"},
        {"<\0p\0>\0A"s, "utf-16le"},
        {"<p>\x98</p>", "windows-1251"},
        {"<p>\x82\xA0\x82</p>", "shift_jis"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Encoding);
        TEncoding Encoding;
        ASSERT_TRUE(EncodingOfName(Case.Encoding, Encoding));
        std::u16string Text;
        size_t BadOffset = 0;
        ASSERT_FALSE(DecodeText(Case.Bytes, Encoding, Text, BadOffset));
        std::string Document;
        try {
            WriteColouredDocument(Colouring, {Case.Bytes, Encoding, false},
                                  [&](std::string_view Piece) { Document += Piece; });
            ADD_FAILURE() << "not refused";
        } catch (const Exception& E) {
            EXPECT_EQ(E.Message(), "not valid " + Encoding.DisplayName() + " at byte " + std::to_string(BadOffset));
        }
        EXPECT_EQ(Document, "");
    }
    EXPECT_TRUE(Written(Colouring, {"<p>caf\xE9\x81</p>", Cp1252Encoding(), false}) ==
                TextDocument(Colouring, u"<p>caf\u00E9\u0081</p>"));
}

TEST(ColouringFormats, TheRegistryHandsBackAnExtensionsColouring)
{
    RegisterConversionFormats();
    for (const std::string Extension : {"htm", "HTML", "tpl", "css", "ff1", "page"})
        EXPECT_NE(FindColouringFormat(Extension), nullptr) << Extension;
    for (const std::string Extension : {"txt", "", "rtf"})
        EXPECT_EQ(FindColouringFormat(Extension), nullptr) << Extension;
    const std::string Css = "p { color: red }";
    std::string Document, Expected;
    FindColouringFormat("CSS")()->WriteDocument(Css, [&](std::string_view Piece) { Document += Piece; });
    TCSSToRtf().WriteDocument(Css, [&](std::string_view Piece) { Expected += Piece; });
    EXPECT_EQ(Document, Expected);
}

} // namespace
