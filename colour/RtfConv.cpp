#include "colour/RtfConv.h"

#include <algorithm>
#include <map>
#include <cstring>
#include <span>

#include "colour/Filters.h"
#include "base/Classes.h"
#include "base/Codepage.h"
#include "base/Encoding.h"
#include "base/RtfEscape.h"
#include "base/Utf16Bytes.h"
#include "colour/Styles.h"

namespace {

std::string RtfTemplate(const TDocumentStyles& Document)
{
    return "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deftab" + std::to_string(DocumentTabTwips) +
           "{\\fonttbl{\\f0\\MS Sans Serif}}" + RtfColourTable(Document) +
           "\\deflang1033\\pard\\plain\\f0\\fs" + std::to_string(Document.HalfPoints) + " %s}";
}

} // namespace

const char* HtmlRtfTemplate()
{
    static const std::string Template = RtfTemplate(HtmlDocumentStyles);
    return Template.c_str();
}

const char* ExprRtfTemplate()
{
    static const std::string Template = RtfTemplate(ExprDocumentStyles);
    return Template.c_str();
}

const char* PageRtfTemplate()
{
    static const std::string Template = RtfTemplate(PageDocumentStyles);
    return Template.c_str();
}

TClipboardFormat RtfClipboardFormat = 0;

std::string FillTemplate(const char* Template, const std::string& Body)
{
    const char* Slot = std::strstr(Template, "%s");
    std::string Document;
    Document.reserve(std::strlen(Template) + Body.size());
    Document.append(Template, Slot);
    Document += Body;
    Document.append(Slot + 2);
    return Document;
}

std::string FillTemplate(const char* Template, std::string&& Body)
{
    const char* Slot = std::strstr(Template, "%s");
    Body.insert(0, Template, static_cast<size_t>(Slot - Template));
    Body.append(Slot + 2);
    return std::move(Body);
}

namespace {

// A file's text ends at its first zero byte. Only a file longer than the
// tokenizers take is searched for one first.
std::string_view TextOf(std::string_view File)
{
    if (File.size() <= TSyntaxConversion::MaxTextSize)
        return File;
    const void* Zero = std::memchr(File.data(), 0, TSyntaxConversion::MaxTextSize + 1);
    if (!Zero)
        throw EParserError("File too large: 2 GiB or more");
    return File.substr(0, static_cast<size_t>(static_cast<const char*>(Zero) - File.data()));
}

// The byte that stands in the filter's input for a named character:
// undefined in code page 1252, a token character to the tokenizers like
// every byte from 128 up, and copied raw to the body like them.
constexpr unsigned char StandIn = 0x81;

bool IsHighSurrogate(char16_t C)
{
    return C >= 0xD800 && C <= 0xDBFF;
}

bool IsLowSurrogate(char16_t C)
{
    return C >= 0xDC00 && C <= 0xDFFF;
}

// The UTF-16 units of the character at Text[I]: two for a surrogate pair.
template <class TText>
size_t UnitsAt(const TText& Text, size_t I)
{
    return IsHighSurrogate(Text[I]) && I + 1 < Text.size() && IsLowSurrogate(Text[I + 1]) ? 2 : 1;
}

// Piece after Result, each stand-in replaced by what Name appends for it;
// the runs between stand-ins are copied whole.
template <class TName>
void PutBackStandIns(std::string& Result, std::string_view Piece, TName&& Name)
{
    for (;;) {
        const void* Found = std::memchr(Piece.data(), StandIn, Piece.size());
        const size_t Run = Found ? static_cast<size_t>(static_cast<const char*>(Found) - Piece.data()) : Piece.size();
        Result.append(Piece.data(), Run);
        if (!Found)
            return;
        Name();
        Piece.remove_prefix(Run + 1);
    }
}

} // namespace

