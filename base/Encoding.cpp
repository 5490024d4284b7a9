#include "base/Encoding.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>

#include "base/Classes.h"
#include "base/Codepage.h"
#include "base/Utf16Bytes.h"

namespace {

constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view Utf16LEBom = "\xFF\xFE";
constexpr std::string_view Utf16BEBom = "\xFE\xFF";

// Browsers look for a declaration in the first kilobyte only.
constexpr size_t PrescanSize = 1024;

std::string LowerAscii(std::string_view S)
{
    std::string Result(S);
    for (char& C : Result)
        if (C >= 'A' && C <= 'Z')
            C = static_cast<char>(C - 'A' + 'a');
    return Result;
}

std::string UpperAscii(std::string_view S)
{
    std::string Result(S);
    for (char& C : Result)
        if (C >= 'a' && C <= 'z')
            C = static_cast<char>(C - 'a' + 'A');
    return Result;
}

bool IsNameChar(char C)
{
    return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9') || C == '-' || C == '_' ||
           C == '.' || C == ':';
}

bool IsSpace(char C)
{
    return C == ' ' || C == '\t' || C == '\r' || C == '\n' || C == '\f';
}

// The labels that name code page 1252, UTF-8 and UTF-16, as browsers read
// them: ISO-8859-1 and US-ASCII are code page 1252 on the web.
struct TLabel {
    std::string_view Name;
    TEncodingKind Kind;
};

constexpr TLabel Labels[] = {
    {"utf-8", TEncodingKind::Utf8},          {"utf8", TEncodingKind::Utf8},
    {"unicode-1-1-utf-8", TEncodingKind::Utf8},
    {"utf-16", TEncodingKind::Utf16LE},      {"utf-16le", TEncodingKind::Utf16LE},
    {"utf16", TEncodingKind::Utf16LE},       {"unicode", TEncodingKind::Utf16LE},
    {"utf-16be", TEncodingKind::Utf16BE},
    {"windows-1252", TEncodingKind::Cp1252}, {"cp1252", TEncodingKind::Cp1252},
    {"x-cp1252", TEncodingKind::Cp1252},     {"iso-8859-1", TEncodingKind::Cp1252},
    {"iso8859-1", TEncodingKind::Cp1252},    {"iso_8859-1", TEncodingKind::Cp1252},
    {"latin1", TEncodingKind::Cp1252},       {"l1", TEncodingKind::Cp1252},
    {"us-ascii", TEncodingKind::Cp1252},     {"ascii", TEncodingKind::Cp1252},
    {"cp819", TEncodingKind::Cp1252},        {"ibm819", TEncodingKind::Cp1252},
};

// An iconv conversion descriptor, closed when it goes.
class TIconv {
public:
    TIconv(const std::string& To, const std::string& From) : FHandle(iconv_open(To.c_str(), From.c_str())) {}
    ~TIconv()
    {
        if (Valid())
            iconv_close(FHandle);
    }
    TIconv(const TIconv&) = delete;
    TIconv& operator=(const TIconv&) = delete;

    bool Valid() const { return FHandle != reinterpret_cast<iconv_t>(-1); }
    // Back to the initial state, as after opening.
    void Reset() { iconv(FHandle, nullptr, nullptr, nullptr, nullptr); }

    // Converts In, handing the output to Take a piece at a time. False on
    // the first input that does not convert, with Stop at its offset in In
    // and errno saying why.
    template <class TTake>
    bool Feed(std::string_view In, TTake&& Take, size_t& Stop)
    {
        char* InPtr = const_cast<char*>(In.data());
        size_t InLeft = In.size();
        while (InLeft > 0) {
            const size_t Result = Call(&InPtr, &InLeft, Take);
            if (Result == static_cast<size_t>(-1) && errno != E2BIG) {
                Stop = In.size() - InLeft;
                return false;
            }
        }
        return true;
    }

    // Ends the output: a stateful encoding shifts back to its first state.
    template <class TTake>
    bool Finish(TTake&& Take)
    {
        return Call(nullptr, nullptr, Take) != static_cast<size_t>(-1);
    }

