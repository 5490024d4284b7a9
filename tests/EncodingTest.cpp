#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "base/Encoding.h"
#include "base/LineBreaks.h"

using namespace std::string_literals;

namespace {

const std::string Kilobyte(1024, ' ');

} // namespace

TEST(Encoding, DetectionInBrowserOrder)
{
    const struct {
        std::string Bytes;
        std::string Expected;
        bool Noted;
    } Cases[] = {
        // Byte order marks come first, whatever the text says.
        {"\xEF\xBB\xBF<meta charset=koi8-r>", "UTF-8 with BOM", false},
        {"\xFF\xFE<\0p\0>\0"s, "UTF-16 LE", false},
        {"\xFE\xFF\0<\0p\0>"s, "UTF-16 BE", false},
        // Then a declaration, which wins over the look of the bytes.
        {"<meta charset=\"utf-8\">plain", "UTF-8", false},
        {"<html><head><META CHARSET='UTF-8'/>caf\xC3\xA9", "UTF-8", false},
        {"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=ISO-8859-1\">caf\xC3\xA9", "Windows-1252", false},
        {"<meta http-equiv=Content-Type content=\"text/html;charset=koi8-r\">\xF0\xD2\xC9", "KOI8-R", false},
        {"@charset \"UTF-8\";\nbody { }", "UTF-8", false},
        {"<meta charset=utf-16>plain", "UTF-8", false},
        // A declaration the bytes cannot be read in, or that no one knows.
        {"<meta charset=\"utf-8\">caf\xE9", "Windows-1252", true},
        {"<meta charset=\"x-no-such-thing\">caf\xC3\xA9", "Windows-1252", true},
        // Declarations that do not count.
        {"<!-- <meta charset=utf-8> -->caf\xE9", "Windows-1252", false},
        {"<metadata charset=utf-8>caf\xE9", "Windows-1252", false},
        {"<p>" + Kilobyte + "<meta charset=utf-8>caf\xE9", "Windows-1252", false},
        // Then the bytes themselves.
        {"caf\xC3\xA9 \xE2\x80\x99", "UTF-8", false},
        {"caf\xE9", "Windows-1252", false},
        {Kilobyte + Kilobyte + "caf\xC3\xA9", "UTF-8", false},
        {Kilobyte + "caf\xC3\xA9" + Kilobyte + "caf\xE9", "Windows-1252", false},
        {"plain <p>ascii</p>", "Windows-1252", false},
        {"", "Windows-1252", false},
        {"\xED\xA0\x80 a surrogate in UTF-8 form", "Windows-1252", false},
        // UTF-16 without a byte order mark, where its ASCII shows it: before
        // any declaration, which cannot be read in its bytes anyway.
        {"<\0p\0>\0"s, "UTF-16 LE", false},
        {"\0<\0p\0>"s, "UTF-16 BE", false},
        {"<\0m\0e\0t\0a\0 \0c\0h\0a\0r\0s\0e\0t\0=\0k\0o\0i\0\x38\0>\0"s, "UTF-16 LE", false},
        {"<\0\x17\x04\x18\x04>\0"s, "Windows-1252", false},  // half ASCII is not enough
        {"<\0p\0>"s, "Windows-1252", false},                  // no whole units
        {"<\0p\0\0p\0>"s, "Windows-1252", false},                // sides mixed
    };
    for (const auto& C : Cases) {
        const TDetectedEncoding Detected = DetectEncoding(C.Bytes);
        EXPECT_EQ(Detected.Encoding.DisplayName(), C.Expected) << C.Bytes;
        EXPECT_EQ(!Detected.Note.empty(), C.Noted) << C.Bytes << ": " << Detected.Note;
    }
}