template <class TText>
TStandIns<TText>::TStandIns(TText Text, TNamedCharacters Named) : FText(Text), FNamed(Named)
{
    ReserveToFill(FBytes, Text.size());
    for (size_t I = 0; I < Text.size(); I += UnitsAt(Text, I)) {
        unsigned char Byte;
        if (IsNamed(I, Byte)) {
            Byte = StandIn;
            ++FCount;
        }
        FBytes += static_cast<char>(Byte);
    }
}

template <class TText>
bool TStandIns<TText>::IsNamed(size_t I, unsigned char& Byte) const
{
    const char16_t C = FText[I];
    if (FNamed == TNamedCharacters::BeyondAscii) {
        Byte = static_cast<unsigned char>(C);
        return C >= 0x80;
    }
    return !UnicodeToCp1252(C, Byte) || Byte == StandIn || UnitsAt(FText, I) == 2;
}

// The k-th stand-in byte of the document is the k-th named character: the
// filter writes every source byte from 128 up once, raw, in source order.
template <class TText>
std::string TStandIns<TText>::PutBack(std::string_view Piece)
{
    std::string Result;
    Result.reserve(Piece.size() + 8 * static_cast<size_t>(std::count(Piece.begin(), Piece.end(), static_cast<char>(StandIn))));
    PutBackStandIns(Result, Piece, [&] {
        unsigned char Byte;
        while (!IsNamed(FNext, Byte))
            FNext += UnitsAt(FText, FNext);
        const size_t Units = UnitsAt(FText, FNext);
        for (size_t K = 0; K < Units; ++K) {
            const char16_t Unit = FText[FNext + K];
            if (FNamed == TNamedCharacters::BeyondCp1252 && Unit == StandIn)
                AppendRtfHex(Result, StandIn);
            else
                AppendRtfUnicode(Result, Unit);
        }
        FNext += Units;
    });
    return Result;
}

namespace {

// The characters of bytes in a legacy encoding of one byte per character.
class TTableText {
public:
    using value_type = char16_t;
    TTableText(std::string_view Bytes, const TByteTable& Table) : FBytes(Bytes), FTable(&Table) {}
    size_t size() const { return FBytes.size(); }
    char16_t operator[](size_t I) const { return (*FTable)[static_cast<unsigned char>(FBytes[I])]; }

private:
    std::string_view FBytes;
    const TByteTable* FTable;
};

} // namespace

template class TStandIns<std::u16string_view>;
template class TStandIns<TTableText>;

std::string HtmlRtfDocument(std::u16string_view Text)
{
    TStandIns StandIns(Text, TNamedCharacters::BeyondCp1252);
    std::string Document = FillTemplate(HtmlRtfTemplate(), THtmlSyntaxFilter(StandIns.Bytes(), TLineLimit::llNone).GetRtf());
    return StandIns.Count() ? StandIns.PutBack(Document) : Document;
}

std::string PageRtfDocument(std::u16string_view Text)
{
    TStandIns StandIns(Text, TNamedCharacters::BeyondCp1252);
    std::string Document = FillTemplate(PageRtfTemplate(), TPageSyntaxFilter(StandIns.Bytes(), TLineLimit::llNone).GetRtf());
    return StandIns.Count() ? StandIns.PutBack(Document) : Document;
}

// A load starts at stream position 0. An empty file stays at 0 after its
// conversion, so its later calls are told apart by the load still running:
// only a running load of an empty file (FData holds just the added zero)
// can be met again at position 0.
bool TSyntaxConversion::StartsLoad(TStream& Stream) const
{
    return Stream.Position() == 0 && (!FHandingOut || Stream.Size() > 0 || FData.size() > 1);
}

int TSyntaxConversion::ConvertReadStream(TStream& Stream, char* Buffer, int Count)
{
    if (StartsLoad(Stream)) {
        FReadPos = 1;
        FHandingOut = false;
        const int64_t Size = Stream.Size();
        FData.assign(static_cast<size_t>(Size) + 1, 0);
        int64_t Got = 0;
        for (int64_t N; Got < Size && (N = Stream.Read(FData.data() + Got, Size - Got)) > 0;)
            Got += N;
        // A document takes up to some two and a half bytes per source byte:
        // room for it at once spares the copies of a growing string.
        FDocument.clear();
        ReserveToFill(FDocument, static_cast<size_t>(Got) * 5 / 2 + 4096);
        WriteDocument({FData.data(), static_cast<size_t>(Got)}, [this](std::string_view Piece) { FDocument += Piece; });
        FHandingOut = true;
    }
    return ReadChunk(Buffer, Count);
}

