// The encodings a page is read and written in: how a file's bytes are told
// apart on open, and the one lossless way from bytes to text and back for each.
//
// Every decode here is exact: encoding the decoded text gives the same bytes
// again, so a file comes back byte for byte. Where that cannot hold (bytes
// that are not valid in the encoding, a legacy encoding that does not map
// back one to one), the decode refuses and says at which byte.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/LineBreaks.h"

enum class TEncodingKind { Cp1252, Utf8, Utf16LE, Utf16BE, Legacy };

struct TEncoding {
    TEncodingKind Kind = TEncodingKind::Utf8;
    // Written before the text on save, skipped on open. A UTF-16 file
    // without one is kept so: it is recognised only by its ASCII.
    bool Bom = false;
    // The iconv name of a legacy encoding, upper case ("ISO-8859-5").
    std::string Name;

    bool operator==(const TEncoding&) const = default;
    // "UTF-8", "UTF-8 with BOM", "UTF-16 LE", "Windows-1252", "ISO-8859-5".
    std::string DisplayName() const;
    // Whether every character has bytes in this encoding.
    bool IsUnicode() const { return Kind == TEncodingKind::Utf8 || IsUtf16(); }
    bool IsUtf16() const { return Kind == TEncodingKind::Utf16LE || Kind == TEncodingKind::Utf16BE; }
};

TEncoding Cp1252Encoding();
TEncoding Utf8Encoding(bool Bom = false);

// The encoding for a name as pages and the command line give it, in any
// case: "utf-8", "utf-16le", "windows-1252", "latin1", "koi8-r"... Names
// that browsers read as code page 1252 (ISO-8859-1, US-ASCII) are code page
// 1252 here too. "utf-16" is little-endian. A name that neither this unit
// nor iconv knows gives false.
bool EncodingOfName(std::string_view Name, TEncoding& Encoding);

struct TDetectedEncoding {
    TEncoding Encoding;
    // Empty, or why the file is not read as it says it is (for the user).
    std::string Note;
    // The detection found that the bytes read in Encoding.
    bool Checked = false;
};

// Detection on open, in the order browsers use: a byte order mark; a charset
// declared near the top (<meta charset>, <meta http-equiv="Content-Type">,
// CSS @charset); bytes that are valid UTF-8 with a character beyond ASCII;
// otherwise code page 1252. Before the declaration, where browsers would
// stop at the zero bytes: UTF-16 without a byte order mark, when more than
// half the first kilobyte's units are ASCII characters with a zero byte on
// the same side. A declaration the bytes cannot be read in falls
// back to code page 1252 with a note that says so.
TDetectedEncoding DetectEncoding(std::string_view Bytes);

// The charset declared in the first kilobyte, lower case, or empty.
std::string DeclaredCharset(std::string_view Bytes);

// Where a page declares its charset: the name's bytes.
struct TCharsetDeclaration {
    size_t Offset = 0;
    size_t Size = 0;
    bool operator==(const TCharsetDeclaration&) const = default;
};
// Every declaration in the first kilobyte that detection would read, in
// order; detection follows the first. Bytes may be text with each character
// beyond ASCII given as one byte above 127: offsets are then characters.
std::vector<TCharsetDeclaration> CharsetDeclarations(std::string_view Bytes);
// Whether a page declaring Declared, saved in Encoding, says what it is.
bool DeclarationAgrees(std::string_view Declared, const TEncoding& Encoding);
// The name a page declares for Encoding: "utf-8", "windows-1251".
std::string CharsetLabel(const TEncoding& Encoding);

// The character whose valid UTF-8 bytes start at Bytes[At], moving At past
// them: the one reading of UTF-8 sequences. Bytes that are not valid UTF-8
// give a wrong character, but are never read beyond.
inline char32_t ReadUtf8Character(std::string_view Bytes, size_t& At)
{
    const auto Lead = static_cast<unsigned char>(Bytes[At]);
    if (Lead < 0x80) {
        ++At;
        return Lead;
    }
    const size_t Length = std::min<size_t>(Lead < 0xE0 ? 2 : Lead < 0xF0 ? 3 : 4, Bytes.size() - At);
    char32_t Code = Lead & (0x7F >> Length);
    for (size_t K = 1; K < Length; ++K)
        Code = (Code << 6) | (static_cast<unsigned char>(Bytes[At + K]) & 0x3F);
    At += Length;
    return Code;
}

// Code's UTF-16 units after Text: two, a surrogate pair, beyond U+FFFF.
inline void AppendUtf16(std::u16string& Text, char32_t Code)
{
    if (Code < 0x10000) {
        Text += static_cast<char16_t>(Code);
    } else {
        Text += static_cast<char16_t>(0xD800 + ((Code - 0x10000) >> 10));
        Text += static_cast<char16_t>(0xDC00 + ((Code - 0x10000) & 0x3FF));
    }
}