// Pages of ASCII markup and text in other scripts, in UTF-16 without a byte
// order mark, either side first: each is read in the right one, and written
// back byte for byte, still without the mark. 400 generated pages.
TEST(Encoding, Utf16WithoutAByteOrderMarkIsReadByItsAscii)
{
    const std::u16string Pieces[] = {u"<p>", u"</p>", u"\r\n", u"\n", u"Привет", u"日本語", u"café", u" ",
                                     u"<meta charset=\"utf-16\">", u"\U0001F600", u"\t", u"a"};
    std::mt19937 Random(21);
    int Cases = 0;
    for (; Cases < 400; ++Cases) {
        std::u16string Text = u"<html>";
        const size_t Count = 1 + Random() % 60;
        // Markup between the pieces, as in a page: more ASCII than not.
        for (size_t I = 0; I < Count; ++I)
            Text += Pieces[Random() % std::size(Pieces)] + u"</p>\n<p>";
        const TEncoding Encoding{Cases % 2 ? TEncodingKind::Utf16BE : TEncodingKind::Utf16LE, false, {}};
        std::string Bytes;
        size_t BadIndex = 0;
        ASSERT_TRUE(EncodeText(Text, Encoding, Bytes, BadIndex));
        SCOPED_TRACE(Bytes);
        const TFileText File = ReadFileText(Bytes);
        EXPECT_EQ(File.Encoding, Encoding);
        EXPECT_EQ(File.Text, Text);
        std::string Again;
        ASSERT_TRUE(EncodeText(File.Text, File.Encoding, Again, BadIndex));
        EXPECT_EQ(Again, Bytes);
    }
    EXPECT_EQ(Cases, 400);
}

// Every declaration that detection reads, by the same rule, as the names'
// places: the first is the one DeclaredCharset gives.
TEST(Encoding, CharsetDeclarationsAreFoundWhereDetectionReadsThem)
{
    const struct {
        std::string Bytes;
        std::vector<std::string> Names;
    } Cases[] = {
        {"<meta charset=\"windows-1251\">", {"windows-1251"}},
        {"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=KOI8-R\">\n<META CHARSET=koi8-r/>",
         {"KOI8-R", "koi8-r"}},
        {"@charset \"ISO-8859-5\";\nbody { }", {"ISO-8859-5"}},
        {"<p>\x80\x80<meta charset='utf-8'>", {"utf-8"}},
        {"<!-- <meta charset=utf-8> --><meta charset=koi8-r>", {"koi8-r"}},
        {"<metadata charset=utf-8><meta name=x>", {}},
        {"<p>" + Kilobyte + "<meta charset=utf-8>", {}},
    };
    for (const auto& C : Cases) {
        std::vector<std::string> Names;
        for (const TCharsetDeclaration& D : CharsetDeclarations(C.Bytes))
            Names.push_back(C.Bytes.substr(D.Offset, D.Size));
        EXPECT_EQ(Names, C.Names) << C.Bytes;
        std::string First = C.Names.empty() ? "" : C.Names[0];
        std::transform(First.begin(), First.end(), First.begin(), [](unsigned char Ch) { return std::tolower(Ch); });
        EXPECT_EQ(DeclaredCharset(C.Bytes), First) << C.Bytes;
    }
}

TEST(Encoding, ADeclarationAgreesWithTheEncodingItNames)
{
    const TEncoding Koi8{TEncodingKind::Legacy, false, "KOI8-R"};
    EXPECT_TRUE(DeclarationAgrees("utf-8", Utf8Encoding(true)));
    EXPECT_TRUE(DeclarationAgrees("ISO-8859-1", Cp1252Encoding()));
    EXPECT_TRUE(DeclarationAgrees("koi8-r", Koi8));
    EXPECT_FALSE(DeclarationAgrees("koi8-u", Koi8));
    EXPECT_FALSE(DeclarationAgrees("windows-1251", Utf8Encoding()));
    EXPECT_FALSE(DeclarationAgrees("x-no-such-thing", Utf8Encoding()));
    for (const TEncoding& Encoding : OfferedEncodings())
        EXPECT_TRUE(DeclarationAgrees(CharsetLabel(Encoding), Encoding)) << CharsetLabel(Encoding);
}

TEST(Encoding, NoteNamesTheDeclarationAndTheByte)
{
    const TDetectedEncoding Detected = DetectEncoding("<meta charset=utf-8>caf\xE9");
    EXPECT_EQ(Detected.Note, "The file declares UTF-8 but is not valid UTF-8 (byte 23): it is read as code page 1252.");
}