    // Converts all of In into Out. False on the first input that does not
    // convert, with Stop at its offset in In.
    bool Convert(std::string_view In, std::string& Out, size_t& Stop)
    {
        Out.clear();
        const auto Append = [&Out](std::string_view Piece) { Out.append(Piece); };
        if (!Feed(In, Append, Stop))
            return false;
        Stop = In.size();
        return Finish(Append);
    }

private:
    // One call to iconv, its output handed to Take; errno as iconv left it.
    template <class TTake>
    size_t Call(char** InPtr, size_t* InLeft, TTake& Take)
    {
        char Buffer[1 << 16];
        char* OutPtr = Buffer;
        size_t OutLeft = sizeof Buffer;
        const size_t Result = iconv(FHandle, InPtr, InLeft, &OutPtr, &OutLeft);
        const int Error = errno;
        Take(std::string_view(Buffer, sizeof Buffer - OutLeft));
        errno = Error;
        return Result;
    }

    iconv_t FHandle;
};

bool IconvKnows(const std::string& Name)
{
    return TIconv(Name, "UTF-16LE").Valid() && TIconv("UTF-16LE", Name).Valid();
}

std::string Utf16LEBytes(std::u16string_view Text)
{
    std::string Bytes;
    Bytes.reserve(Text.size() * 2);
    for (const char16_t C : Text) {
        Bytes += static_cast<char>(C & 0xFF);
        Bytes += static_cast<char>(C >> 8);
    }
    return Bytes;
}

// ---------------------------------------------------------------------------
// The decoders: each reads the text after the byte order mark.

bool DecodeUtf8(std::string_view Bytes, std::u16string& Text, size_t& BadOffset)
{
    BadOffset = InvalidUtf8Offset(Bytes);
    if (BadOffset != std::string_view::npos)
        return false;
    Text.clear();
    Text.reserve(Bytes.size());
    for (size_t I = 0; I < Bytes.size();)
        AppendUtf16(Text, ReadUtf8Character(Bytes, I));
    return true;
}

// UTF-16 bytes hold whole units: false, with BadOffset at the byte left
// over, when they do not.
bool WholeUtf16Units(std::string_view Bytes, size_t& BadOffset)
{
    if (Bytes.size() % 2 == 0)
        return true;
    BadOffset = Bytes.size() - 1;
    return false;
}

// Any sequence of 16-bit units comes back as it was, a lone surrogate too;
// only an odd last byte has no unit.
bool DecodeUtf16(std::string_view Bytes, bool BigEndian, std::u16string& Text, size_t& BadOffset)
{
    if (!WholeUtf16Units(Bytes, BadOffset))
        return false;
    const TUtf16Bytes Units(Bytes, BigEndian);
    Text.resize(Units.size());
    for (size_t I = 0; I < Text.size(); ++I)
        Text[I] = Units[I];
    return true;
}

// The offset of the first unit of UTF-16 bytes that is zero; npos when none.
// Eight bytes at a time: a word holds a zero unit when one of its units
// borrows on taking 1 and had its top bit clear. A unit only borrows from
// a zero unit before it, so a word without a zero unit is never taken.
size_t ZeroUnitOffset(std::string_view Bytes)
{
    constexpr uint64_t Ones = 0x0001000100010001, Tops = 0x8000800080008000;
    size_t At = 0;
    for (; At + 8 <= Bytes.size(); At += 8) {
        uint64_t Word;
        std::memcpy(&Word, Bytes.data() + At, sizeof Word);
        if ((Word - Ones) & ~Word & Tops)
            break;
    }
    for (; At + 1 < Bytes.size(); At += 2)
        if (Bytes[At] == 0 && Bytes[At + 1] == 0)
            return At;
    return std::string_view::npos;
}

// Legacy bytes written back from the text read from them, a piece at a time,
// each piece compared with the bytes at once: the first byte that does not
// come back.
class TWriteBack {
public:
    TWriteBack(std::string_view Bytes, TIconv& ToBytes) : FBytes(Bytes), FToBytes(ToBytes) {}

