// Tokenizers: pull tokenizers that split HTML, CSS and formula source into
// tokens of numbered kinds, reading through a buffer that ends at a line
// boundary, and the small text helpers that go with them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/Classes.h"

// Token kinds. Codes 33 to 255 are the code of a single character; white space
// (1 to 32) is always skipped first, so they never meet the named kinds.
enum : uint8_t {
    tkEnd = 0,
    tkWord = 1,
    tkNumber = 4,
    tkComment = 6,
    tkTag = 7,
    tkEndTag = 8,
    tkGroup = 9,
    tkIdent = 10,
    tkOperator = 11,
    tkQuoted = 12,
    tkSpecialTag = 13,
    tkEntity = 14,
};

constexpr int ParserBufferSize = 4096;

// How long a line may be. The conversion formats keep to the buffer: a line
// of ParserBufferSize bytes or more, its line feed counted, is "Line too
// long" wherever it stands, between tokens or inside one. The editor lifts
// the limit, and the buffer grows to take each line in whole.
enum class TLineLimit { llBuffer, llNone };

class EParserError : public Exception {
public:
    using Exception::Exception;
};

using TStringList = std::vector<std::string>;

// The base of every tokenizer. A parser is made with the Create or
// CreateFromText of its class, which leaves the first token current.
//
// The buffer invariant, checked after every refill: FBufferStart <= FSourcePtr
// <= FScanEnd <= FDataEnd <= FBufferEnd, and *FScanEnd == 0. The scan area
// [FBufferStart, FScanEnd) ends just behind a line feed unless it holds the
// last data of the stream, so a scanner meets the zero only at the end of a
// line or of the data: every loop reads *FSourcePtr without a bounds check
// and asks one question at a zero, "refill, or the end of the source?".
class TCustomParser {
public:
    TCustomParser(const TCustomParser&) = delete;
    TCustomParser& operator=(const TCustomParser&) = delete;
    virtual ~TCustomParser();

    virtual uint8_t ReadToken();
    virtual std::string TokenText();
    // The text that TokenText gives, in place: valid until the next
    // ReadToken, and without the attribute or declaration lists that asking
    // for the text also fills. For the filters, which need neither.
    virtual std::string_view TokenView() const;
    int32_t TokenOffset() const { return FBufferOffset + static_cast<int32_t>(FTokenStart - FBufferStart); }
    // The stream offset just behind the current token: with TokenOffset, the
    // token's span in the source, closing delimiter included when it had one.
    int32_t TokenEndOffset() const { return FBufferOffset + static_cast<int32_t>(FSourcePtr - FBufferStart); }
    [[noreturn]] void ParseError(const std::string& Message) const;

    uint8_t FTokenKind = tkEnd;
    int32_t FLineNumber = 1;

protected:
    explicit TCustomParser(TStream& Stream);
    explicit TCustomParser(const std::string& Text);

    template <class TParser>
    static std::unique_ptr<TParser> Started(TParser* Parser, TLineLimit Limit = TLineLimit::llBuffer)
    {
        std::unique_ptr<TParser> Owned(Parser);
        Owned->FLineLimit = Limit;
        Owned->ReadToken();
        return Owned;
    }

    // Between tokens: keeps the unread bytes from FSourcePtr on.
    void RefillBuffer();
    // Inside a delimited token: keeps the token from FTokenStart on, so that
    // its text and offset are those it would have in one fill; grows the
    // buffer when the token and the rest of its line do not fit.
    void RefillInToken();
    void SkipWhiteSpace();
    std::string_view TextUpTo(const char* End) const { return {FTokenStart, static_cast<size_t>(End - FTokenStart)}; }

    // Scanning a delimited token: copies the bytes up to the next of Stops
    // (or the zero) down to FCopyEnd; copies one byte; refills inside the
    // token at the zero and tells whether the source goes on.
    void CopyRunUntil(const char* Stops);
    void CopyByte();
    bool ContinueToken();

    TStream* FSourceStream;
    int32_t FBufferOffset = 0;
    char* FBufferStart = nullptr;
    char* FDataEnd = nullptr;
    char* FBufferEnd = nullptr;
    char* FSourcePtr = nullptr;
    char* FScanEnd = nullptr;
    char* FTokenStart = nullptr;
    char* FCopyEnd = nullptr;
    char FSavedChar = 0;

private:
    void Refill(char* KeepFrom, bool InToken);
    void MoveToFront(char* KeepFrom);
    void RefillLineWindow();
    void RefillTokenWindow();
    void ExtendToEndOfLine();
    [[noreturn]] void LineTooLong();
    void FillWindow();
    bool FindScanEnd(const char* Lowest);
    void SetWindow(size_t Window);
    void EndSourceAtReadPosition();
    void Terminate();