TEST(Encoding, InvalidUtf8Offset)
{
    const struct {
        std::string Bytes;
        size_t Offset;
    } Cases[] = {
        {"", std::string::npos},
        {"ascii", std::string::npos},
        {"\xD0\x97\xE2\x80\x99\xC2\xA7\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF", std::string::npos},
        {"a\x80", 1},                // a continuation byte alone
        {"a\xC0\x80", 1},            // overlong
        {"ab\xE0\x80\x80", 2},       // overlong
        {"\xED\xA0\x80", 0},         // a surrogate
        {"\xF4\x90\x80\x80", 0},     // past U+10FFFF
        {"x\xF8\x88\x80\x80\x80", 1},
        {"xy\xE2\x82", 2},           // cut short at the end
        {"\xE2\x82z", 0},
        {"\xE9t\xE9", 0},
    };
    for (const auto& C : Cases)
        EXPECT_EQ(InvalidUtf8Offset(C.Bytes), C.Offset) << C.Bytes;
    // Runs of ASCII are passed a word at a time: the byte after one is found
    // wherever the run ends.
    for (size_t Run = 0; Run < 20; ++Run) {
        const std::string Ascii(Run, 'a');
        EXPECT_EQ(InvalidUtf8Offset(Ascii + "\xE9t\xE9"), Run) << Run;
        EXPECT_EQ(InvalidUtf8Offset(Ascii + "\xC3\xA9" + Ascii + "\x80"), 2 * Run + 2) << Run;
        EXPECT_EQ(InvalidUtf8Offset(Ascii + "\xC3\xA9" + Ascii), std::string::npos) << Run;
    }
}

TEST(Encoding, NamesAsPagesGiveThem)
{
    const struct {
        const char* Name;
        bool Known;
        const char* Expected;
    } Cases[] = {
        {"UTF-8", true, "UTF-8"},           {"utf8", true, "UTF-8"},
        {"utf-16", true, "UTF-16 LE"},      {"UTF-16BE", true, "UTF-16 BE"},
        {"windows-1252", true, "Windows-1252"}, {"ISO-8859-1", true, "Windows-1252"},
        {"us-ascii", true, "Windows-1252"}, {"cp1252", true, "Windows-1252"},
        {"koi8-r", true, "KOI8-R"},         {"Shift_JIS", true, "SHIFT_JIS"},
        {"iso-8859-5", true, "ISO-8859-5"}, {"x-no-such-thing", false, ""},
        {"", false, ""},
    };
    for (const auto& C : Cases) {
        TEncoding Encoding;
        EXPECT_EQ(EncodingOfName(C.Name, Encoding), C.Known) << C.Name;
        if (C.Known) {
            EXPECT_EQ(Encoding.DisplayName(), C.Expected) << C.Name;
        }
    }
    TEncoding Utf16;
    ASSERT_TRUE(EncodingOfName("utf-16le", Utf16));
    EXPECT_TRUE(Utf16.Bom);
}

// Every file that decodes comes back byte for byte.
TEST(Encoding, DecodedTextEncodesToTheSameBytes)
{
    TEncoding Koi8, Jis;
    ASSERT_TRUE(EncodingOfName("koi8-r", Koi8));
    ASSERT_TRUE(EncodingOfName("shift_jis", Jis));
    const struct {
        TEncoding Encoding;
        std::string Bytes;
        std::u16string Text;
    } Cases[] = {
        {Utf8Encoding(), "\xD0\x97\xD0\xB4 \xE2\x80\x99 \xC2\xA7 \xF0\x9F\x98\x80", u"Зд ’ § 😀"},
        {Utf8Encoding(true), "\xEF\xBB\xBF" "caf\xC3\xA9\r\n", u"café\r\n"},
        {{TEncodingKind::Utf16LE, true, {}}, "\xFF\xFE<\0\x17\x04\r\0\n\0"s, u"<З\r\n"},
        // A lone surrogate is no character, but it is the file's.
        {{TEncodingKind::Utf16LE, true, {}}, "\xFF\xFEx\0\0\xD8y\0"s, u"x\xD800y"},
        {{TEncodingKind::Utf16BE, true, {}}, "\xFE\xFF\x04\x17\0>"s, u"З>"},
        {Cp1252Encoding(), "caf\xE9 \x92\x81", u"café ’\u0081"},
        {Koi8, "\xFA\xC4\xD2\xC1\xD7", u"Здрав"},
        {Jis, "\x93\xFA\x96\x7B", u"日本"},
    };
    for (const auto& C : Cases) {
        std::u16string Text;
        size_t BadOffset = 99;
        ASSERT_TRUE(DecodeText(C.Bytes, C.Encoding, Text, BadOffset)) << C.Encoding.DisplayName();
        EXPECT_EQ(Text, C.Text) << C.Encoding.DisplayName();
        std::string Bytes;
        size_t BadIndex = 99;
        ASSERT_TRUE(EncodeText(Text, C.Encoding, Bytes, BadIndex)) << C.Encoding.DisplayName();
        EXPECT_EQ(Bytes, C.Bytes) << C.Encoding.DisplayName();
    }
}