    // Units: the next of the text's UTF-16 LE units.
    void Write(std::string_view Units)
    {
        size_t Ignored = 0;
        if (FMismatch == std::string_view::npos && !FToBytes.Feed(Units, Comparing(), Ignored))
            FMismatch = FAt;
    }

    // The offset of the first byte that did not come back; npos when they
    // all did, and nothing more.
    size_t Finish()
    {
        if (FMismatch == std::string_view::npos && (!FToBytes.Finish(Comparing()) || FAt != FBytes.size()))
            FMismatch = std::min(FAt, FBytes.size());
        return FMismatch;
    }

private:
    // Back: the bytes written back next.
    void Compare(std::string_view Back)
    {
        if (FMismatch != std::string_view::npos)
            return;
        const std::string_view Own = FBytes.substr(std::min(FAt, FBytes.size()), Back.size());
        const auto Differ = std::mismatch(Own.begin(), Own.end(), Back.begin(), Back.end());
        if (Differ.first != Own.end() || Own.size() < Back.size())
            FMismatch = FAt + static_cast<size_t>(Differ.first - Own.begin());
        FAt += Back.size();
    }

    std::function<void(std::string_view)> Comparing()
    {
        return [this](std::string_view Back) { Compare(Back); };
    }

    std::string_view FBytes;
    TIconv& FToBytes;
    size_t FAt = 0;
    size_t FMismatch = std::string_view::npos;
};

void AppendUtf16LE(std::string_view Bytes, std::u16string& Text)
{
    const TUtf16Bytes Units(Bytes, false);
    for (size_t I = 0; I < Units.size(); ++I)
        Text += Units[I];
}

// Through iconv, accepted only when the text encodes back to the same bytes:
// some legacy encodings read two byte sequences as one character. The text
// is written back as it is read, so that neither it nor the bytes written
// back need be held whole; Text, when given, gets the text. Bytes found to
// read once need not be written back again.
enum class TWriteBackCheck { No, Yes };
bool DecodeLegacy(std::string_view Bytes, const std::string& Name, std::u16string* Text, size_t& BadOffset,
                  TWriteBackCheck Check = TWriteBackCheck::Yes)
{
    TIconv ToText("UTF-16LE", Name), ToBytes(Name, "UTF-16LE");
    if (!ToText.Valid() || !ToBytes.Valid()) {
        BadOffset = 0;
        return false;
    }
    if (Text) {
        Text->clear();
        Text->reserve(Bytes.size());  // no character takes more units than bytes
    }
    TWriteBack Back(Bytes, ToBytes);
    const auto Read = [&](std::string_view Units) {
        if (Text)
            AppendUtf16LE(Units, *Text);
        if (Check == TWriteBackCheck::Yes)
            Back.Write(Units);
    };
    if (!ToText.Feed(Bytes, Read, BadOffset))
        return false;
    if (!ToText.Finish(Read)) {
        BadOffset = Bytes.size();
        return false;
    }
    BadOffset = Check == TWriteBackCheck::Yes ? Back.Finish() : std::string_view::npos;
    return BadOffset == std::string_view::npos;
}

// ---------------------------------------------------------------------------
// The encoders: each appends to Bytes.

bool EncodeUtf8(std::u16string_view Text, std::string& Bytes, size_t& BadIndex)
{
    Bytes.reserve(Bytes.size() + Text.size());
    for (size_t I = 0; I < Text.size(); ++I) {
        char32_t Code = Text[I];
        if (Code >= 0xD800 && Code <= 0xDFFF) {
            const bool Paired = Code < 0xDC00 && I + 1 < Text.size() && Text[I + 1] >= 0xDC00 && Text[I + 1] <= 0xDFFF;
            if (!Paired) {
                BadIndex = I;
                return false;
            }
            Code = 0x10000 + ((Code - 0xD800) << 10) + (Text[++I] - 0xDC00);
        }
        AppendUtf8(Bytes, Code);
    }
    return true;
}

void EncodeUtf16(std::u16string_view Text, bool BigEndian, std::string& Bytes)
{
    Bytes.reserve(Bytes.size() + 2 * Text.size());
    for (const char16_t C : Text) {
        const char High = static_cast<char>(C >> 8), Low = static_cast<char>(C & 0xFF);
        Bytes += BigEndian ? High : Low;
        Bytes += BigEndian ? Low : High;
    }
}

bool EncodeLegacy(std::u16string_view Text, const std::string& Name, std::string& Bytes, size_t& BadIndex)
{
    TIconv ToBytes(Name, "UTF-16LE");
    std::string Out;
    size_t Stop = 0;
    if (!ToBytes.Valid()) {
        BadIndex = 0;
        return false;
    }
    const bool Done = ToBytes.Convert(Utf16LEBytes(Text), Out, Stop);
    if (!Done) {
        BadIndex = Stop / 2;
        // What was written for the characters before it.
        size_t Ignored = 0;
        Out.clear();
        TIconv(Name, "UTF-16LE").Convert(Utf16LEBytes(Text.substr(0, BadIndex)), Out, Ignored);
    }
    Bytes += Out;
    return Done;
}

std::string_view BomOf(const TEncoding& Encoding)
{
    if (!Encoding.Bom)
        return {};
    switch (Encoding.Kind) {
    case TEncodingKind::Utf8:
        return Utf8Bom;
    case TEncodingKind::Utf16LE:
        return Utf16LEBom;
    case TEncodingKind::Utf16BE:
        return Utf16BEBom;
    default:
        return {};
    }
}

// Where the charset named after "charset" in a <meta> tag's text stands:
// <meta charset="x"> and <meta http-equiv="Content-Type" content="...; charset=x">.
// False when the tag names none.
bool CharsetInMeta(std::string_view Tag, size_t& Start, size_t& Size)
{
    const std::string Lower = LowerAscii(Tag);
    for (size_t At = Lower.find("charset"); At != std::string::npos; At = Lower.find("charset", At + 1)) {
        size_t P = At + 7;
        while (P < Lower.size() && IsSpace(Lower[P]))
            ++P;
        if (P == Lower.size() || Lower[P] != '=')
            continue;
        ++P;
        while (P < Lower.size() && (IsSpace(Lower[P]) || Lower[P] == '"' || Lower[P] == '\''))
            ++P;
        Start = P;
        while (P < Lower.size() && IsNameChar(Lower[P]))
            ++P;
        if (P > Start) {
            Size = P - Start;
            return true;
        }
    }
    return false;
}

bool StartsWithNoCase(std::string_view S, std::string_view Prefix)
{
    return S.size() >= Prefix.size() && LowerAscii(S.substr(0, Prefix.size())) == Prefix;
}


// Where the first zero character of text in Encoding starts; npos when it
// has none. Outside UTF-16 a zero character is a zero byte, in every
// encoding offered.
size_t ZeroCharacterOffset(std::string_view Bytes, const TEncoding& Encoding)
{
    if (!Encoding.IsUtf16())
        return Bytes.find('\0');
    const std::string_view Text = TextBytes(Bytes, Encoding);
    const size_t Zero = ZeroUnitOffset(Text);
    return Zero == std::string_view::npos ? Zero : Bytes.size() - Text.size() + Zero;
}


// UTF-16 without a byte order mark, where the bytes leave no doubt: more than
// half the units at the top of the file are ASCII characters, a zero byte
// beside each, on the same side. A page in any other encoding offered holds
// no zero byte (it would be refused), so no page that reads otherwise is
// taken for UTF-16.
bool LooksLikeUtf16(std::string_view Bytes, TEncodingKind& Kind)
{
    if (Bytes.size() % 2 != 0 || Bytes.empty())
        return false;
    const std::string_view Head = Bytes.substr(0, PrescanSize);
    if (Head.find('\0') == std::string_view::npos)
        return false;
    size_t Little = 0, Big = 0;
    const auto Ascii = [](char C) { return C != 0 && static_cast<unsigned char>(C) < 0x80; };
    for (size_t I = 0; I + 1 < Head.size(); I += 2) {
        Little += Ascii(Head[I]) && Head[I + 1] == 0;
        Big += Head[I] == 0 && Ascii(Head[I + 1]);
    }
    const size_t Units = Head.size() / 2;
    if (Little * 2 > Units)
        Kind = TEncodingKind::Utf16LE;
    else if (Big * 2 > Units)
        Kind = TEncodingKind::Utf16BE;
    else
        return false;
    return true;
}

TDetectedEncoding FromDeclaration(std::string_view Bytes, const std::string& Declared)
{
    TEncoding Declaration;
    if (!EncodingOfName(Declared, Declaration))
        return {Cp1252Encoding(), "The declared encoding \"" + Declared +
                                      "\" is not supported: the file is read as code page 1252."};
    // A page whose declaration can be read byte by byte is not UTF-16,
    // whatever it says; browsers read it as UTF-8.
    if (Declaration.IsUtf16())
        Declaration = Utf8Encoding();
    size_t BadOffset = 0;
    if (DecodesIn(Bytes, Declaration, BadOffset))
        return {Declaration, {}, true};
    return {Cp1252Encoding(),
            "The file declares " + Declaration.DisplayName() + " but is not valid " + Declaration.DisplayName() +
                " (byte " + std::to_string(BadOffset) + "): it is read as code page 1252.",
            true};
}

} // namespace