int TSyntaxConversion::ReadChunk(char* Buffer, int Count)
{
    const int64_t Remaining = static_cast<int64_t>(FDocument.size()) - FReadPos + 1;
    const int N = static_cast<int>(std::clamp<int64_t>(Remaining, 0, std::max(Count, 0)));
    std::memcpy(Buffer, FDocument.data() + FReadPos - 1, static_cast<size_t>(N));
    FReadPos += N;
    if (N == 0)
        FHandingOut = false;
    return N;
}

namespace {

// The tokenizers fail on a line that does not fit their buffer, and only on
// such a line: on a text whose every line is shorter than ParserBufferSize
// bytes, its line feed counted, they cannot fail. (A little stricter: a last
// line without a line feed counts as if it had one.)
bool LinesFitTheBuffer(std::string_view Text)
{
    constexpr size_t Window = ParserBufferSize - 1;
    const char* P = Text.data();
    const char* const End = P + Text.size();
    // Each window of that many bytes from a line's start must hold a line
    // feed; the lines up to its last one fit.
    while (static_cast<size_t>(End - P) >= Window) {
        const void* Feed = memrchr(P, '\n', Window);
        if (!Feed)
            return false;
        P = static_cast<const char*>(Feed) + 1;
    }
    return true;
}

void StreamInTemplate(const char* Template, TFilter&& Filter, const TRtfSink& Sink)
{
    const char* Slot = std::strstr(Template, "%s");
    Sink(std::string_view(Template, static_cast<size_t>(Slot - Template)));
    Filter.StreamRtf(Sink);
    Sink(Slot + 2);
}

} // namespace

void TSyntaxConversion::WriteDocument(std::string_view File, const TRtfSink& Sink) const
{
    // The tokenizers stop at a zero byte themselves, so the filter may read
    // the whole file: no pass to look for one first.
    File = TextOf(File);
    if (FLineLimit == TLineLimit::llNone || LinesFitTheBuffer(File))
        StreamDocument(File, Sink);
    else
        Sink(RenderDocument(std::string(File.substr(0, File.find('\0')))));
}

std::string THtmlTagToRtf::RenderDocument(std::string Text) const
{
    return FillTemplate(HtmlRtfTemplate(), THtmlSyntaxFilter(std::move(Text), FLineLimit).GetRtf());
}

std::string TCSSToRtf::RenderDocument(std::string Text) const
{
    return FillTemplate(HtmlRtfTemplate(), TCSSSyntaxFilter(std::move(Text), FLineLimit).GetRtf());
}

std::string TPageToRtf::RenderDocument(std::string Text) const
{
    return FillTemplate(PageRtfTemplate(), TPageSyntaxFilter(std::move(Text), FLineLimit).GetRtf());
}

std::string TExprToRtf::RenderDocument(std::string Text) const
{
    return FillTemplate(ExprRtfTemplate(), TExprSyntaxFilter(std::move(Text), FLineLimit).GetRtf());
}

namespace {

// The document of a text read as Unicode: its characters from U+0080 go
// through the filter as stand-ins and are named in each piece written.
template <class TText>
void WriteNamedDocument(const TSyntaxConversion& Conversion, TText Text, const TRtfSink& Sink)
{
    TStandIns StandIns(Text, TNamedCharacters::BeyondAscii);
    Conversion.WriteDocument(StandIns.Bytes(), [&](std::string_view Piece) { Sink(StandIns.PutBack(Piece)); });
}

} // namespace