TEST(Encoding, DecodeRefusesBytesThatAreNotText)
{
    TEncoding EucJp;
    ASSERT_TRUE(EncodingOfName("euc-jp", EucJp));
    const struct {
        TEncoding Encoding;
        std::string Bytes;
        size_t BadOffset;
    } Cases[] = {
        {Utf8Encoding(), "caf\xE9", 3},
        {Utf8Encoding(true), "\xEF\xBB\xBF" "ab\xFF", 5},
        {{TEncodingKind::Utf16LE, true, {}}, "\xFF\xFE<\0p"s, 4},
        {EucJp, "ab\xFF\xFF", 2},
    };
    for (const auto& C : Cases) {
        std::u16string Text;
        size_t BadOffset = 99;
        EXPECT_FALSE(DecodeText(C.Bytes, C.Encoding, Text, BadOffset)) << C.Encoding.DisplayName();
        EXPECT_EQ(BadOffset, C.BadOffset) << C.Encoding.DisplayName();
    }
}

TEST(Encoding, EncodeStopsAtTheFirstCharacterWithoutBytes)
{
    TEncoding Koi8;
    ASSERT_TRUE(EncodingOfName("koi8-r", Koi8));
    const struct {
        TEncoding Encoding;
        std::u16string Text;
        size_t BadIndex;
        std::string Before;
    } Cases[] = {
        {Cp1252Encoding(), u"ab Ж", 3, "ab "},
        {Koi8, u"Жж€", 2, "\xF6\xD6"},
        {Utf8Encoding(), u"a\xDC00", 1, "a"},
        {Utf8Encoding(true), u"ab\xD800", 2, "\xEF\xBB\xBF" "ab"},
    };
    for (const auto& C : Cases) {
        std::string Bytes;
        size_t BadIndex = 99;
        EXPECT_FALSE(EncodeText(C.Text, C.Encoding, Bytes, BadIndex)) << C.Encoding.DisplayName();
        EXPECT_EQ(BadIndex, C.BadIndex) << C.Encoding.DisplayName();
        EXPECT_EQ(Bytes, C.Before) << C.Encoding.DisplayName();
    }
}

TEST(Encoding, ReadFileTextRefusesWhatItCannotShow)
{
    const TEncoding Utf16LE{TEncodingKind::Utf16LE, true, {}};
    const struct {
        std::string Bytes;
        const TEncoding* Chosen;
        std::string Message;
    } Cases[] = {
        {"<html>\n<p>before\0after</p>\n"s, nullptr,
         "The file holds a zero byte at offset 16, which the editor cannot show."},
        {"\xFF\xFE<\0p\0\0\0>\0"s, nullptr, "The file holds a zero byte at offset 6, which the editor cannot show."},
        {"\xFE\xFF\0<\0\0"s, nullptr, "The file holds a zero byte at offset 4, which the editor cannot show."},
        // Zero bytes from two units side by side are no zero unit; one eight
        // bytes on is found.
        {"\xFF\xFE" "a\0b\0c\0A\0\0Bd\0\0\0"s, nullptr,
         "The file holds a zero byte at offset 14, which the editor cannot show."},
        {"<\0p\0\0\0"s, &Utf16LE, "The file holds a zero byte at offset 4, which the editor cannot show."},
        {"caf\xC3\xA9 <p>\0</p>"s, nullptr,
         "The file holds a zero byte at offset 9, which the editor cannot show."},
        {"caf", &Utf16LE, "The file is not valid UTF-16 LE text: byte 2 cannot be read in it."},
        {"\xFF\xFE<\0p"s, nullptr, "The file is not valid UTF-16 LE text: byte 4 cannot be read in it."},
        {"\xEF\xBB\xBF" "caf\xE9", nullptr, "The file is not valid UTF-8 with BOM text: byte 6 cannot be read in it."},
    };
    // Whether or not the decoding is left for later.
    for (const TTextDecoding Decoding : {TTextDecoding::Now, TTextDecoding::Later})
        for (const auto& C : Cases) {
            std::string Message = "(read)";
            try {
                ReadFileText(C.Bytes, C.Chosen, Decoding);
            } catch (const std::exception& E) {
                Message = E.what();
            }
            EXPECT_EQ(Message, C.Message);
        }
}