std::string TEncoding::DisplayName() const
{
    switch (Kind) {
    case TEncodingKind::Cp1252:
        return "Windows-1252";
    case TEncodingKind::Utf8:
        return Bom ? "UTF-8 with BOM" : "UTF-8";
    case TEncodingKind::Utf16LE:
        return "UTF-16 LE";
    case TEncodingKind::Utf16BE:
        return "UTF-16 BE";
    case TEncodingKind::Legacy:
        return Name;
    }
    return Name;
}

TEncoding Cp1252Encoding()
{
    return {TEncodingKind::Cp1252, false, {}};
}

TEncoding Utf8Encoding(bool Bom)
{
    return {TEncodingKind::Utf8, Bom, {}};
}

bool EncodingOfName(std::string_view Name, TEncoding& Encoding)
{
    const std::string Lower = LowerAscii(Name);
    if (Lower.empty())
        return false;
    for (const TLabel& Label : Labels) {
        if (Label.Name == Lower) {
            Encoding = {Label.Kind, false, {}};
            Encoding.Bom = Encoding.IsUtf16();
            return true;
        }
    }
    const std::string Upper = UpperAscii(Name);
    if (!IconvKnows(Upper))
        return false;
    Encoding = {TEncodingKind::Legacy, false, Upper};
    return true;
}

