// Tokenizers: pull tokenizers that split HTML, CSS and formula source into
// tokens of numbered kinds, reading through a buffer that ends at a line
// boundary, and the small text helpers that go with them.
#pragma once

#include <cstdint>
#include <cstdlib>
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

// The delimiters that TokenText leaves out of a token: Open in front of its
// text, Close behind it (when the source had it; a token left open at the end
// of the source has none). Each tokenizer names its own in DelimitersOf.
struct TDelimiters {
    std::string_view Open;
    std::string_view Close;
};

// The base of every tokenizer. A parser is made with the Create or
// CreateFromText of its class (TCreatable), which leaves the first token
// current.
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

    // The delimiters of a token of Kind whose bytes in the source, from
    // TokenOffset to TokenEndOffset, are Span. Only a formula group needs the
    // span, for the brackets it was written with. Words, numbers and single
    // characters have none.
    static constexpr TDelimiters DelimitersOf(uint8_t, std::string_view = {}) { return {}; }

    uint8_t FTokenKind = tkEnd;
    int32_t FLineNumber = 1;

protected:
    explicit TCustomParser(TStream& Stream);
    explicit TCustomParser(const std::string& Text);

    // Reads the first token, under Limit: what every Create does once the
    // parser is made.
    void Start(TLineLimit Limit)
    {
        FLineLimit = Limit;
        ReadToken();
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
    struct TFree {
        void operator()(char* Block) const { std::free(Block); }
    };
    std::unique_ptr<char, TFree> FBuffer;
    size_t FCapacity = 0;
    bool FSourceEnded = false;
};

// The Create and CreateFromText of tokenizer class TSelf, derived from TBase:
// the parser made and started on its first token.
template <class TSelf, class TBase>
class TCreatable : public TBase {
public:
    static std::unique_ptr<TSelf> Create(TStream& Stream, TLineLimit Limit = TLineLimit::llBuffer)
    {
        return Started(std::unique_ptr<TSelf>(new TSelf(Stream)), Limit);
    }
    static std::unique_ptr<TSelf> CreateFromText(const std::string& Text)
    {
        return Started(std::unique_ptr<TSelf>(new TSelf(Text)), TLineLimit::llBuffer);
    }

protected:
    using TBase::TBase;

private:
    static std::unique_ptr<TSelf> Started(std::unique_ptr<TSelf> Parser, TLineLimit Limit)
    {
        Parser->Start(Limit);
        return Parser;
    }
};

// Words, numbers and single characters: the base of the HTML and CSS tokenizers.
class TTextParser : public TCreatable<TTextParser, TCustomParser> {
public:
    uint8_t ReadToken() override;

protected:
    using TCreatable::TCreatable;
    // The token at FTokenStart, white space already skipped.
    uint8_t ReadTextToken();

private:
    uint8_t ReadWord();
    uint8_t ReadNumber();
};

class THtmlParser : public TCreatable<THtmlParser, TTextParser> {
public:
    uint8_t ReadToken() override;
    std::string TokenText() override;
    std::string_view TokenView() const override;

    // A comment's text keeps the hyphens of its "-->": ">" alone closes it.
    static constexpr TDelimiters DelimitersOf(uint8_t Kind, std::string_view = {})
    {
        switch (Kind) {
        case tkComment:
            return {"<!--", ">"};
        case tkTag:
            return {"<", ">"};
        case tkEndTag:
            return {"</", ">"};
        case tkSpecialTag:
            return {"<#", ">"};
        default:
            return {};
        }
    }

protected:
    using TCreatable::TCreatable;

private:
    uint8_t ReadEntity();
    uint8_t ReadMarkup();
    void CompactToClose();
};

// Tokenizes like THtmlParser; asking for a tag's text also splits it into
// FAttributes, one NAME=value line per attribute.
class TEnhHtmlParser : public TCreatable<TEnhHtmlParser, THtmlParser> {
public:
    std::string TokenText() override;

    TStringList FAttributes;

protected:
    using TCreatable::TCreatable;

private:
    void SplitAttributes(std::string Rest);
};

// Comments "/* */" and declaration blocks "{ }" on top of the text tokenizer;
// asking for a block's text also splits it into FDeclarations, name=value.
class TCSSParser : public TCreatable<TCSSParser, TTextParser> {
public:
    uint8_t ReadToken() override;
    std::string TokenText() override;
    std::string_view TokenView() const override;

    static constexpr TDelimiters DelimitersOf(uint8_t Kind, std::string_view = {})
    {
        switch (Kind) {
        case tkComment:
            return {"/*", "*/"};
        case tkGroup:
            return {"{", "}"};
        default:
            return {};
        }
    }

    TStringList FDeclarations;

protected:
    using TCreatable::TCreatable;

private:
    uint8_t ReadComment();
    uint8_t ReadGroup();
    void SplitDeclarations(std::string S);
};

// Formula text: numbers, identifiers, operators, quoted strings, bracketed
// groups (one token each; the caller renders their text again) and comments.
class TExpParser : public TCreatable<TExpParser, TCustomParser> {
public:
    uint8_t ReadToken() override;
    std::string TokenText() override;
    std::string_view TokenView() const override;

    // A comment's text holds its ";" and runs to the line's end: no
    // delimiters. A group keeps the brackets it was written with, and "(" may
    // close with "]"; without a span, the round ones.
    static constexpr TDelimiters DelimitersOf(uint8_t Kind, std::string_view Span = {})
    {
        switch (Kind) {
        case tkQuoted:
            return {"\"", "\""};
        case tkGroup:
            return {Span.starts_with('[') ? "[" : "(", Span.ends_with(']') ? "]" : ")"};
        default:
            return {};
        }
    }

protected:
    using TCreatable::TCreatable;

private:
    uint8_t ReadQuoted();
    uint8_t ReadGroup();
    uint8_t ReadNumber();
    uint8_t ReadComment();
    uint8_t ReadIdent();
};

// Cuts the first Separator-delimited field off Text and returns it.
std::string SplitFirstField(std::string& Text, const std::string& Separator);

// A token in its source form: Text escaped for RTF and wrapped in the
// delimiters of Kind, those of the HTML tokenizer or else a formula's round
// brackets or quotes.
std::string EscapeAndDelimit(const std::string& Text, uint8_t Kind);
// A formula's group or string in its source form, round brackets for a
// group; any other kind as it is. No escaping.
std::string Delimit(const std::string& Text, uint8_t Kind);