// A page whose decoding is left for later is only checked: it is read in
// the same encoding, with the same note, and decodes to the same text
// afterwards.
TEST(Encoding, ReadFileTextLeavesTheDecodingForLater)
{
    const TEncoding Koi8{TEncodingKind::Legacy, false, "KOI8-R"};
    const TEncoding ShiftJis{TEncodingKind::Legacy, false, "SHIFT_JIS"};
    const TEncoding Utf16LE{TEncodingKind::Utf16LE, true, {}};
    const struct {
        std::string Bytes;
        const TEncoding* Chosen;
    } Cases[] = {
        {"<p>caf\xE9 \x80\r\n</p>\n", nullptr},
        {"<p>caf\xC3\xA9 \xE2\x82\xAC\r</p>", nullptr},
        {"\xEF\xBB\xBF<p>caf\xC3\xA9</p>", nullptr},
        {"<meta charset=\"utf-8\">caf\xE9", nullptr},  // falls back, with its note
        {"<meta charset=\"utf-8\">caf\xC3\xA9", nullptr},
        {"\xFF\xFE<\0p\0>\0"s, nullptr},
        {"\xFE\xFF\0<\0p\0>\x20\xAC"s, nullptr},
        {"<\0p\0"s, &Utf16LE},  // chosen, without its byte order mark
        {"<\0p\0>\0\x17\x04"s, nullptr},   // detected without one
        {"\0<\0p\0>\x04\x17"s, nullptr},
        {"<meta charset=koi8-r>\xF0\xD2\xC9", nullptr},
        {"caf\xE9", &Koi8},
        {"\x82\xA0", &ShiftJis},  // two bytes make one character
        {"<meta charset=shift_jis>\x93\xFA\x96\x7B", nullptr},
        {"<meta charset=shift_jis>\x93", nullptr},  // falls back, with its note
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Bytes);
        const TFileText Now = ReadFileText(C.Bytes, C.Chosen);
        TFileText Later = ReadFileText(C.Bytes, C.Chosen, TTextDecoding::Later);
        EXPECT_TRUE(Now.Decoded);
        EXPECT_FALSE(Later.Decoded);
        EXPECT_TRUE(Later.Text.empty());
        EXPECT_EQ(Later.Encoding, Now.Encoding);
        EXPECT_EQ(Later.Note, Now.Note);
        DecodeLater(C.Bytes, Later);
        EXPECT_TRUE(Later.Decoded);
        EXPECT_EQ(Later.Text, Now.Text);
    }
}

TEST(Encoding, ReadFileTextDetectsUnlessTold)
{
    const std::string Bytes = "<meta charset=utf-8>caf\xE9";
    const TFileText Detected = ReadFileText(Bytes);
    EXPECT_EQ(Detected.Encoding, Cp1252Encoding());
    EXPECT_EQ(Detected.Text, u"<meta charset=utf-8>café");
    EXPECT_FALSE(Detected.Note.empty());

    const TEncoding Koi8{TEncodingKind::Legacy, false, "KOI8-R"};
    const TFileText Chosen = ReadFileText(Bytes, &Koi8);
    EXPECT_EQ(Chosen.Encoding, Koi8);
    EXPECT_EQ(Chosen.Text, u"<meta charset=utf-8>cafИ");
    EXPECT_TRUE(Chosen.Note.empty());
}