size_t InvalidUtf8Offset(std::string_view Bytes)
{
    const auto* P = reinterpret_cast<const unsigned char*>(Bytes.data());
    const size_t Size = Bytes.size();
    for (size_t I = 0; I < Size;) {
        const unsigned char B = P[I];
        if (B < 0x80) {
            I += AsciiPrefix(Bytes.substr(I));
            continue;
        }
        size_t Length;
        unsigned char Low = 0x80, High = 0xBF;  // the range of the second byte
        if (B >= 0xC2 && B <= 0xDF) {
            Length = 2;
        } else if (B >= 0xE0 && B <= 0xEF) {
            Length = 3;
            if (B == 0xE0)
                Low = 0xA0;  // no overlong forms
            else if (B == 0xED)
                High = 0x9F;  // no surrogates
        } else if (B >= 0xF0 && B <= 0xF4) {
            Length = 4;
            if (B == 0xF0)
                Low = 0x90;
            else if (B == 0xF4)
                High = 0x8F;  // nothing past U+10FFFF
        } else {
            return I;
        }
        if (I + Length > Size || P[I + 1] < Low || P[I + 1] > High)
            return I;
        for (size_t K = 2; K < Length; ++K)
            if ((P[I + K] & 0xC0) != 0x80)
                return I;
        I += Length;
    }
    return std::string_view::npos;
}