void TSyntaxConversion::WriteTextDocument(std::u16string_view Text, const TRtfSink& Sink) const
{
    WriteNamedDocument(*this, Text, Sink);
}

void TSyntaxConversion::WriteLegacyDocument(std::string_view Bytes, const TByteTable& Table, const TRtfSink& Sink) const
{
    WriteNamedDocument(*this, TTableText(Bytes, Table), Sink);
}

namespace {

// The stand-ins of a text read as Unicode, made from its bytes with no decoded
// copy: every character from U+0080 is one stand-in byte, as TStandIns makes
// them for the decoded text, and its code is kept aside to name it (a lone
// surrogate of UTF-16 as itself). Stand-ins are never longer than the bytes
// they stand for, so they can be written over the bytes themselves: a large
// file then needs no second copy.
class TUnicodeStandIns {
public:
    std::string_view Bytes() const { return FBytes; }

    // As TStandIns::PutBack; Piece itself when it holds no stand-in.
    std::string_view PutBack(std::string_view Piece)
    {
        if (!std::memchr(Piece.data(), StandIn, Piece.size()))
            return Piece;
        FPiece.clear();
        PutBackStandIns(FPiece, Piece, [&] {
            const char32_t Code = FCodes[FNext++];
            if (Code < 0x10000) {
                AppendRtfUnicode(FPiece, static_cast<char16_t>(Code));
            } else {
                AppendRtfUnicode(FPiece, static_cast<char16_t>(0xD800 + ((Code - 0x10000) >> 10)));
                AppendRtfUnicode(FPiece, static_cast<char16_t>(0xDC00 + ((Code - 0x10000) & 0x3FF)));
            }
        });
        return FPiece;
    }

protected:
    // Where the stand-ins of a text of Size bytes go: To, or a string of
    // their own when To is null.
    char* Room(char* To, size_t Size)
    {
        if (To)
            return To;
        ReserveToFill(FOwn, Size);
        FOwn.resize(Size);
        return FOwn.data();
    }
    void Made(char* To, size_t Size) { FBytes = {To, Size}; }

    std::u32string FCodes;  // of the characters stood in for, in order

private:
    std::string FOwn;
    std::string_view FBytes;
    size_t FNext = 0;  // the code of the next stand-in
    std::string FPiece;
};

// Valid UTF-8 bytes (others give wrong characters, but are never read
// beyond).
class TUtf8StandIns : public TUnicodeStandIns {
public:
    // Written to To, which may be Utf8's own first byte, or to a string of
    // their own.
    TUtf8StandIns(std::string_view Utf8, char* To = nullptr)
    {
        To = Room(To, Utf8.size());
        size_t Out = 0;
        for (size_t I = 0; I < Utf8.size();) {
            const size_t Ascii = AsciiPrefix(Utf8.substr(I));
            if (To + Out != Utf8.data() + I)
                std::memmove(To + Out, Utf8.data() + I, Ascii);
            Out += Ascii;
            I += Ascii;
            if (I == Utf8.size())
                break;
            FCodes += ReadUtf8Character(Utf8, I);
            To[Out++] = static_cast<char>(StandIn);
        }
        Made(To, Out);
    }
};

// UTF-16 bytes without the byte order mark; a last odd byte is no unit. A
// surrogate pair is one character, a lone surrogate one of its own.
class TUtf16StandIns : public TUnicodeStandIns {
public:
    TUtf16StandIns(std::string_view Utf16, bool BigEndian, char* To = nullptr)
    {
        const TUtf16Bytes Units(Utf16, BigEndian);
        To = Room(To, Units.size());
        // Unit I's bytes are read before byte I at most is written.
        size_t Out = 0;
        for (size_t I = 0; I < Units.size(); ++I) {
            const char16_t Unit = Units[I];
            if (Unit < 0x80) {
                To[Out++] = static_cast<char>(Unit);
                continue;
            }
            char32_t Code = Unit;
            if (IsHighSurrogate(Unit) && I + 1 < Units.size() && IsLowSurrogate(Units[I + 1]))
                Code = 0x10000 + ((Code - 0xD800) << 10) + (Units[++I] - 0xDC00);
            FCodes += Code;
            To[Out++] = static_cast<char>(StandIn);
        }
        Made(To, Out);
    }
};

template <class TMadeStandIns>
void WriteStandInDocument(const TSyntaxConversion& Conversion, TMadeStandIns&& StandIns, const TRtfSink& Sink)
{
    Conversion.WriteDocument(StandIns.Bytes(), [&](std::string_view Piece) { Sink(StandIns.PutBack(Piece)); });
}

} // namespace