    TLineLimit FLineLimit = TLineLimit::llBuffer;
    std::unique_ptr<TStream> FOwnedStream;
    std::unique_ptr<char[]> FBuffer;
    size_t FCapacity = 0;
    bool FSourceEnded = false;
};

// Words, numbers and single characters: the base of the HTML and CSS tokenizers.
class TTextParser : public TCustomParser {
public:
    static std::unique_ptr<TTextParser> Create(TStream& Stream, TLineLimit Limit = TLineLimit::llBuffer);
    static std::unique_ptr<TTextParser> CreateFromText(const std::string& Text);
    uint8_t ReadToken() override;

protected:
    using TCustomParser::TCustomParser;
    // The token at FTokenStart, white space already skipped.
    uint8_t ReadTextToken();

private:
    uint8_t ReadWord();
    uint8_t ReadNumber();
};

class THtmlParser : public TTextParser {
public:
    static std::unique_ptr<THtmlParser> Create(TStream& Stream, TLineLimit Limit = TLineLimit::llBuffer);
    static std::unique_ptr<THtmlParser> CreateFromText(const std::string& Text);
    uint8_t ReadToken() override;
    std::string TokenText() override;
    std::string_view TokenView() const override;

protected:
    using TTextParser::TTextParser;

private:
    uint8_t ReadEntity();
    uint8_t ReadMarkup();
    void CompactToClose();
};

// Tokenizes like THtmlParser; asking for a tag's text also splits it into
// FAttributes, one NAME=value line per attribute.
class TEnhHtmlParser : public THtmlParser {
public:
    static std::unique_ptr<TEnhHtmlParser> Create(TStream& Stream, TLineLimit Limit = TLineLimit::llBuffer);
    static std::unique_ptr<TEnhHtmlParser> CreateFromText(const std::string& Text);
    std::string TokenText() override;

    TStringList FAttributes;

protected:
    using THtmlParser::THtmlParser;

private:
    void SplitAttributes(std::string Rest);
};

// Comments "/* */" and declaration blocks "{ }" on top of the text tokenizer;
// asking for a block's text also splits it into FDeclarations, name=value.
class TCSSParser : public TTextParser {
public:
    static std::unique_ptr<TCSSParser> Create(TStream& Stream, TLineLimit Limit = TLineLimit::llBuffer);
    static std::unique_ptr<TCSSParser> CreateFromText(const std::string& Text);
    uint8_t ReadToken() override;
    std::string TokenText() override;
    std::string_view TokenView() const override;

    TStringList FDeclarations;

protected:
    using TTextParser::TTextParser;

private:
    uint8_t ReadComment();
    uint8_t ReadGroup();
    void SplitDeclarations(std::string S);
};

// Formula text: numbers, identifiers, operators, quoted strings, bracketed
// groups (one token each; the caller renders their text again) and comments.
class TExpParser : public TCustomParser {
public:
    static std::unique_ptr<TExpParser> Create(TStream& Stream, TLineLimit Limit = TLineLimit::llBuffer);
    static std::unique_ptr<TExpParser> CreateFromText(const std::string& Text);
    uint8_t ReadToken() override;
    std::string TokenText() override;
    std::string_view TokenView() const override;

protected:
    using TCustomParser::TCustomParser;

private:
    uint8_t ReadQuoted();
    uint8_t ReadGroup();
    uint8_t ReadNumber();
    uint8_t ReadComment();
    uint8_t ReadIdent();
};

// Cuts the first Separator-delimited field off Text and returns it.
std::string SplitFirstField(std::string& Text, const std::string& Separator);

// The opening and closing delimiters that TokenText leaves out of an HTML
// token (and of the formula filter's groups and strings).
struct TDelimiters {
    std::string_view Open;
    std::string_view Close;
};
TDelimiters DelimitersOf(uint8_t Kind);


std::string EscapeAndDelimit(const std::string& Text, uint8_t Kind);
std::string Delimit(const std::string& Text, uint8_t Kind);