std::vector<TCharsetDeclaration> CharsetDeclarations(std::string_view Bytes)
{
    std::vector<TCharsetDeclaration> Found;
    const std::string_view Head = Bytes.substr(0, PrescanSize);
    constexpr std::string_view CssRule = "@charset \"";
    if (Head.substr(0, CssRule.size()) == CssRule) {
        const size_t End = Head.find('"', CssRule.size());
        if (End != std::string_view::npos)
            Found.push_back({CssRule.size(), End - CssRule.size()});
    }
    for (size_t I = Head.find('<'); I != std::string_view::npos; I = Head.find('<', I + 1)) {
        const std::string_view Rest = Head.substr(I);
        if (Rest.substr(0, 4) == "<!--") {
            const size_t End = Head.find("-->", I + 4);
            if (End == std::string_view::npos)
                break;
            I = End + 2;
            continue;
        }
        if (!StartsWithNoCase(Rest, "<meta") || Rest.size() < 6 || !(IsSpace(Rest[5]) || Rest[5] == '/'))
            continue;
        size_t Start = 0, Size = 0;
        if (CharsetInMeta(Rest.substr(0, Rest.find('>')), Start, Size))
            Found.push_back({I + Start, Size});
    }
    return Found;
}

std::string DeclaredCharset(std::string_view Bytes)
{
    const std::vector<TCharsetDeclaration> Found = CharsetDeclarations(Bytes);
    return Found.empty() ? std::string() : LowerAscii(Bytes.substr(Found[0].Offset, Found[0].Size));
}

bool DeclarationAgrees(std::string_view Declared, const TEncoding& Encoding)
{
    TEncoding Named;
    return EncodingOfName(Declared, Named) && Named.Kind == Encoding.Kind &&
           (Named.Kind != TEncodingKind::Legacy || Named.Name == Encoding.Name);
}

std::string CharsetLabel(const TEncoding& Encoding)
{
    switch (Encoding.Kind) {
    case TEncodingKind::Cp1252:
        return "windows-1252";
    case TEncodingKind::Utf8:
        return "utf-8";
    case TEncodingKind::Utf16LE:
        return "utf-16le";
    case TEncodingKind::Utf16BE:
        return "utf-16be";
    case TEncodingKind::Legacy:
        break;
    }
    return LowerAscii(Encoding.Name);
}

TDetectedEncoding DetectEncoding(std::string_view Bytes)
{
    if (Bytes.starts_with(Utf8Bom))
        return {Utf8Encoding(true), {}};
    if (Bytes.starts_with(Utf16LEBom))
        return {{TEncodingKind::Utf16LE, true, {}}, {}};
    if (Bytes.starts_with(Utf16BEBom))
        return {{TEncodingKind::Utf16BE, true, {}}, {}};
    if (TEncodingKind Kind; LooksLikeUtf16(Bytes, Kind))
        return {{Kind, false, {}}, {}};
    if (const std::string Declared = DeclaredCharset(Bytes); !Declared.empty())
        return FromDeclaration(Bytes, Declared);
    const size_t Ascii = AsciiPrefix(Bytes);
    if (Ascii < Bytes.size() && InvalidUtf8Offset(Bytes.substr(Ascii)) == std::string_view::npos)
        return {Utf8Encoding(), {}, true};
    return {Cp1252Encoding(), {}, true};
}

size_t AsciiPrefix(std::string_view Bytes)
{
    size_t I = 0;
    for (uint64_t Words[4]; I + sizeof Words <= Bytes.size(); I += sizeof Words) {
        std::memcpy(Words, Bytes.data() + I, sizeof Words);
        if ((Words[0] | Words[1] | Words[2] | Words[3]) & 0x8080808080808080u)
            break;
    }
    for (uint64_t Word; I + 8 <= Bytes.size(); I += 8) {
        std::memcpy(&Word, Bytes.data() + I, 8);
        if (Word & 0x8080808080808080u)
            break;
    }
    while (I < Bytes.size() && static_cast<unsigned char>(Bytes[I]) < 0x80)
        ++I;
    return I;
}

