// The conversion formats that colour HTML, CSS and formula files as they load,
// and the RTF document templates their bodies go into.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <string>
#include <vector>

#include "colour/Filters.h"
#include "base/ClipboardFormats.h"
#include "base/Conversion.h"
#include "base/Encoding.h"

// The documents' default tab width (\deftab), in twips: half an inch. The
// editor sets its tab stops from it too.
constexpr int DocumentTabTwips = 720;

// The documents the filters' bodies go into, each with one "%s" for the body;
// their colour tables and text sizes come from the style table.
const char* HtmlRtfTemplate();  // HTML and CSS
const char* ExprRtfTemplate();
const char* PageRtfTemplate();  // the page colouring: HTML with its style sheets and scripts

// The template with Body in place of its one "%s".
std::string FillTemplate(const char* Template, const std::string& Body);
// The same, built in Body's own storage.
std::string FillTemplate(const char* Template, std::string&& Body);

// Which characters of a text the RTF names as "\uN?" (each UTF-16 unit, so
// a character beyond U+FFFF as its two surrogate halves).
enum class TNamedCharacters {
    BeyondCp1252,  // those code page 1252 cannot hold
    BeyondAscii,   // every one from U+0080: a text read as Unicode
};

// How text that is not code page 1252 goes through the filters, which read
// bytes: each named character is one stand-in byte in the filter's input, so
// it is tokenized, coloured and laid out as a code page 1252 letter would be
// and is never split between two fragments; PutBack then names it in the
// document.
// TText is the text's UTF-16 units: decoded, or read from the bytes of a
// legacy file where they lie.
template <class TText>
class TStandIns {
public:
    TStandIns(TText Text, TNamedCharacters Named);
    // The filter's input.
    const std::string& Bytes() const { return FBytes; }
    size_t Count() const { return FCount; }
    // Piece with each stand-in replaced by the name of its character. The
    // pieces of a document go through in order.
    std::string PutBack(std::string_view Piece);

private:
    bool IsNamed(size_t I, unsigned char& Byte) const;

    TText FText;
    TNamedCharacters FNamed;
    std::string FBytes;
    size_t FCount = 0;
    size_t FNext = 0;  // where the character of the next stand-in is looked for
};

// The coloured rendering of pasted text: the HTML filter's body in
// HtmlRtfTemplate(), lines of any length. A character that code page 1252
// cannot hold is written as "\uN?" in its place, so that nothing pasted is
// lost on the way.
std::string HtmlRtfDocument(std::u16string_view Text);
// The same in the page colouring: TPageSyntaxFilter's body in
// PageRtfTemplate().
std::string PageRtfDocument(std::u16string_view Text);

// Reads the whole file on the first call of a load, colours it as
// WriteDocument does, and hands the finished document out piece by piece
// until a call returns 0.
class TSyntaxConversion : public TConversion {
public:
    int ConvertReadStream(TStream& Stream, char* Buffer, int Count) override;
    int ReadChunk(char* Buffer, int Count);

    // The document that a load of a file of these bytes hands out, written
    // to Sink in pieces instead of held whole: how markwright-rtf colours a
    // file of any size. As in a load, the text ends at its first zero byte;
    // a text that fails to colour fails before anything is written.
    // A text longer than MaxTextSize fails, as "File too large: 2 GiB or
    // more".
    void WriteDocument(std::string_view File, const TRtfSink& Sink) const;
    // The same for a text read as Unicode: every character from U+0080 is
    // named as "\uN?".
    void WriteTextDocument(std::u16string_view Text, const TRtfSink& Sink) const;
    // The same document for the text whose valid UTF-8 bytes (no byte order
    // mark) are Utf8, written without decoding them first.
    void WriteUtf8Document(std::string_view Utf8, const TRtfSink& Sink) const;
    // The same, the text's bytes overwritten on the way (so also for
    // UTF-16): for a file read into memory of its own, so that it needs no
    // second copy.
    void WriteUtf8DocumentInPlace(std::span<char> Utf8, const TRtfSink& Sink) const;
    // The same for the text whose UTF-16 bytes (no byte order mark) are
    // Utf16, written without decoding them first.
    void WriteUtf16Document(std::string_view Utf16, bool BigEndian, const TRtfSink& Sink) const;
    void WriteUtf16DocumentInPlace(std::span<char> Utf16, bool BigEndian, const TRtfSink& Sink) const;
    // The same for the text whose bytes are in the legacy encoding of one
    // byte per character that Table reads, written without decoding them.
    void WriteLegacyDocument(std::string_view Bytes, const TByteTable& Table, const TRtfSink& Sink) const;

    // The tokenizers count offsets in 32 bits: the longest text they take.
    static constexpr size_t MaxTextSize = INT32_MAX;

    // The buffer's limit on a line by default; the editor lifts it.
    void SetLineLimit(TLineLimit Limit) { FLineLimit = Limit; }

protected:
    // Streams the document for Text, which cannot fail to colour.
    virtual void StreamDocument(std::string_view Text, const TRtfSink& Sink) const = 0;
    // Text is the conversion's to keep: the filter takes it over uncopied.
    virtual std::string RenderDocument(std::string Text) const = 0;

    TLineLimit FLineLimit = TLineLimit::llBuffer;
    std::vector<char> FData;
    std::string FDocument;
    int64_t FReadPos = 1;

private:
    bool StartsLoad(TStream& Stream) const;
    bool FHandingOut = false;
};

class THtmlTagToRtf : public TSyntaxConversion {
protected:
    std::string RenderDocument(std::string Text) const override;
    void StreamDocument(std::string_view Text, const TRtfSink& Sink) const override;
};

class TCSSToRtf : public TSyntaxConversion {
protected:
    std::string RenderDocument(std::string Text) const override;
    void StreamDocument(std::string_view Text, const TRtfSink& Sink) const override;
};

class TExprToRtf : public TSyntaxConversion {
protected:
    std::string RenderDocument(std::string Text) const override;
    void StreamDocument(std::string_view Text, const TRtfSink& Sink) const override;
};

// The page colouring: HTML as browsers read it, with the style sheets and
// scripts in it.
class TPageToRtf : public TSyntaxConversion {
protected:
    std::string RenderDocument(std::string Text) const override;
    void StreamDocument(std::string_view Text, const TRtfSink& Sink) const override;
};

using TColouringClass = std::function<std::unique_ptr<TSyntaxConversion>()>;

// Registers Class as the extension's conversion format, and as its
// colouring: what FindColouringFormat hands back.
void RegisterColouringFormat(const std::string& Extension, TColouringClass Class);
// The colouring registered for the extension (as FindConversionFormat takes
// it), or null when its format colours nothing.
TColouringClass FindColouringFormat(const std::string& Extension);

// The clipboard format "Rich Text Format", set by RegisterConversionFormats.
extern TClipboardFormat RtfClipboardFormat;

// The start-up of the colouring: registers "tpl", "htm", "html", "css",
// "ff1" and "page" (the page colouring, which no file extension asks for:
// chosen by name), in that order, then the clipboard format "Rich Text
// Format".
void RegisterConversionFormats();