void TSyntaxConversion::WriteUtf8Document(std::string_view Utf8, const TRtfSink& Sink) const
{
    WriteStandInDocument(*this, TUtf8StandIns(Utf8), Sink);
}

void TSyntaxConversion::WriteUtf8DocumentInPlace(std::span<char> Utf8, const TRtfSink& Sink) const
{
    WriteStandInDocument(*this, TUtf8StandIns({Utf8.data(), Utf8.size()}, Utf8.data()), Sink);
}

void TSyntaxConversion::WriteUtf16Document(std::string_view Utf16, bool BigEndian, const TRtfSink& Sink) const
{
    WriteStandInDocument(*this, TUtf16StandIns(Utf16, BigEndian), Sink);
}

void TSyntaxConversion::WriteUtf16DocumentInPlace(std::span<char> Utf16, bool BigEndian, const TRtfSink& Sink) const
{
    WriteStandInDocument(*this, TUtf16StandIns({Utf16.data(), Utf16.size()}, BigEndian, Utf16.data()), Sink);
}

void THtmlTagToRtf::StreamDocument(std::string_view Text, const TRtfSink& Sink) const
{
    StreamInTemplate(HtmlRtfTemplate(), THtmlSyntaxFilter(TBorrowedText{Text}, FLineLimit), Sink);
}

void TCSSToRtf::StreamDocument(std::string_view Text, const TRtfSink& Sink) const
{
    StreamInTemplate(HtmlRtfTemplate(), TCSSSyntaxFilter(TBorrowedText{Text}, FLineLimit), Sink);
}

void TExprToRtf::StreamDocument(std::string_view Text, const TRtfSink& Sink) const
{
    StreamInTemplate(ExprRtfTemplate(), TExprSyntaxFilter(TBorrowedText{Text}, FLineLimit), Sink);
}

void TPageToRtf::StreamDocument(std::string_view Text, const TRtfSink& Sink) const
{
    StreamInTemplate(PageRtfTemplate(), TPageSyntaxFilter(TBorrowedText{Text}, FLineLimit), Sink);
}

namespace {

std::map<std::string, TColouringClass>& Colourings()
{
    static std::map<std::string, TColouringClass> Registered;
    return Registered;
}

} // namespace

void RegisterColouringFormat(const std::string& Extension, TColouringClass Class)
{
    RegisterConversionFormat(Extension, [Class] { return std::unique_ptr<TConversion>(Class()); });
    Colourings()[ConversionExtension("." + Extension)] = std::move(Class);
}

TColouringClass FindColouringFormat(const std::string& Extension)
{
    const auto Found = Colourings().find(ConversionExtension("." + Extension));
    return Found == Colourings().end() || !FindConversionFormat(Extension) ? nullptr : Found->second;
}

void RegisterConversionFormats()
{
    const auto Html = [] { return std::make_unique<THtmlTagToRtf>(); };
    RegisterColouringFormat("tpl", Html);
    RegisterColouringFormat("htm", Html);
    RegisterColouringFormat("html", Html);
    RegisterColouringFormat("css", [] { return std::make_unique<TCSSToRtf>(); });
    RegisterColouringFormat("ff1", [] { return std::make_unique<TExprToRtf>(); });
    RegisterColouringFormat("page", [] { return std::make_unique<TPageToRtf>(); });
    RtfClipboardFormat = RegisterClipboardFormat("Rich Text Format");
}