// Code's UTF-8 bytes after Bytes. A lone surrogate gets its own three bytes.
inline void AppendUtf8(std::string& Bytes, char32_t Code)
{
    if (Code < 0x80) {
        Bytes += static_cast<char>(Code);
    } else if (Code < 0x800) {
        Bytes += static_cast<char>(0xC0 | (Code >> 6));
        Bytes += static_cast<char>(0x80 | (Code & 0x3F));
    } else if (Code < 0x10000) {
        Bytes += static_cast<char>(0xE0 | (Code >> 12));
        Bytes += static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
        Bytes += static_cast<char>(0x80 | (Code & 0x3F));
    } else {
        Bytes += static_cast<char>(0xF0 | (Code >> 18));
        Bytes += static_cast<char>(0x80 | ((Code >> 12) & 0x3F));
        Bytes += static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
        Bytes += static_cast<char>(0x80 | (Code & 0x3F));
    }
}

// The offset of the first byte that is not part of valid UTF-8 (overlong
// forms, surrogates and code points past U+10FFFF are not), or npos.
size_t InvalidUtf8Offset(std::string_view Bytes);

// Bytes to text: the byte order mark skipped when Encoding has one and the
// bytes start with it. False, with BadOffset at the first byte that cannot
// be read back exactly, when the bytes are not text in Encoding.
bool DecodeText(std::string_view Bytes, const TEncoding& Encoding, std::u16string& Text, size_t& BadOffset);
// DecodeText's answer without keeping its text: the bytes are only checked.
bool DecodesIn(std::string_view Bytes, const TEncoding& Encoding, size_t& BadOffset);
// Text to bytes, the byte order mark first when Encoding has one. False,
// with BadIndex at the first character (UTF-16 unit) that has no bytes in
// Encoding, Bytes holding the encoding of the text before it.
bool EncodeText(std::u16string_view Text, const TEncoding& Encoding, std::string& Bytes, size_t& BadIndex);

// A legacy encoding of one byte per character whose bytes below 128 are
// ASCII, read through a table as code page 1252 is: its bytes can be checked,
// and their characters named, without decoding them first. Built from iconv
// byte by byte.
class TByteTable {
public:
    // False when Name is no such encoding, or one iconv does not know.
    static bool Build(const std::string& Name, TByteTable& Table);

    char16_t operator[](unsigned char Byte) const { return FUnits[Byte]; }
    // The offset DecodeText gives when Bytes do not read back exactly: the
    // first byte with no character, else the first whose character writes
    // back otherwise; npos when they read.
    size_t BadOffset(std::string_view Bytes) const;

private:
    enum : uint8_t { Reads, NoCharacter, NotBack };
    std::array<char16_t, 256> FUnits{};
    std::array<uint8_t, 256> FState{};
};

// The offset of the first byte beyond ASCII, or the size of Bytes. Most of a
// page is ASCII: it is passed 32 bytes at a time.
size_t AsciiPrefix(std::string_view Bytes);

// The bytes of the text itself: those behind the byte order mark, when
// Encoding has one and the bytes start with it.
std::string_view TextBytes(std::string_view Bytes, const TEncoding& Encoding);

// The encodings offered to choose from: the Unicode ones, code page 1252,
// and the legacy ones of the web that iconv has here.
std::vector<TEncoding> OfferedEncodings();

// A file's bytes as the editor reads them.
struct TFileText {
    TEncoding Encoding;
    std::u16string Text;
    std::string Note;  // as TDetectedEncoding's
    // False when the decoding was left for later: Text is empty, and
    // DecodeLater gives it from the bytes without fail.
    bool Decoded = true;
};

// When ReadFileText decodes: at once, or later, the bytes only checked now,
// so that a large page's decoding can be done away from the window.
enum class TTextDecoding { Now, Later };

// Reads Bytes in Chosen, or in the encoding detected when Chosen is null.
// Raises Exception, saying why, when the bytes are not text in the chosen
// encoding or hold a zero character: the editor can show neither, and what
// it does not show a save would lose.
TFileText ReadFileText(std::string_view Bytes, const TEncoding* Chosen = nullptr,
                       TTextDecoding Decoding = TTextDecoding::Now);

// Gives File, which ReadFileText read from Bytes leaving its decoding for
// later, its text. The bytes were checked then, and are not again.
void DecodeLater(std::string_view Bytes, TFileText& File);

// The lines of a file that ReadFileText read from Bytes, found in its text
// or, when the decoding was left for later, in its bytes.
TLineTally TallyLines(std::string_view Bytes, const TFileText& File);
TLineBreaks LineBreaksOf(std::string_view Bytes, const TFileText& File);