bool TByteTable::Build(const std::string& Name, TByteTable& Table)
{
    TIconv ToText("UTF-16LE", Name), ToBytes(Name, "UTF-16LE");
    if (!ToText.Valid() || !ToBytes.Valid())
        return false;
    for (int Byte = 0; Byte < 256; ++Byte) {
        const std::string In(1, static_cast<char>(Byte));
        std::string Units, Back;
        size_t Stop = 0;
        ToText.Reset();
        if (!ToText.Convert(In, Units, Stop)) {
            // A byte that only begins a character: several bytes make one.
            if (errno == EINVAL)
                return false;
            Table.FState[Byte] = NoCharacter;
        } else if (Units.size() == 2) {
            Table.FUnits[Byte] = static_cast<char16_t>(static_cast<unsigned char>(Units[0]) |
                                                       static_cast<unsigned char>(Units[1]) << 8);
            ToBytes.Reset();
            Table.FState[Byte] = ToBytes.Convert(Units, Back, Stop) && Back == In ? Reads : NotBack;
        } else {
            return false;
        }
        // The scans pass over ASCII: it must read as itself.
        if (Byte < 0x80 && (Table.FState[Byte] != Reads || Table.FUnits[Byte] != Byte))
            return false;
    }
    return true;
}

size_t TByteTable::BadOffset(std::string_view Bytes) const
{
    size_t NotWrittenBack = std::string_view::npos;
    for (size_t I = AsciiPrefix(Bytes); I < Bytes.size(); I += 1 + AsciiPrefix(Bytes.substr(I + 1))) {
        const uint8_t State = FState[static_cast<unsigned char>(Bytes[I])];
        if (State == NoCharacter)
            return I;
        if (State == NotBack && NotWrittenBack == std::string_view::npos)
            NotWrittenBack = I;
    }
    return NotWrittenBack;
}

std::string_view TextBytes(std::string_view Bytes, const TEncoding& Encoding)
{
    const std::string_view Bom = BomOf(Encoding);
    return !Bom.empty() && Bytes.starts_with(Bom) ? Bytes.substr(Bom.size()) : Bytes;
}

bool DecodesIn(std::string_view Bytes, const TEncoding& Encoding, size_t& BadOffset)
{
    if (Encoding.Kind == TEncodingKind::Cp1252)
        return true;
    const std::string_view Text = TextBytes(Bytes, Encoding);
    if (Encoding.Kind == TEncodingKind::Utf8) {
        BadOffset = InvalidUtf8Offset(Text);
    } else if (TByteTable Table; Encoding.Kind == TEncodingKind::Legacy && TByteTable::Build(Encoding.Name, Table)) {
        BadOffset = Table.BadOffset(Text);
    } else if (Encoding.Kind == TEncodingKind::Legacy) {
        DecodeLegacy(Text, Encoding.Name, nullptr, BadOffset);
    } else if (WholeUtf16Units(Text, BadOffset)) {
        BadOffset = std::string_view::npos;
    }
    if (BadOffset == std::string_view::npos)
        return true;
    BadOffset += Bytes.size() - Text.size();
    return false;
}

bool DecodeText(std::string_view Bytes, const TEncoding& Encoding, std::u16string& Text, size_t& BadOffset)
{
    const std::string_view Body = TextBytes(Bytes, Encoding);
    bool Done = true;
    switch (Encoding.Kind) {
    case TEncodingKind::Cp1252:
        Text = DecodeCp1252(Body);
        break;
    case TEncodingKind::Utf8:
        Done = DecodeUtf8(Body, Text, BadOffset);
        break;
    case TEncodingKind::Utf16LE:
    case TEncodingKind::Utf16BE:
        Done = DecodeUtf16(Body, Encoding.Kind == TEncodingKind::Utf16BE, Text, BadOffset);
        break;
    case TEncodingKind::Legacy:
        Done = DecodeLegacy(Body, Encoding.Name, &Text, BadOffset);
        break;
    }
    if (!Done)
        BadOffset += Bytes.size() - Body.size();
    return Done;
}