// The table of a legacy encoding of one byte per character reads every byte
// as iconv does, and takes or refuses a page where iconv does, at the same
// byte: one with no character first, else one whose character writes back
// as another byte. Encodings of several bytes per character have no table.
TEST(Encoding, ALegacyTableReadsAsIconvDoes)
{
    const std::set<std::string> Multibyte = {"SHIFT_JIS", "EUC-JP", "GB18030", "BIG5", "EUC-KR"};
    std::mt19937 Random(12);
    for (const TEncoding& Encoding : OfferedEncodings()) {
        if (Encoding.Kind != TEncodingKind::Legacy)
            continue;
        SCOPED_TRACE(Encoding.Name);
        TByteTable Table;
        ASSERT_EQ(TByteTable::Build(Encoding.Name, Table), !Multibyte.contains(Encoding.Name));
        if (Multibyte.contains(Encoding.Name))
            continue;
        for (int Byte = 0; Byte < 256; ++Byte) {
            std::u16string Text;
            size_t BadOffset = 0;
            if (DecodeText(std::string(1, static_cast<char>(Byte)), Encoding, Text, BadOffset)) {
                EXPECT_EQ(Table[static_cast<unsigned char>(Byte)], Text[0]) << Byte;
            }
        }
        for (int Page = 0; Page < 300; ++Page) {
            std::string Bytes;
            for (int I = std::uniform_int_distribution<int>(0, 30)(Random); I > 0; --I)
                Bytes += static_cast<char>(std::uniform_int_distribution<int>(0x60, 0xFF)(Random));
            const auto Read = [&](TTextDecoding Decoding) {
                try {
                    TFileText File = ReadFileText(Bytes, &Encoding, Decoding);
                    DecodeLater(Bytes, File);
                    return std::string(File.Text.begin(), File.Text.end());
                } catch (const std::exception& E) {
                    return std::string(E.what());
                }
            };
            EXPECT_EQ(Read(TTextDecoding::Later), Read(TTextDecoding::Now));
        }
    }
}

namespace {

// Reading Bytes in Name as one call to iconv each way: the text, or the
// offset of the first byte that does not read, else of the first that does
// not write back.
struct TWholeRead {
    bool Read = false;
    std::u16string Text;
    size_t BadOffset = 0;
};

std::string Converted(const std::string& From, const std::string& To, const std::string& In, bool& Done,
                      size_t& Stop)
{
    const iconv_t Handle = iconv_open(To.c_str(), From.c_str());
    std::string Out(4 * In.size() + 16, '\0');
    char* InPtr = const_cast<char*>(In.data());
    char* OutPtr = Out.data();
    size_t InLeft = In.size(), OutLeft = Out.size();
    Done = iconv(Handle, &InPtr, &InLeft, &OutPtr, &OutLeft) != static_cast<size_t>(-1) &&
           iconv(Handle, nullptr, nullptr, &OutPtr, &OutLeft) != static_cast<size_t>(-1);
    iconv_close(Handle);
    Stop = In.size() - InLeft;
    Out.resize(Out.size() - OutLeft);
    return Out;
}

TWholeRead ReadWhole(const std::string& Bytes, const std::string& Name)
{
    TWholeRead Whole;
    bool Decoded = false, Encoded = false;
    size_t Stop = 0;
    const std::string Units = Converted(Name, "UTF-16LE", Bytes, Decoded, Whole.BadOffset);
    if (!Decoded)
        return Whole;
    const std::string Back = Converted("UTF-16LE", Name, Units, Encoded, Stop);
    Whole.BadOffset = static_cast<size_t>(
        std::mismatch(Bytes.begin(), Bytes.end(), Back.begin(), Back.end()).first - Bytes.begin());
    Whole.Read = Encoded && Back == Bytes;
    for (size_t I = 0; Whole.Read && I < Units.size(); I += 2)
        Whole.Text += static_cast<char16_t>(static_cast<unsigned char>(Units[I]) |
                                            static_cast<unsigned char>(Units[I + 1]) << 8);
    return Whole;
}

// The sequences of a byte beyond ASCII and one more in the legacy encoding
// Name: those that read and write back, those that do not read, and those
// that read but write back as other bytes.
struct TSequences {
    std::vector<std::string> Reading, Unreadable, NotWrittenBack;
};

TSequences SequencesOf(const std::string& Name)
{
    TSequences Sequences;
    for (int Lead = 0x80; Lead < 0x100; ++Lead)
        for (int Trail = 0x20; Trail < 0x100; ++Trail) {
            const std::string Pair{static_cast<char>(Lead), static_cast<char>(Trail)};
            bool Decoded = false;
            size_t Stop = 0;
            Converted(Name, "UTF-16LE", Pair, Decoded, Stop);
            (ReadWhole(Pair, Name).Read ? Sequences.Reading
             : Decoded                  ? Sequences.NotWrittenBack
                                        : Sequences.Unreadable)
                .push_back(Pair);
        }
    return Sequences;
}

std::vector<TEncoding> LegacyEncodings()
{
    std::vector<TEncoding> Legacy;
    for (const TEncoding& Encoding : OfferedEncodings())
        if (Encoding.Kind == TEncodingKind::Legacy)
            Legacy.push_back(Encoding);
    return Legacy;
}

} // namespace

