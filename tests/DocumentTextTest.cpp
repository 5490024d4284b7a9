// The document text: a file's bytes to the control's text and back, with its
// line-break style, and what becomes of characters the encoding cannot hold.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "base/DocumentText.h"

using namespace std::string_literals;

namespace {

constexpr char16_t CR = ShownCarriageReturn;

std::u16string Shown(std::string_view Bytes, const TEncoding& Encoding = Cp1252Encoding())
{
    std::u16string Text;
    size_t BadOffset = 0;
    EXPECT_TRUE(DecodeText(Bytes, Encoding, Text, BadOffset));
    return ControlTextOf(Text);
}

std::string Saved(std::u16string_view Text, std::string_view LineBreak, const TEncoding& Encoding = Cp1252Encoding())
{
    const TEncodedText File = FileBytesOf(Text, Encoding, LineBreak, TUnwritable::Refuse);
    EXPECT_EQ(File.BadIndex, std::string::npos);
    return File.Bytes;
}

// The line-break style a load gives the document of a file of Bytes.
std::string_view StyleOf(std::string_view Bytes)
{
    return LineBreaksOf(Bytes).Common == TLineBreak::Lf ? "\n" : "\r\n";
}

} // namespace

TEST(DocumentText, LineBreaksShowAsOneLineFeedAndALoneCarriageReturnAsItsSign)
{
    struct TCase {
        std::string Bytes;
        std::u16string Text;
    };
    const TCase Cases[] = {
        {"a\r\nb", u"a\nb"},
        {"a\nb", u"a\nb"},
        {"a\rb", u"a"s + CR + u"b"},
        {"a\r\r\nb", u"a"s + CR + u"\nb"},
        {"a\n\rb\r", u"a\n"s + CR + u"b" + CR},
        {"\r\n\r\n", u"\n\n"},
        {"", u""},
    };
    for (const TCase& C : Cases)
        EXPECT_EQ(Shown(C.Bytes), C.Text) << C.Bytes;
}

TEST(DocumentText, TheLineBreakStyleIsTheCommonestBreakAndCrLfOnATie)
{
    EXPECT_EQ(StyleOf("a\nb\nc\r\n"), "\n");
    EXPECT_EQ(StyleOf("a\r\nb\nc"), "\r\n");
    EXPECT_EQ(StyleOf("a\nb\n"), "\n");
    EXPECT_EQ(StyleOf("a\rb"), "\r\n");
    EXPECT_EQ(StyleOf(""), "\r\n");
}

// A file whose lines all end alike comes back byte for byte: every byte
// value, the five bytes code page 1252 leaves undefined, a lone CR, in both
// styles.
TEST(DocumentText, AFileComesBackByteForByteInItsLineBreakStyle)
{
    std::string AllBytes;
    for (int B = 0; B < 256; ++B)
        if (B != '\r' && B != '\n')
            AllBytes += static_cast<char>(B);
    const std::string Lines[] = {AllBytes, "\x81\x8d\x8f\x90\x9d", "a\rb", "\rx", "<p>&amp;\t", ""};
    for (const std::string_view Break : {"\r\n", "\n"}) {
        std::string File;
        for (const std::string& Line : Lines)
            File += Line + std::string(Break);
        SCOPED_TRACE(Break == "\n" ? "LF" : "CR LF");
        ASSERT_EQ(StyleOf(File), Break);
        EXPECT_EQ(Saved(Shown(File), StyleOf(File)), File);
    }
}

TEST(DocumentText, TheUndefinedBytesAreTheirC1Controls)
{
    EXPECT_EQ(Shown("\x81\x8d\x8f\x90\x9d"), u"\u0081\u008d\u008f\u0090\u009d");
    EXPECT_EQ(Shown("\x80\x9f"), u"\u20ac\u0178");
}

TEST(DocumentText, AUnicodeEncodingKeepsTheLineBreakStyleToo)
{
    const std::string File = "\xc3\xa9t\xc3\xa9\r\nx\ry\r\n";
    EXPECT_EQ(Shown(File, Utf8Encoding()), u"\u00e9t\u00e9\nx"s + CR + u"y\n");
    EXPECT_EQ(Saved(Shown(File, Utf8Encoding()), "\r\n", Utf8Encoding()), File);
}

TEST(DocumentText, ACharacterWithNoBytesIsRefusedOrReplaced)
{
    // U+0100 and U+4E00 have no byte in code page 1252; U+0081 has its own.
    const std::u16string Text = u"a\nb\u0100c\u0081d\u4e00";

    const TEncodedText Refused = FileBytesOf(Text, Cp1252Encoding(), "\r\n", TUnwritable::Refuse);
    EXPECT_EQ(Refused.BadIndex, 3u);  // counted in the control's text, not in the bytes
    EXPECT_EQ(Refused.Bytes, "a\r\nb");

    const TEncodedText Questioned = FileBytesOf(Text, Cp1252Encoding(), "\r\n", TUnwritable::Question);
    EXPECT_EQ(Questioned.Bytes, "a\r\nb?c\x81" "d?");
    EXPECT_EQ(Questioned.BadIndex, std::string::npos);

    EXPECT_EQ(FileBytesOf(Text, Cp1252Encoding(), "\n", TUnwritable::Question).Bytes, "a\nb?c\x81" "d?");
}

TEST(DocumentText, ARefusalInAnotherEncodingCountsInTheControlsTextToo)
{
    // A lone surrogate has no UTF-8.
    const std::u16string Text = u"a\n\nb\xd800";
    const TEncodedText Refused = FileBytesOf(Text, Utf8Encoding(), "\r\n", TUnwritable::Refuse);
    EXPECT_EQ(Refused.BadIndex, 4u);
    EXPECT_EQ(Refused.Bytes, "a\r\n\r\nb");
    EXPECT_EQ(FileBytesOf(Text, Utf8Encoding(true), "\n", TUnwritable::Question).Bytes, "\xef\xbb\xbf" "a\n\nb?");
}

TEST(DocumentText, ShownCarriageReturnsGoBackAsCarriageReturns)
{
    const std::u16string Text = u"a"s + CR + u"\nb";
    EXPECT_EQ(Saved(Text, "\n", Utf8Encoding()), "a\r\nb");
    EXPECT_EQ(Saved(Text, "\n"), "a\r\nb");
}