void DecodeLater(std::string_view Bytes, TFileText& File)
{
    if (File.Decoded)
        return;
    size_t Ignored = 0;
    if (File.Encoding.Kind == TEncodingKind::Legacy)
        DecodeLegacy(TextBytes(Bytes, File.Encoding), File.Encoding.Name, &File.Text, Ignored, TWriteBackCheck::No);
    else
        DecodeText(Bytes, File.Encoding, File.Text, Ignored);
    File.Decoded = true;
}

bool EncodeText(std::u16string_view Text, const TEncoding& Encoding, std::string& Bytes, size_t& BadIndex)
{
    Bytes.assign(BomOf(Encoding));
    switch (Encoding.Kind) {
    case TEncodingKind::Cp1252: {
        std::string Encoded;
        const bool Done = EncodeCp1252(Text, Encoded, BadIndex);
        Bytes += Encoded;
        return Done;
    }
    case TEncodingKind::Utf8:
        return EncodeUtf8(Text, Bytes, BadIndex);
    case TEncodingKind::Utf16LE:
    case TEncodingKind::Utf16BE:
        EncodeUtf16(Text, Encoding.Kind == TEncodingKind::Utf16BE, Bytes);
        return true;
    case TEncodingKind::Legacy:
        return EncodeLegacy(Text, Encoding.Name, Bytes, BadIndex);
    }
    return false;
}

std::vector<TEncoding> OfferedEncodings()
{
    std::vector<TEncoding> Offered = {
        Utf8Encoding(), Utf8Encoding(true), {TEncodingKind::Utf16LE, true, {}}, {TEncodingKind::Utf16BE, true, {}},
        Cp1252Encoding(),
    };
    for (const char* Name : {"ISO-8859-2", "ISO-8859-5", "ISO-8859-7", "ISO-8859-15", "WINDOWS-1250", "WINDOWS-1251",
                             "KOI8-R", "KOI8-U", "SHIFT_JIS", "EUC-JP", "GB18030", "BIG5", "EUC-KR"}) {
        if (IconvKnows(Name))
            Offered.push_back({TEncodingKind::Legacy, false, Name});
    }
    return Offered;
}

TFileText ReadFileText(std::string_view Bytes, const TEncoding* Chosen, TTextDecoding Decoding)
{
    TFileText File;
    bool Checked = false;
    if (Chosen) {
        File.Encoding = *Chosen;
    } else {
        TDetectedEncoding Detected = DetectEncoding(Bytes);
        File.Encoding = std::move(Detected.Encoding);
        File.Note = std::move(Detected.Note);
        Checked = Detected.Checked;
    }
    size_t BadOffset = 0;
    File.Decoded = Decoding == TTextDecoding::Now;
    if (File.Decoded ? !DecodeText(Bytes, File.Encoding, File.Text, BadOffset)
                     : !Checked && !DecodesIn(Bytes, File.Encoding, BadOffset))
        throw Exception("The file is not valid " + File.Encoding.DisplayName() + " text: byte " +
                        std::to_string(BadOffset) + " cannot be read in it.");
    if (const size_t Zero = ZeroCharacterOffset(Bytes, File.Encoding); Zero != std::string_view::npos)
        throw Exception("The file holds a zero byte at offset " + std::to_string(Zero) +
                        ", which the editor cannot show.");
    return File;
}

namespace {

// A file's text for the line break scans: decoded, or as its bytes hold it.
template <class TScan>
auto ScanLines(std::string_view Bytes, const TFileText& File, TScan&& Scan)
{
    if (File.Decoded)
        return Scan(std::u16string_view(File.Text));
    if (File.Encoding.IsUtf16())
        return Scan(TUtf16Bytes(TextBytes(Bytes, File.Encoding), File.Encoding.Kind == TEncodingKind::Utf16BE));
    return Scan(Bytes);
}

} // namespace

TLineTally TallyLines(std::string_view Bytes, const TFileText& File)
{
    return ScanLines(Bytes, File, [](const auto& Text) { return TallyLines(Text); });
}

TLineBreaks LineBreaksOf(std::string_view Bytes, const TFileText& File)
{
    return ScanLines(Bytes, File, [](const auto& Text) { return LineBreaksOf(Text); });
}