// Pages long enough to be read and written back in several pieces read as
// reading them whole reads them: the same text, or the same first byte that
// does not read or does not write back, wherever it lies; a check that keeps
// no text gives the same answer.
TEST(Encoding, ALegacyPageReadsAsReadingItWholeDoes)
{
    std::mt19937 Random(7);
    for (const TEncoding& Encoding : LegacyEncodings()) {
        SCOPED_TRACE(Encoding.Name);
        const TSequences Sequences = SequencesOf(Encoding.Name);
        const auto Pick = [&](const std::vector<std::string>& From) {
            return From[std::uniform_int_distribution<size_t>(0, From.size() - 1)(Random)];
        };
        for (int Page = 0; Page < 12; ++Page) {
            std::string Bytes;
            const size_t Size = std::uniform_int_distribution<size_t>(0, 200000)(Random);
            while (Bytes.size() < Size)
                Bytes += std::uniform_int_distribution<int>(0, 3)(Random) == 0 ? "<p>x\r\n" : Pick(Sequences.Reading);
            const std::vector<std::string>& Faults =
                Page % 3 == 2 && !Sequences.NotWrittenBack.empty() ? Sequences.NotWrittenBack : Sequences.Unreadable;
            if (Page % 3 != 0 && !Faults.empty())
                Bytes.insert(std::uniform_int_distribution<size_t>(0, Bytes.size() / 2)(Random) * 2, Pick(Faults));
            if (Page % 4 == 1 && Bytes.size() >= 2)
                Bytes += Bytes[Bytes.size() - 2];  // a character cut short, or a byte of its own
            const TWholeRead Whole = ReadWhole(Bytes, Encoding.Name);
            std::u16string Text;
            size_t BadOffset = 0;
            ASSERT_EQ(DecodeText(Bytes, Encoding, Text, BadOffset), Whole.Read) << Page;
            if (Whole.Read) {
                EXPECT_EQ(Text, Whole.Text) << Page;
            } else {
                EXPECT_EQ(BadOffset, Whole.BadOffset) << Page;
                try {
                    ReadFileText(Bytes, &Encoding, TTextDecoding::Later);
                    ADD_FAILURE() << "read " << Page;
                } catch (const std::exception& E) {
                    EXPECT_NE(std::string(E.what()).find("byte " + std::to_string(Whole.BadOffset) + " "),
                              std::string::npos)
                        << E.what();
                }
            }
        }
    }
}

// No byte of a character beyond ASCII is a CR or an LF in any legacy
// encoding offered: a page's lines are found in its bytes as in its text.
TEST(Encoding, ALegacyPageGivesTheLinesOfItsText)
{
    for (const TEncoding& Encoding : LegacyEncodings()) {
        SCOPED_TRACE(Encoding.Name);
        std::string Bytes;
        int Line = 0;
        for (const std::string& Character : SequencesOf(Encoding.Name).Reading)
            Bytes += Character + (++Line % 40 == 0 ? "\n" : Line % 40 == 20 ? "\r\n" : "");
        TFileText File = ReadFileText(Bytes, &Encoding, TTextDecoding::Later);
        const TLineBreaks FromBytes = LineBreaksOf(Bytes, File);
        const TLineTally Tally = TallyLines(Bytes, File);
        DecodeLater(Bytes, File);
        EXPECT_EQ(FromBytes, LineBreaksOf(File.Text));
        EXPECT_FALSE(FromBytes.Others.empty());
        EXPECT_EQ(Tally.Lines, TallyLines(File.Text).Lines);
        EXPECT_EQ(Tally.Common, TallyLines(File.Text).Common);
    }
}
