// Tokenizer unit tests: tables of (source, tokens) per tokenizer, run with
// CR LF and with LF line breaks, the buffer's edges (refills, long lines,
// tokens larger than the buffer, zero bytes, read failures), the text helpers,
// and one property test per tokenizer over generated sources.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "parse/Newparse.h"

using namespace std::string_literals;

namespace {

// ---------------------------------------------------------------------------
// Helpers

const std::string_view LineBreaks[] = {"\r\n", "\n"};

// Tables write a line break as "\n"; this writes it in the style under test.
std::string WithBreaks(std::string_view Text, std::string_view Eol)
{
    // Every '\n' in Text becomes Eol and every other byte is copied unchanged, so "a\nb" with
    // "\r\n" gives "a\r\nb". A '\r' already in Text stays a lone CR.
    std::string Out;
    for (const char C : Text) {
        if (C == '\n')
            Out += Eol;
        else
            Out += C;
    }
    return Out;
}

// Renders bytes for failure messages as a quoted literal. CR, LF, tab, quote and backslash get
// their C escapes, and other bytes below 32 or from 127 up become \x and two lower-case hex
// digits.
std::string Escaped(std::string_view Text)
{
    static const char Hex[] = "0123456789abcdef";
    std::string Out;
    // Only the first 120 bytes are shown, so a 20000-byte token does not flood the test log.
    for (const char C : Text.substr(0, 120)) {
        // B is the byte as unsigned, so bytes from 128 up compare as large rather than negative.
        // For 0xe9, B >> 4 is 14 and B & 15 is 9, which prints as \xe9.
        const auto B = static_cast<unsigned char>(C);
        if (C == '\r')
            Out += "\\r";
        else if (C == '\n')
            Out += "\\n";
        else if (C == '\t')
            Out += "\\t";
        else if (C == '"' || C == '\\')
            Out += "\\"s + C;
        else if (B < 32 || B >= 127)
            Out += "\\x"s + Hex[B >> 4] + Hex[B & 15];
        else
            Out += C;
    }
    // Past 120 bytes, the total length is appended, so two long texts that differ only beyond the
    // cut still show different sizes.
    if (Text.size() > 120)
        Out += "...(" + std::to_string(Text.size()) + " bytes)";
    return '"' + Out + '"';
}

// A token as the tables give it.
struct Tk {
    // Either a tk constant or, for a one-character token, the byte itself, as in {'\'', "'"}.
    // Kinds from 128 up, such as 0xe9, are written as ints.
    int Kind;
    std::string Text;
    // The defaulted comparison lets EXPECT_EQ compare whole vectors of tokens.
    bool operator==(const Tk&) const = default;
};

// Lets gtest print a Tk in a mismatch instead of dumping its raw bytes.
std::ostream& operator<<(std::ostream& Os, const Tk& T)
{
    return Os << "{" << T.Kind << ", " << Escaped(T.Text) << "}";
}

// A token as a parser reports it.
struct Token {
    // Same kind numbering as Tk, with tkEnd included.
    int Kind;
    std::string Text;
    // Offset and End bound the token's whole source, delimiters included, with End exclusive. Both
    // count from where the stream stood when the parser was created.
    int32_t Offset;
    int32_t End;  // TokenEndOffset
    // 1-based, and only line feeds between tokens advance it (see CheckSpans).
    int32_t Line; // FLineNumber
    // Compares every field, so a match needs equal positions and lines as well as equal texts.
    bool operator==(const Token&) const = default;
};

std::ostream& operator<<(std::ostream& Os, const Token& T)
{
    return Os << "{" << T.Kind << ", " << Escaped(T.Text) << ", at " << T.Offset << ".." << T.End << ", line " << T.Line
              << "}";
}

// A stream that hands out at most Chunk bytes per Read and, when FailAt is
// given, throws EReadError once that many bytes have been read.
class TTestStream : public TStream {
public:
    // The failure tests check that the EParserError message starts with this text.
    static constexpr const char* FailMessage = "Read error: the medium went away";
    // With FFailAt at the largest int64_t, FFailAt - FPosition never limits a read and the throw
    // is never reached.
    static constexpr int64_t NoFailure = std::numeric_limits<int64_t>::max();

    // Chunk caps each Read. Its default is also the largest int64_t, so by default a Read is
    // limited only by Count and the bytes left.
    explicit TTestStream(std::string Data, int64_t Chunk = std::numeric_limits<int64_t>::max(), int64_t FailAt = NoFailure)
        : FData(std::move(Data)), FChunk(Chunk), FFailAt(FailAt)
    {
    }

    int64_t Read(void* Buffer, int64_t Count) override
    {
        // The throw happens only on the call after the byte limit is reached. With FailAt 100 and
        // a request for 4096, the first Read returns 100 bytes and the next one throws. With
        // FailAt 0, the very first Read throws.
        if (FPosition >= FFailAt)
            throw EReadError(FailMessage);
        // A Read at the end of the data returns 0, which is how the parser sees the end of the
        // stream.
        const int64_t N = std::min({Count, FChunk, Size() - FPosition, FFailAt - FPosition});
        std::memcpy(Buffer, FData.data() + FPosition, static_cast<size_t>(N));
        FPosition += N;
        return N;
    }
    // Only reading is exercised; any write throws EStreamError.
    int64_t Write(const void*, int64_t) override { throw EStreamError("read-only"); }
    int64_t Position() const override { return FPosition; }
    void SetPosition(int64_t Value) override { FPosition = Value; }
    int64_t Size() const override { return static_cast<int64_t>(FData.size()); }

private:
    // The source bytes. FPosition indexes into them, and Size() is their length.
    std::string FData;
    int64_t FChunk;
    int64_t FFailAt;
    int64_t FPosition = 0;
};

// The delimiters a tokenizer leaves out of a kind's text, with alternatives
// where a kind can open or close in more than one way.
struct TDelimited {
    // The token kind that this row describes.
    int Kind;
    // Any one of these may open the kind, and any one of Closes may end it. They need not pair up,
    // so an expression group may open with '(' and close with ']'.
    std::vector<std::string> Opens;
    std::vector<std::string> Closes;
};
using TDelimiterTable = std::vector<TDelimited>;

// TTextParser has no delimited kinds, so every one of its tokens must have a source equal to its
// text.
const TDelimiterTable NoDelimiters;
// A comment opens with "<!--" and closes with the first ">", so the "--" before the ">" stays in
// the text. A "-->" leaves " note --" for "<!-- note -->".
const TDelimiterTable HtmlDelimiters = {
    {tkComment, {"<!--"}, {">"}},
    {tkTag, {"<"}, {">"}},
    {tkEndTag, {"</"}, {">"}},
    {tkSpecialTag, {"<#"}, {">"}},
};
const TDelimiterTable CssDelimiters = {
    {tkComment, {"/*"}, {"*/"}},
    {tkGroup, {"{"}, {"}"}},
};
// An expression ';' comment is not listed because its text keeps the ';' and it has no closing
// mark. Its source therefore equals its text.
const TDelimiterTable ExpDelimiters = {
    {tkQuoted, {"\""}, {"\""}},
    {tkGroup, {"(", "["}, {")", "]"}},
};

using TMake = std::unique_ptr<TCustomParser> (*)(TStream&, TLineLimit);

// Adapts each parser's static Create to one function type, so tokenizers of different classes fit
// in one table.
template <class TParser>
std::unique_ptr<TCustomParser> Make(TStream& Stream, TLineLimit Limit)
{
    // The parser returned is already on its first token. ReadInto records that token before any
    // ReadToken call.
    return TParser::Create(Stream, Limit);
}

struct TTokenizer {
    // Used only in trace and failure messages.
    const char* Name;
    TMake Create;
    // A reference to one of the namespace-scope tables above, which live as long as the tests do.
    const TDelimiterTable& Delimiters;
    // What the tokenizer itself says of them.
    TDelimiters (*DelimitersOf)(uint8_t, std::string_view);
};

template <class TParser>
constexpr TTokenizer Tokenizer(const char* Name, const TDelimiterTable& Delimiters)
{
    // The table and the parser's own DelimitersOf travel together, so
    // EachTokenizerNamesTheDelimitersOfItsTokens can check one against the other.
    return {Name, Make<TParser>, Delimiters, TParser::DelimitersOf};
}

const TTokenizer TextTokenizer = Tokenizer<TTextParser>("TTextParser", NoDelimiters);
const TTokenizer HtmlTokenizer = Tokenizer<THtmlParser>("THtmlParser", HtmlDelimiters);
const TTokenizer EnhHtmlTokenizer = Tokenizer<TEnhHtmlParser>("TEnhHtmlParser", HtmlDelimiters);
const TTokenizer CssTokenizer = Tokenizer<TCSSParser>("TCSSParser", CssDelimiters);
const TTokenizer ExpTokenizer = Tokenizer<TExpParser>("TExpParser", ExpDelimiters);

// The cross-cutting tests (blank sources, line limits, read failures) loop over these five.
const TTokenizer* const AllTokenizers[] = {&TextTokenizer, &HtmlTokenizer, &EnhHtmlTokenizer, &CssTokenizer,
                                           &ExpTokenizer};

// Reads every token up to and including tkEnd into Out. Out keeps what was
// read when the parser throws.
void ReadInto(const TTokenizer& T, TStream& Stream, std::vector<Token>& Out, TLineLimit Limit = TLineLimit::llBuffer)
{
    // Creation already reads the first token, so the loop records before it reads.
    const auto P = T.Create(Stream, Limit);
    // Every token except tkEnd covers at least one byte, so a source of n bytes holds at most n
    // tokens plus tkEnd. The extra slack lets the bound catch a parser that never reaches tkEnd
    // without failing a correct one.
    const size_t MostTokens = static_cast<size_t>(Stream.Size()) + 2;
    for (;;) {
        // TokenText is called twice and the results compared, because the EnhHtml and CSS parsers
        // fill FAttributes and FDeclarations as a side effect of the call.
        const std::string Text = P->TokenText();
        EXPECT_EQ(P->TokenText(), Text) << "asking twice for a token's text";
        // The token is recorded before the tkEnd check, so Out always ends with tkEnd when reading
        // completes.
        Out.push_back({P->FTokenKind, Text, P->TokenOffset(), P->TokenEndOffset(), P->FLineNumber});
        if (P->FTokenKind == tkEnd)
            return;
        if (Out.size() > MostTokens) {
            ADD_FAILURE() << "more tokens than bytes";
            return;
        }
        // The kind that ReadToken returns must agree with FTokenKind, which the loop reads on its
        // next pass.
        const uint8_t Kind = P->ReadToken();
        EXPECT_EQ(Kind, P->FTokenKind);
    }
}

std::vector<Token> ReadAll(const TTokenizer& T, const std::string& Source, TLineLimit Limit = TLineLimit::llBuffer)
{
    // The stream is a local, so the parser made inside ReadInto is destroyed before the stream
    // goes out of scope.
    std::vector<Token> Out;
    TStringStream Stream(Source);
    ReadInto(T, Stream, Out, Limit);
    return Out;
}

// The tokens before tkEnd, as the tables write them.
std::vector<Tk> KindsAndTexts(const std::vector<Token>& Tokens)
{
    // tkEnd is dropped because the tables list only real tokens.
    std::vector<Tk> Out;
    for (const Token& T : Tokens)
        if (T.Kind != tkEnd)
            Out.push_back({T.Kind, T.Text});
    return Out;
}

std::vector<std::string> Texts(const std::vector<Token>& Tokens)
{
    std::vector<std::string> Out;
    for (const Token& T : Tokens)
        if (T.Kind != tkEnd)
            Out.push_back(T.Text);
    return Out;
}

// The message of the EParserError that reading all of Source raises, or ""
// when it reads to the end.
std::string ParserErrorOf(const TTokenizer& T, const std::string& Source, TLineLimit Limit = TLineLimit::llBuffer)
{
    // The tokens read before the error are not needed here, only the message.
    std::vector<Token> Ignored;
    TStringStream Stream(Source);
    try {
        // Only EParserError is caught. Any other exception, or a gtest failure inside ReadInto,
        // passes through unchanged.
        ReadInto(T, Stream, Ignored, Limit);
    } catch (const EParserError& E) {
        return E.what();
    }
    return {};
}

// How the tokens lie on the source: each token starts behind the previous one
// with white space (bytes 1 to 32) between them; a closed delimited token's
// source is its opening delimiter, its text and its closing delimiter; one
// left open runs to the end of the source; any other token's source is its
// text; FLineNumber counts the line feeds between tokens; tkEnd stands at the
// end of the source.
testing::AssertionResult CheckSpans(const TTokenizer& T, const std::string& Source, const std::vector<Token>& Tokens,
                                    int* ClosedDelimited = nullptr)
{
    // Pos is where the previous token's source ended. Line is recomputed independently of the
    // parser, from the gaps alone.
    const auto SourceSize = static_cast<int32_t>(Source.size());
    int32_t Pos = 0;
    int32_t Line = 1;
    for (size_t I = 0; I < Tokens.size(); ++I) {
        const Token& Tok = Tokens[I];
        const auto Fail = [&](const std::string& Why) {
            return testing::AssertionFailure() << "token " << I << " " << Tok << ": " << Why;
        };
        // An Offset before Pos means two tokens' sources overlap.
        if (Tok.Offset < Pos || Tok.Offset > SourceSize)
            return Fail("does not start behind the previous token, at " + std::to_string(Pos));
        // Every byte in a gap must be white space. Line feeds in the gap are counted here, while
        // line feeds inside a token's span never are.
        for (int32_t G = Pos; G < Tok.Offset; ++G) {
            const auto C = static_cast<unsigned char>(Source[static_cast<size_t>(G)]);
            // A zero byte is rejected because zero ends the source. No token may stand behind one.
            if (C < 1 || C > 32)
                return Fail("byte " + std::to_string(C) + " at " + std::to_string(G) + " left between tokens");
            if (C == '\n')
                ++Line;
        }
        if (Tok.Line != Line)
            return Fail("should be on line " + std::to_string(Line));
        // tkEnd must sit exactly at the source's size and be the last token. The success return
        // means tokens after it would never be checked, which is why the I + 1 test is needed.
        if (Tok.Kind == tkEnd) {
            if (Tok.Offset != SourceSize || I + 1 != Tokens.size())
                return Fail("the end is not at the end of the source");
            return testing::AssertionSuccess();
        }
        // Even a token with empty text, such as "<>", must cover some bytes. An empty span would
        // let the parser stand still.
        if (Tok.End <= Tok.Offset || Tok.End > SourceSize)
            return Fail("its span is empty or runs past the source");
        const std::string_view Span(Source.data() + Tok.Offset, static_cast<size_t>(Tok.End - Tok.Offset));
        const auto D = std::find_if(T.Delimiters.begin(), T.Delimiters.end(),
                                    [&](const TDelimited& X) { return X.Kind == Tok.Kind; });
        // Without a delimiter row for the kind, the text must be the exact bytes of the span.
        if (D == T.Delimiters.end()) {
            if (Span != Tok.Text)
                return Fail("the source there is " + Escaped(Span));
        } else {
            // The first listed opening that the span starts with is taken. Each row's openings
            // never prefix one another, so the choice is unambiguous.
            const auto Open = std::find_if(D->Opens.begin(), D->Opens.end(),
                                           [&](const std::string& O) { return Span.starts_with(O); });
            if (Open == D->Opens.end())
                return Fail("no opening delimiter in " + Escaped(Span));
            // The text must follow the opening directly, with nothing dropped or altered inside
            // it.
            const std::string_view Rest = Span.substr(Open->size());
            if (!Rest.starts_with(Tok.Text))
                return Fail("the source there is " + Escaped(Span));
            const std::string_view Close = Rest.substr(Tok.Text.size());
            // If nothing follows the text, the token was never closed, and that is allowed only
            // when it runs to the end of the source. For example, "{ open" at the end gives the
            // group " open".
            if (Close.empty()) {
                if (Tok.End != SourceSize)
                    return Fail("left open before the end of the source");
            } else if (std::find(D->Closes.begin(), D->Closes.end(), Close) == D->Closes.end()) {
                return Fail("closed by " + Escaped(Close));
            } else if (ClosedDelimited) {
                ++*ClosedDelimited;
            }
        }
        Pos = Tok.End;
    }
    // The tokens ran out before a tkEnd was seen.
    return testing::AssertionFailure() << "no tkEnd";
}

struct TCase {
    // Written with "\n" for every line break, as are the expected texts.
    std::string Source;
    std::vector<Tk> Expected;
};

// Runs a table through a tokenizer with each style of line break.
void ExpectTokens(const TTokenizer& T, const std::vector<TCase>& Cases)
{
    // Each case runs once with CR LF and once with LF, so a CR inside a multi-line token must come
    // out in its text.
    for (const std::string_view Eol : LineBreaks) {
        for (const TCase& C : Cases) {
            const std::string Source = WithBreaks(C.Source, Eol);
            // Marks every failure in the loop with the tokenizer and the converted source.
            SCOPED_TRACE(std::string(T.Name) + " on " + Escaped(Source));
            // The expected texts are converted too, because multi-line tokens keep their breaks.
            // "<p\nclass=x\n>" under CR LF must yield "p\r\nclass=x\r\n".
            std::vector<Tk> Expected = C.Expected;
            for (Tk& E : Expected)
                E.Text = WithBreaks(E.Text, Eol);
            const std::vector<Token> Tokens = ReadAll(T, Source);
            EXPECT_EQ(KindsAndTexts(Tokens), Expected);
            EXPECT_TRUE(CheckSpans(T, Source, Tokens));
        }
    }
}

// Bytes of white space in short lines.
std::string BlankLines(size_t Bytes, std::string_view Eol)
{
    // Lines are 30 spaces plus Eol, each at most 32 bytes, so the padding never trips the line
    // limit. Cutting to Bytes can split a CR LF. With CR LF, Bytes 31 gives 30 spaces and a lone
    // "\r", which CheckSpans still accepts as white space.
    std::string Out;
    while (Out.size() < Bytes)
        Out += std::string(30, ' ') + std::string(Eol);
    Out.resize(Bytes);
    return Out;
}

// Exactly Bytes bytes of short lines of "a", each ending in Eol (Bytes > 2).
std::string ShortLines(size_t Bytes, std::string_view Eol)
{
    std::string Out;
    // Lines are 40 bytes while more than 80 remain, then one last line takes the rest. For 100
    // bytes, that is 40 and then 60. Only the first line can be shorter than 41 bytes, hence Bytes
    // > 2 so that Line - Eol.size() cannot wrap.
    while (Out.size() < Bytes) {
        const size_t Left = Bytes - Out.size();
        const size_t Line = Left <= 80 ? Left : 40;
        Out += std::string(Line - Eol.size(), 'a') + std::string(Eol);
    }
    return Out;
}

int32_t LineFeeds(std::string_view Text)
{
    // Counts LF bytes only, matching how the parsers count lines under both styles.
    return static_cast<int32_t>(std::count(Text.begin(), Text.end(), '\n'));
}

std::vector<Token> Shifted(std::vector<Token> Tokens, std::string_view Prefix)
{
    // Moves tokens read from a source to where they stand behind Prefix. This holds only when
    // Prefix is white space, so that it adds no tokens of its own.
    for (Token& T : Tokens) {
        T.Offset += static_cast<int32_t>(Prefix.size());
        T.End += static_cast<int32_t>(Prefix.size());
        T.Line += LineFeeds(Prefix);
    }
    return Tokens;
}

// ---------------------------------------------------------------------------
// TTextParser, and the text tokens of THtmlParser and TCSSParser

const std::vector<TCase> TextCases = {
    {"hello world", {{tkWord, "hello world"}}},
    {"trailing   ", {{tkWord, "trailing   "}}},
    {"a, b", {{tkWord, "a"}, {tkWord, ", b"}}},
    {",", {{tkWord, ","}}},
    {"1,000", {{tkNumber, "1"}, {tkWord, ",000"}}},
    {"don't stop", {{tkWord, "don't stop"}}},
    {"well-known it's-9", {{tkWord, "well-known it's-9"}}},
    {"x'", {{tkWord, "x"}, {'\'', "'"}}},
    {"x-", {{tkWord, "x"}, {tkNumber, "-"}}},
    {"a - b", {{tkWord, "a "}, {tkNumber, "-"}, {tkWord, "b"}}},
    {"a--b", {{tkWord, "a"}, {tkNumber, "--"}, {tkWord, "b"}}},
    {"(see *this*)! _id", {{tkWord, "(see *this*)! _id"}}},
    {"e5 A1", {{tkWord, "e5 A1"}}},
    {"-", {{tkNumber, "-"}}},
    {"3em", {{tkNumber, "3e"}, {tkWord, "m"}}},
    {"-12.5e+3x", {{tkNumber, "-12.5e+3"}, {tkWord, "x"}}},
    {"2-3", {{tkNumber, "2-3"}}},
    {"x.y", {{tkWord, "x"}, {'.', "."}, {tkWord, "y"}}},
    {"a+b", {{tkWord, "a"}, {'+', "+"}, {tkWord, "b"}}},
    {"a:b;c", {{tkWord, "a"}, {':', ":"}, {tkWord, "b"}, {';', ";"}, {tkWord, "c"}}},
    {"\"q\"", {{'"', "\""}, {tkWord, "q"}, {'"', "\""}}},
    {"~\x7f", {{'~', "~"}, {0x7f, "\x7f"}}},
    {"caf\xe9", {{tkWord, "caf"}, {0xe9, "\xe9"}}},
    {"x\ty", {{tkWord, "x"}, {tkWord, "y"}}},
    {"one\ntwo", {{tkWord, "one"}, {tkWord, "two"}}},
    {"one \n two\n", {{tkWord, "one "}, {tkWord, "two"}}},
    {"\x01\x0b\x1f x", {{tkWord, "x"}}},
};

// The table expects the following. A word runs on through spaces and most punctuation but stops
// before ',', '-', a digit, '.', '+', ':', ';', '"', '~' and bytes of 127 and up. '-' and digits
// start number tokens, while the listed characters and high bytes become one-byte tokens whose
// kind is the byte. Tabs, line breaks and control bytes separate tokens and are dropped.
TEST(TextParser, SplitsWordsNumbersAndCharacters)
{
    ExpectTokens(TextTokenizer, TextCases);
}

// The same table runs through both markup tokenizers, so any change to their text rules must keep
// these cases intact.
TEST(TextParser, HtmlAndCssTokenizersReadTextTheSameWay)
{
    ExpectTokens(HtmlTokenizer, TextCases);
    ExpectTokens(CssTokenizer, TextCases);
}

// ---------------------------------------------------------------------------
// THtmlParser and TEnhHtmlParser

const std::vector<TCase> HtmlCases = {
    {"<b>bold</b>", {{tkTag, "b"}, {tkWord, "bold"}, {tkEndTag, "b"}}},
    {"text<br>more", {{tkWord, "text"}, {tkTag, "br"}, {tkWord, "more"}}},
    {"<b><i>", {{tkTag, "b"}, {tkTag, "i"}}},
    {"<a href=\"x\" title='y'>", {{tkTag, "a href=\"x\" title='y'"}}},
    {"<a title=\"1>2\">", {{tkTag, "a title=\"1"}, {tkNumber, "2"}, {'"', "\""}, {'>', ">"}}},
    {"<p\nclass=x\n>", {{tkTag, "p\nclass=x\n"}}},
    {"<>", {{tkTag, ""}}},
    {"</>", {{tkEndTag, ""}}},
    {"<#>", {{tkSpecialTag, ""}}},
    {"<#  page  >", {{tkSpecialTag, "  page  "}}},
    {"<!-->", {{tkComment, ""}}},
    {"<!--->", {{tkComment, "-"}}},
    {"<!---->", {{tkComment, "--"}}},
    {"<!-- note -->", {{tkComment, " note --"}}},
    {"<!--\n  two lines\n-->", {{tkComment, "\n  two lines\n--"}}},
    {"<!-- a > b -->", {{tkComment, " a "}, {tkWord, "b "}, {tkNumber, "--"}, {'>', ">"}}},
    {"<!DOCTYPE html>", {{'!', "<!"}, {tkWord, "DOCTYPE html"}, {'>', ">"}}},
    {"<!-x>", {{'!', "<!-"}, {tkWord, "x"}, {'>', ">"}}},
    {"<!", {{'!', "<!"}}},
    {"<!-", {{'!', "<!-"}}},
    {"<3 and >", {{tkTag, "3 and "}}},
    {"< b>", {{tkTag, " b"}}},
    {"x < y", {{tkWord, "x "}, {tkTag, " y"}}},
    {"a > b", {{tkWord, "a "}, {'>', ">"}, {tkWord, "b"}}},
    {"<b", {{tkTag, "b"}}},
    {"</b", {{tkEndTag, "b"}}},
    {"<", {{tkTag, ""}}},
    {"<!-- open\nend", {{tkComment, " open\nend"}}},
    {"<# open\nend", {{tkSpecialTag, " open\nend"}}},
    {"&amp;&#169;&;", {{tkEntity, "&amp;"}, {tkEntity, "&#169;"}, {tkEntity, "&;"}}},
    {"&amp", {{'&', "&amp"}}},
    {"&nbsp x", {{'&', "&nbsp"}, {tkWord, "x"}}},
    {"&", {{'&', "&"}}},
    {"R&D", {{tkWord, "R"}, {'&', "&D"}}},
    {"&a_b;", {{'&', "&a"}, {tkWord, "_b"}, {';', ";"}}},
    {"&a-b", {{'&', "&a"}, {tkNumber, "-"}, {tkWord, "b"}}},
    {"\xe9t\xe9", {{0xe9, "\xe9"}, {tkWord, "t"}, {0xe9, "\xe9"}}},
};

// A tag's text is everything between '<' and the first '>', quotes included. An unclosed tag or
// comment runs to the end. "<!" not followed by "--" yields a '!' token, and an entity without ';'
// yields an '&' token.
TEST(HtmlParser, SplitsMarkupIntoTokens)
{
    ExpectTokens(HtmlTokenizer, HtmlCases);
}

// EnhHtml must produce the same kinds and texts as THtmlParser for the whole table, as well as for
// the generated sources further on.
TEST(EnhHtmlParser, TokenizesLikeHtmlParser)
{
    ExpectTokens(EnhHtmlTokenizer, HtmlCases);
}

// The parser is already on the tag when created, and asking for its text is what fills
// FAttributes.
std::vector<std::string> AttributesOf(const std::string& Tag)
{
    const auto P = TEnhHtmlParser::CreateFromText(Tag);
    P->TokenText();
    return P->FAttributes;
}

// The table expects the following. Names are upper-cased and values keep their case. Double quotes
// are stripped. A name without a value gets "=Y". With exactly one space after '<', the tag name
// is dropped from the list, but with two it is listed as "A=Y". Single quotes, an '=' inside
// quotes and a tab between pairs are handled as shown, not as in HTML.
TEST(EnhHtmlParser, SplitsTagIntoAttributes)
{
    const struct {
        std::string Tag;
        std::vector<std::string> Attributes;
    } Cases[] = {
        {"<a href=\"x y\" target=_top>", {"HREF=x y", "TARGET=_top"}},
        {"<input checked>", {"CHECKED=Y"}},
        {"<a Data-Id=AbC>", {"DATA-ID=AbC"}},
        {"<a title='a b'>", {"TITLE='a", "B'=Y"}},
        {"<a title=\"x=y\">", {"TITLE=xy"}},
        {"<a x=\"1\"y=2>", {"X=1", "Y=2"}},
        {"<a x=\"1 2>", {"X=1 2"}},
        {"<a x=1   y=2  >", {"X=1", "Y=2"}},
        {"<a x= y>", {"X=", "Y=Y"}},
        {"<a x=1\ty=2>", {"X=1\ty2"}},
        {"< a x=1>", {"X=1"}},
        {"<  a x=1>", {"A=Y", "X=1"}},
        {"<br>", {}},
        {"</a>", {}},
    };
    for (const auto& C : Cases)
        EXPECT_EQ(AttributesOf(C.Tag), C.Attributes) << Escaped(C.Tag);
}

TEST(EnhHtmlParser, AttributesDescribeTheLastTagWhoseTextWasAskedFor)
{
    // Attributes change only when a tag's text is asked for. A word, a comment and a special tag
    // leave them as they were, and an end tag empties them.
    const auto P = TEnhHtmlParser::CreateFromText("<a x=1>word<!-- c --><#s y=2></b>");
    ASSERT_EQ(P->FTokenKind, tkTag);
    EXPECT_EQ(P->TokenText(), "a x=1");
    const std::vector<std::string> Tag = {"X=1"};
    EXPECT_EQ(P->FAttributes, Tag);
    for (const uint8_t Kind : {tkWord, tkComment, tkSpecialTag}) {
        ASSERT_EQ(P->ReadToken(), Kind);
        P->TokenText();
        EXPECT_EQ(P->FAttributes, Tag) << "after kind " << int(Kind);
    }
    ASSERT_EQ(P->ReadToken(), tkEndTag);
    EXPECT_EQ(P->TokenText(), "b");
    EXPECT_TRUE(P->FAttributes.empty());
}

// ---------------------------------------------------------------------------
// TCSSParser

const std::vector<TCase> CssCases = {
    {"h1 { color: red }", {{tkWord, "h1 "}, {tkGroup, " color: red "}}},
    {"p.note{margin:0}", {{tkWord, "p"}, {'.', "."}, {tkWord, "note"}, {tkGroup, "margin:0"}}},
    {"a:hover", {{tkWord, "a"}, {':', ":"}, {tkWord, "hover"}}},
    {"@media screen", {{'@', "@"}, {tkWord, "media screen"}}},
    {"#id", {{'#', "#"}, {tkWord, "id"}}},
    {"12px 1.5em", {{tkNumber, "12"}, {tkWord, "px 1"}, {'.', "."}, {tkNumber, "5e"}, {tkWord, "m"}}},
    {"a/b", {{tkWord, "a"}, {'/', "/"}, {tkWord, "b"}}},
    {"/", {{'/', "/"}}},
    {"*/", {{tkWord, "*"}, {'/', "/"}}},
    {"/**/", {{tkComment, ""}}},
    {"/***/", {{tkComment, "*"}}},
    {"/* x **/", {{tkComment, " x *"}}},
    {"/* a * b */", {{tkComment, " a * b "}}},
    {"/*a*/b", {{tkComment, "a"}, {tkWord, "b"}}},
    {"/*\n * doc\n */", {{tkComment, "\n * doc\n "}}},
    {"/* a *\n/ b */", {{tkComment, " a *\n/ b "}}},
    {"/* open", {{tkComment, " open"}}},
    {"/* open *", {{tkComment, " open *"}}},
    {"{}", {{tkGroup, ""}}},
    {"{\n  color: red;\n}", {{tkGroup, "\n  color: red;\n"}}},
    {"{ a { b } c }", {{tkGroup, " a { b "}, {tkWord, "c "}, {'}', "}"}}},
    {"{ a /* b */ }", {{tkGroup, " a /* b */ "}}},
    {"/* { */", {{tkComment, " { "}}},
    {"{ open\nrest", {{tkGroup, " open\nrest"}}},
    {"}", {{'}', "}"}}},
};

TEST(CSSParser, SplitsCommentsGroupsAndText)
{
    ExpectTokens(CssTokenizer, CssCases);
}

// The table expects each ';'-separated part to become name=value with spaces, tabs and further
// colons dropped. A part with no colon is "=text". A line break after the last ';' still adds "=",
// while a space alone adds nothing.
TEST(CSSParser, SplitsGroupIntoDeclarations)
{
    const struct {
        std::string Source;
        std::vector<std::string> Declarations;
    } Cases[] = {
        {"{ color: red; margin : 0 }", {"color=red", "margin=0"}},
        {"{color:red;\nmargin:0}", {"color=red", "margin=0"}},
        {"{ color: red;\n}", {"color=red", "="}},
        {"{\tcolor:\tred\n}", {"color=red"}},
        {"{a:1;  }", {"a=1"}},
        {"{a:b:c}", {"a=bc"}},
        {"{bold}", {"=bold"}},
        {"{;}", {"="}},
        {"{a:1;;b:2}", {"a=1", "=", "b=2"}},
        {"{font: 12px Arial}", {"font=12pxArial"}},
        {"{}", {}},
        {"{ }", {}},
    };
    for (const std::string_view Eol : LineBreaks) {
        for (const auto& C : Cases) {
            const std::string Source = WithBreaks(C.Source, Eol);
            // The parser starts on the group because each source opens with '{'.
            const auto P = TCSSParser::CreateFromText(Source);
            ASSERT_EQ(P->FTokenKind, tkGroup) << Escaped(Source);
            P->TokenText();
            EXPECT_EQ(P->FDeclarations, C.Declarations) << Escaped(Source);
        }
    }
}

TEST(CSSParser, DeclarationsDescribeTheLastGroupWhoseTextWasAskedFor)
{
    // As with EnhHtml attributes, declarations follow only the last group whose text was asked
    // for. The comment and the word "h1 " leave them as they were, and the empty group "{}" clears
    // them.
    const auto P = TCSSParser::CreateFromText("p {a:1} /* c */ h1 {}");
    ASSERT_EQ(P->FTokenKind, tkWord);
    P->TokenText();
    EXPECT_TRUE(P->FDeclarations.empty());
    ASSERT_EQ(P->ReadToken(), tkGroup);
    EXPECT_EQ(P->TokenText(), "a:1");
    const std::vector<std::string> Group = {"a=1"};
    EXPECT_EQ(P->FDeclarations, Group);
    for (const uint8_t Kind : {tkComment, tkWord}) {
        ASSERT_EQ(P->ReadToken(), Kind);
        P->TokenText();
        EXPECT_EQ(P->FDeclarations, Group) << "after kind " << int(Kind);
    }
    ASSERT_EQ(P->ReadToken(), tkGroup);
    EXPECT_EQ(P->TokenText(), "");
    EXPECT_TRUE(P->FDeclarations.empty());
}

// ---------------------------------------------------------------------------
// TExpParser

const std::vector<TCase> ExpCases = {
    {"R", {{tkOperator, "R"}}},
    {"r", {{tkIdent, "r"}}},
    {"Rate", {{tkOperator, "R"}, {tkIdent, "ate"}}},
    {"AR aRr", {{tkIdent, "AR"}, {tkIdent, "aRr"}}},
    {"X2 log2x E2", {{tkIdent, "X2"}, {tkIdent, "log2x"}, {tkIdent, "E2"}}},
    {"X3", {{tkIdent, "X"}, {tkNumber, "3"}}},
    {"x_1", {{tkIdent, "x"}, {'_', "_"}, {tkNumber, "1"}}},
    {"e5", {{tkIdent, "e"}, {tkNumber, "5"}}},
    {"*+-/^", {{tkOperator, "*"}, {tkOperator, "+"}, {tkOperator, "-"}, {tkOperator, "/"}, {tkOperator, "^"}}},
    {"1.5e-3 1.5E+3", {{tkNumber, "1.5e-3"}, {tkNumber, "1.5E+3"}}},
    {"3-4", {{tkNumber, "3"}, {tkOperator, "-"}, {tkNumber, "4"}}},
    {"-1", {{tkOperator, "-"}, {tkNumber, "1"}}},
    {"2e3-1", {{tkNumber, "2e3"}, {tkOperator, "-"}, {tkNumber, "1"}}},
    {"2e", {{tkNumber, "2e"}}},
    {"1e+", {{tkNumber, "1e+"}}},
    {"1EE", {{tkNumber, "1E"}, {tkIdent, "E"}}},
    {"1e.5 1.2.3 1e5e2", {{tkNumber, "1e.5"}, {tkNumber, "1.2.3"}, {tkNumber, "1e5e2"}}},
    {".", {{tkNumber, "."}}},
    {".5x 2x", {{tkNumber, ".5"}, {tkIdent, "x"}, {tkNumber, "2"}, {tkIdent, "x"}}},
    {"(a]", {{tkGroup, "a"}}},
    {"[x)", {{tkGroup, "x"}}},
    {"(a (b) c)", {{tkGroup, "a (b) c"}}},
    {"()", {{tkGroup, ""}}},
    {"(", {{tkGroup, ""}}},
    {"((a)", {{tkGroup, "(a)"}}},
    {"(1 +\n2)", {{tkGroup, "1 +\n2"}}},
    {"(a;b\"c)", {{tkGroup, "a;b\"c"}}},
    {"(\"a)\")", {{tkGroup, "\"a"}, {tkQuoted, ")"}}},
    {"\"a\"\"b\"", {{tkQuoted, "a"}, {tkQuoted, "b"}}},
    {"\"\"", {{tkQuoted, ""}}},
    {"\"a;b(\"", {{tkQuoted, "a;b("}}},
    {"\"a\nb\"", {{tkQuoted, "a\nb"}}},
    {"\"open", {{tkQuoted, "open"}}},
    {"; note\nx", {{tkComment, "; note"}, {tkIdent, "x"}}},
    {"; one\n; two\nx", {{tkComment, "; one"}, {tkComment, "; two"}, {tkIdent, "x"}}},
    {"1 ;c \"x\" (y\n2", {{tkNumber, "1"}, {tkComment, ";c \"x\" (y"}, {tkNumber, "2"}}},
    {"; a\rb", {{tkComment, "; a"}, {tkIdent, "b"}}},
    {";", {{tkComment, ";"}}},
    {"a=b, c", {{tkIdent, "a"}, {'=', "="}, {tkIdent, "b"}, {',', ","}, {tkIdent, "c"}}},
    {"{}]) \xe9", {{'{', "{"}, {'}', "}"}, {']', "]"}, {')', ")"}, {0xe9, "\xe9"}}},
};

// The table expects the following. Groups open with '(' or '[', close with either, nest, and
// ignore quotes and ';' inside them. A quoted string ignores brackets and may span lines. A ';'
// comment keeps its ';' and ends at a line break or a lone CR. A '-' after a number is an operator
// unless it follows an 'e' or 'E'.
TEST(ExpParser, SplitsFormulaIntoTokens)
{
    ExpectTokens(ExpTokenizer, ExpCases);
}

// ---------------------------------------------------------------------------
// Line numbers and offsets

TEST(CustomParser, CountsOnlyLineFeedsBetweenTokens)
{
    const struct {
        const TTokenizer& T;
        std::string Source;
        std::vector<int32_t> Lines;
    } Cases[] = {
        {TextTokenizer, "a\n\n b\n", {1, 3}},
        {HtmlTokenizer, "<p\nclass=x>\ny", {1, 2}},
        {HtmlTokenizer, "<!--\n\n-->\n\n<b>", {1, 3}},
        {CssTokenizer, "/* a\nb */\nx", {1, 2}},
        {CssTokenizer, "{\na;\n}\ny", {1, 2}},
        {ExpTokenizer, "\"a\nb\"\nx", {1, 2}},
        {ExpTokenizer, "(1\n2)\nx", {1, 2}},
        {ExpTokenizer, "; c\nx", {1, 2}},
    };
    for (const std::string_view Eol : LineBreaks) {
        for (const auto& C : Cases) {
            const std::string Source = WithBreaks(C.Source, Eol);
            std::vector<int32_t> Lines;
            for (const Token& Tok : ReadAll(C.T, Source))
                if (Tok.Kind != tkEnd)
                    Lines.push_back(Tok.Line);
            EXPECT_EQ(Lines, C.Lines) << C.T.Name << " on " << Escaped(Source);
        }
    }
}

TEST(CustomParser, OffsetsCountFromWhereReadingStarted)
{
    TStringStream Stream("skip <b>x</b>");
    // The parser starts at byte 5 of the stream, so the "<b>" that stands at bytes 5 to 8 reports
    // offsets 0 to 3.
    Stream.SetPosition(5);
    const auto P = THtmlParser::Create(Stream);
    EXPECT_EQ(P->FTokenKind, tkTag);
    EXPECT_EQ(P->TokenOffset(), 0);
    EXPECT_EQ(P->TokenEndOffset(), 3);
    EXPECT_EQ(P->ReadToken(), tkWord);
    EXPECT_EQ(P->TokenOffset(), 3);
}

TEST(CustomParser, EmptyOrBlankSourceEndsAtOnce)
{
    for (const TTokenizer* T : AllTokenizers) {
        for (const std::string_view Eol : LineBreaks) {
            // "\x01" is included because control bytes below 33 count as blank. The single tkEnd
            // must stand at the source's size, on one line past each line feed.
            for (const std::string& Blank : {""s, " "s, "\n"s, " \t\n\n  \n\x01"s}) {
                const std::string Source = WithBreaks(Blank, Eol);
                const std::vector<Token> Expected = {
                    {tkEnd, "", static_cast<int32_t>(Source.size()), static_cast<int32_t>(Source.size()),
                     1 + LineFeeds(Source)}};
                EXPECT_EQ(ReadAll(*T, Source), Expected) << T->Name << " on " << Escaped(Source);
            }
        }
    }
}

TEST(CustomParser, ReadTokenAfterEndKeepsReturningEnd)
{
    const struct {
        const TTokenizer& T;
        std::string Source;
    } Cases[] = {
        {TextTokenizer, "a"},
        {HtmlTokenizer, "<b"},
        {HtmlTokenizer, "&amp"},
        {HtmlTokenizer, "a\0<b>"s},
        {EnhHtmlTokenizer, "<a x=1"},
        {CssTokenizer, "/* a"},
        {CssTokenizer, "{ a"},
        {ExpTokenizer, "\"a"},
        {ExpTokenizer, "(a"},
        {ExpTokenizer, "; a"},
    };
    for (const auto& C : Cases) {
        TStringStream Stream(C.Source);
        const auto P = C.T.Create(Stream, TLineLimit::llBuffer);
        while (P->FTokenKind != tkEnd)
            P->ReadToken();
        // Once at the end, further reads must neither move the offset nor produce text.
        const int32_t EndOffset = P->TokenOffset();
        for (int I = 0; I < 3; ++I) {
            EXPECT_EQ(P->ReadToken(), tkEnd) << C.T.Name << " on " << Escaped(C.Source);
            EXPECT_EQ(P->FTokenKind, tkEnd);
            EXPECT_EQ(P->TokenText(), "");
            EXPECT_EQ(P->TokenOffset(), EndOffset);
        }
    }
}

TEST(CustomParser, ZeroByteEndsTheSource)
{
    const struct {
        const TTokenizer& T;
        std::string Source;
        std::vector<Tk> Expected;
    } Cases[] = {
        {HtmlTokenizer, "\0<b>"s, {}},
        {HtmlTokenizer, "<b>x\0<i>"s, {{tkTag, "b"}, {tkWord, "x"}}},
        {HtmlTokenizer, "<b\0>y"s, {{tkTag, "b"}}},
        {HtmlTokenizer, "<!-- a\n\0b -->"s, {{tkComment, " a\n"}}},
        {HtmlTokenizer, "a \0 b"s, {{tkWord, "a "}}},
        {TextTokenizer, "a\n\0\nb"s, {{tkWord, "a"}}},
        {CssTokenizer, "{a\0}"s, {{tkGroup, "a"}}},
        {CssTokenizer, "/* a *\0/"s, {{tkComment, " a *"}}},
        {ExpTokenizer, "\"ab\0c\""s, {{tkQuoted, "ab"}}},
        {ExpTokenizer, "(a(\0))"s, {{tkGroup, "a("}}},
        {ExpTokenizer, "; c\0\nx"s, {{tkComment, "; c"}}},
    };
    for (const auto& C : Cases)
        EXPECT_EQ(KindsAndTexts(ReadAll(C.T, C.Source)), C.Expected) << C.T.Name << " on " << Escaped(C.Source);
}

TEST(CustomParser, ZeroByteEndsTheSourceAfterARefill)
{
    for (const TTokenizer* T : AllTokenizers) {
        for (const std::string_view Eol : LineBreaks) {
            for (const std::string& Body : {"x\n\0y"s, "x\ny\0z"s}) {
                // The expected tokens are those of the part before the zero, read on its own, so
                // nothing behind the zero may appear.
                const std::string Before = WithBreaks(Body.substr(0, Body.find('\0')), Eol);
                const std::vector<Token> Expected = ReadAll(*T, Before);
                // Shifts from 12 bytes before to 4 bytes past the buffer size place the zero and
                // the break before it on each side of the end of the first fill.
                for (size_t Shift = ParserBufferSize - 12; Shift <= ParserBufferSize + 4; ++Shift) {
                    const std::string Prefix = BlankLines(Shift, Eol);
                    const std::string Source = Prefix + WithBreaks(Body, Eol);
                    EXPECT_EQ(ReadAll(*T, Source), Shifted(Expected, Prefix))
                        << T->Name << " on " << Escaped(Body) << " behind " << Shift << " blanks";
                }
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Refills, long lines and large tokens

// A multi-line token moved across the end of the first fill, line by line,
// reads as it does from a source that fits one fill.
TEST(CustomParser, TokenStraddlingARefillReadsAsInOnePiece)
{
    // Each body has a token holding line breaks, and some are left open to the end, so the refill
    // must land inside the token, at its breaks and at its end.
    const struct {
        const TTokenizer& T;
        std::string Body;
    } Cases[] = {
        {TextTokenizer, "one two\nthree\nfour five\n"},
        {HtmlTokenizer, "<!--\none\ntwo\n-->x"},
        {HtmlTokenizer, "<p\nclass=\"a\"\nid=b>text</p\n>"},
        {HtmlTokenizer, "<#tag\nname=v\n>&amp;"},
        {HtmlTokenizer, "<!-- open\nto the\nend"},
        {EnhHtmlTokenizer, "<a\nhref=x>y"},
        {CssTokenizer, "/*\n * c\n */ h1"},
        {CssTokenizer, "p {\n color: red;\n margin: 0;\n}"},
        {CssTokenizer, "/* a *\n/ b */x"},
        {CssTokenizer, "{ open\nto the\nend"},
        {ExpTokenizer, "\"a\nb\nc\"x"},
        {ExpTokenizer, "(1 +\n(2 *\n3]\n)y"},
        {ExpTokenizer, "; c\n; d\ny"},
        {ExpTokenizer, "[open\nto the\nend"},
    };
    for (const std::string_view Eol : LineBreaks) {
        for (const auto& C : Cases) {
            const std::string Body = WithBreaks(C.Body, Eol);
            const std::vector<Token> InOnePiece = ReadAll(C.T, Body);
            // For a 20-byte body, Shift starts 24 bytes before the buffer size, so the whole body
            // fits the first fill. It goes on until the body starts 4 bytes into the second fill,
            // so every byte of the body lies at the fill's end once. Shift is a size_t, so the
            // arithmetic assumes each body is shorter than the buffer.
            for (size_t Shift = ParserBufferSize - Body.size() - 4; Shift <= ParserBufferSize + 4; ++Shift) {
                const std::string Prefix = BlankLines(Shift, Eol);
                const std::string Source = Prefix + Body;
                const std::vector<Token> Tokens = ReadAll(C.T, Source);
                EXPECT_EQ(Tokens, Shifted(InOnePiece, Prefix))
                    << C.T.Name << " on " << Escaped(Body) << " behind " << Shift << " blanks";
            }
        }
    }
}

TEST(CustomParser, TokenLargerThanTheBufferReadsAsOneToken)
{
    const struct {
        const TTokenizer& T;
        std::string Open, Close;
        int Kind;
        // The tag kinds keep the "p" of "<p" and the HTML comment keeps the "--" of "-->", so the
        // expected text is Lead + Content + Trail.
        std::string Lead, Trail; // what the text keeps of the delimiters
    } Cases[] = {
        {HtmlTokenizer, "<!--", "-->", tkComment, "", "--"}, {HtmlTokenizer, "<p", ">", tkTag, "p", ""},
        {HtmlTokenizer, "</p", ">", tkEndTag, "p", ""},      {HtmlTokenizer, "<#", ">", tkSpecialTag, "", ""},
        {CssTokenizer, "/*", "*/", tkComment, "", ""},       {CssTokenizer, "{", "}", tkGroup, "", ""},
        {ExpTokenizer, "\"", "\"", tkQuoted, "", ""},        {ExpTokenizer, "(", ")", tkGroup, "", ""},
    };
    for (const std::string_view Eol : LineBreaks) {
        const std::string E(Eol);
        std::string ManyLines;
        // Lines of under 50 bytes each until the content reaches 20000 bytes, several times the
        // buffer, so the token must span refills without any line near the limit.
        for (int I = 0; ManyLines.size() < 20000; ++I)
            ManyLines += E + "line " + std::to_string(I) + " of a long token: some text; more";
        // A line longer than the buffer that starts inside the token: read
        // only with the limit lifted, as a line between tokens is.
        const std::string LongLine = E + std::string(20000, 'w') + E;
        const struct {
            const std::string& Content;
            TLineLimit Limit;
        } Contents[] = {{ManyLines, TLineLimit::llBuffer}, {ManyLines, TLineLimit::llNone}, {LongLine, TLineLimit::llNone}};
        for (const auto& [Content, Limit] : Contents) {
            for (const auto& C : Cases) {
                // The layout "x", the token, then "y", each on its own line, gives exactly four
                // tokens with tkEnd.
                const std::string Source = "x" + E + C.Open + Content + C.Close + E + "y";
                SCOPED_TRACE(std::string(C.T.Name) + " with " + C.Open + Escaped(Content) + C.Close);
                const std::vector<Token> Tokens = ReadAll(C.T, Source, Limit);
                ASSERT_EQ(Tokens.size(), 4u);
                EXPECT_EQ(Tokens[1].Kind, C.Kind);
                EXPECT_EQ(Tokens[1].Text, C.Lead + Content + C.Trail);
                EXPECT_EQ(Tokens[2].Text, "y");
                EXPECT_TRUE(CheckSpans(C.T, Source, Tokens));
            }
        }
    }
}

TEST(CSSParser, RuleBlockOfThreeHundredLinesIsOneGroup)
{
    for (const std::string_view Eol : LineBreaks) {
        std::string Block;
        std::vector<std::string> Declarations;
        for (int I = 0; I < 300; ++I) {
            // The declaration list gets one "prop-I=value-I" for each line of the block.
            Block += std::string(Eol) + "  prop-" + std::to_string(I) + ": value-" + std::to_string(I) + ";";
            Declarations.push_back("prop-" + std::to_string(I) + "=value-" + std::to_string(I));
        }
        Block += Eol;
        Declarations.push_back("="); // the line break behind the last ";"
        const std::string Source = "body" + std::string(Eol) + "{" + Block + "}" + std::string(Eol) + "p";
        // The source must exceed one fill, so the group's text is read across at least one refill.
        ASSERT_GT(Source.size(), size_t{ParserBufferSize});
        const auto P = TCSSParser::CreateFromText(Source);
        ASSERT_EQ(P->ReadToken(), tkGroup);
        // The group starts after "body" and one line break, at 5 bytes under LF and 6 under CR LF.
        EXPECT_EQ(P->TokenOffset(), static_cast<int32_t>(4 + Eol.size()));
        EXPECT_EQ(P->TokenText(), Block);
        EXPECT_EQ(P->FDeclarations, Declarations);
        EXPECT_EQ(P->FLineNumber, 2);
        ASSERT_EQ(P->ReadToken(), tkWord);
        EXPECT_EQ(P->TokenText(), "p");
        EXPECT_EQ(P->TokenOffset(), static_cast<int32_t>(Source.size() - 1));
        EXPECT_EQ(P->FLineNumber, 3);
    }
}

// A line fails when it has ParserBufferSize bytes or more, its line break
// counted; a last line without a line break fails from ParserBufferSize bytes.
TEST(CustomParser, LineTooLongAtTheBufferSize)
{
    // By the rule above, 4094 bytes plus CR LF make 4096 and fail, while 4094 plus LF make 4095
    // and pass. A last line fails at 4096 bytes on its own, so the table is written for a
    // ParserBufferSize of 4096.
    const struct {
        size_t Length;
        std::string Break; // of the long line; "" for the last line
        bool TooLong;
    } Cases[] = {
        {4093, "\r\n", false}, {4094, "\r\n", true}, {4094, "\n", false}, {4095, "\n", true},
        {4095, "", false},     {4096, "", true},     {9000, "\r\n", true}, {9000, "\n", true},
        {9000, "", true},
    };
    for (const TTokenizer* T : AllTokenizers) {
        for (const std::string_view Eol : LineBreaks) {
            // The lines before the long one check that the error names the long line's own number,
            // 1, 2 or 8.
            for (const int LinesBefore : {0, 1, 7}) {
                for (const auto& C : Cases) {
                    std::string Source;
                    std::vector<std::string> Expected;
                    for (int I = 0; I < LinesBefore; ++I) {
                        Source += "a" + std::string(Eol);
                        Expected.push_back("a");
                    }
                    Source += std::string(C.Length, 'b') + C.Break;
                    Expected.push_back(std::string(C.Length, 'b'));
                    // A "c" follows only when the long line has a break, so a last line stays the
                    // last line of the source.
                    if (!C.Break.empty()) {
                        Source += "c";
                        Expected.push_back("c");
                    }
                    SCOPED_TRACE(std::string(T->Name) + ": " + std::to_string(LinesBefore) + " lines, then " +
                                 std::to_string(C.Length) + " bytes and " + Escaped(C.Break));
                    if (C.TooLong) {
                        EXPECT_EQ(ParserErrorOf(*T, Source), "Line too long on line " + std::to_string(LinesBefore + 1));
                    } else {
                        const std::vector<Token> Tokens = ReadAll(*T, Source);
                        EXPECT_EQ(Texts(Tokens), Expected);
                        EXPECT_TRUE(CheckSpans(*T, Source, Tokens));
                    }
                    // With the limit lifted, every case reads, even those of 9000 bytes, with the
                    // same texts and spans.
                    const std::vector<Token> Lifted = ReadAll(*T, Source, TLineLimit::llNone);
                    EXPECT_EQ(Texts(Lifted), Expected) << "with the limit lifted";
                    EXPECT_TRUE(CheckSpans(*T, Source, Lifted));
                }
            }
        }
    }
}

// The empty line lands at each place around the end of the first fill,
// its first byte included.
TEST(CustomParser, LineTooLongBehindAnEmptyLineNamesTheLongLine)
{
    for (const TTokenizer* T : AllTokenizers) {
        for (const std::string_view Eol : LineBreaks) {
            // The empty line's first byte moves from 8 bytes before to 2 bytes past the end of the
            // first fill.
            for (size_t Before = ParserBufferSize - 8; Before <= ParserBufferSize + 2; ++Before) {
                const std::string Prefix = ShortLines(Before, Eol);
                const std::string Source = Prefix + std::string(Eol) + std::string(5000, 'b') + std::string(Eol) + "c";
                EXPECT_EQ(ParserErrorOf(*T, Source), "Line too long on line " + std::to_string(LineFeeds(Prefix) + 2))
                    << T->Name << " with " << Before << " bytes before the empty line, " << Escaped(Eol);
            }
        }
    }
}

// A token on one line longer than the buffer is read from the start of its
// line, between tokens: the line is too long, whatever the token.
TEST(CustomParser, LineTooLongHoldingADelimitedToken)
{
    // The ";" case has no closing, because an expression comment ends at its line break.
    const struct {
        const TTokenizer& T;
        std::string Open, Close;
    } Cases[] = {
        {HtmlTokenizer, "<!--", "-->"}, {HtmlTokenizer, "<p ", ">"}, {CssTokenizer, "/*", "*/"},
        {CssTokenizer, "{", "}"},       {ExpTokenizer, "\"", "\""},  {ExpTokenizer, "(", ")"},
        {ExpTokenizer, ";", ""},
    };
    for (const std::string_view Eol : LineBreaks) {
        for (const auto& C : Cases) {
            const std::string Source =
                "x" + std::string(Eol) + C.Open + std::string(5000, 'w') + C.Close + std::string(Eol) + "y";
            EXPECT_EQ(ParserErrorOf(C.T, Source), "Line too long on line 2") << C.T.Name << " with " << C.Open;
            const std::vector<Token> Lifted = ReadAll(C.T, Source, TLineLimit::llNone);
            // With the limit lifted, the result is "x", the delimited token, "y" and tkEnd.
            EXPECT_EQ(Lifted.size(), 4u) << C.T.Name << " with " << C.Open;
            EXPECT_TRUE(CheckSpans(C.T, Source, Lifted));
        }
    }
}

// Whether a line is too long never depends on where it stands: a long line
// inside a comment is as too long as one after it (a minified style sheet's
// rule block is no exception). With the limit lifted, each is read whole,
// in pieces of any size.
TEST(CustomParser, LineTooLongInsideATokenOrAfterIt)
{
    for (const std::string_view Eol : LineBreaks) {
        const std::string E(Eol);
        // 100 is under the buffer and 6000 and 20000 are over it, both for the line inside the
        // comment and for the line after it.
        for (const size_t InToken : {100u, 6000u, 20000u}) {
            for (const size_t Long : {100u, 4200u, 20000u}) {
                SCOPED_TRACE(std::to_string(InToken) + "-byte line in the comment, then a " + std::to_string(Long) +
                             "-byte line, " + Escaped(Eol));
                const std::string Source =
                    "<!--" + E + std::string(InToken, 'c') + E + "-->" + E + std::string(Long, 'b') + E + "x";
                const std::string Error = ParserErrorOf(HtmlTokenizer, Source);
                if (InToken >= ParserBufferSize)
                    EXPECT_EQ(Error, "Line too long on line 1");
                else if (Long >= ParserBufferSize)
                    EXPECT_EQ(Error, "Line too long on line 2");
                else
                    EXPECT_EQ(Error, "");
                const std::vector<Token> Lifted = ReadAll(HtmlTokenizer, Source, TLineLimit::llNone);
                // The comment keeps the "--" of its closing "-->", as in HtmlDelimiters.
                EXPECT_EQ(Texts(Lifted), (std::vector<std::string>{E + std::string(InToken, 'c') + E + "--",
                                                                    std::string(Long, 'b'), "x"}));
                EXPECT_TRUE(CheckSpans(HtmlTokenizer, Source, Lifted));
                // Reads of 1000 bytes must give the same tokens, offsets and lines as reading from
                // the string stream.
                TTestStream Trickle(Source, 1000);
                std::vector<Token> Trickled;
                ReadInto(HtmlTokenizer, Trickle, Trickled, TLineLimit::llNone);
                EXPECT_EQ(Trickled, Lifted);
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Read failures

TEST(CustomParser, ReadFailureRaisesParserErrorWithTheStreamMessage)
{
    for (const TTokenizer* T : AllTokenizers) {
        for (const std::string_view Eol : LineBreaks) {
            // Six buffers of short lines, so a failure at any of the chosen points stops the
            // reading partway through.
            const std::string Source = ShortLines(6 * ParserBufferSize, Eol);
            const std::vector<Token> Whole = ReadAll(*T, Source);
            // 0 fails the first read. 100 fails during the first fill. 9000 and 20000 fail after
            // one or more full fills.
            for (const int64_t FailAt : {int64_t{0}, int64_t{100}, int64_t{9000}, int64_t{20000}}) {
                SCOPED_TRACE(std::string(T->Name) + " failing after " + std::to_string(FailAt) + " bytes");
                TTestStream Stream(Source, TTestStream::NoFailure, FailAt);
                std::vector<Token> Read;
                std::string Error;
                try {
                    ReadInto(*T, Stream, Read);
                } catch (const EParserError& E) {
                    Error = E.what();
                }
                // The parser's error keeps the stream's message at its start.
                EXPECT_TRUE(Error.starts_with(TTestStream::FailMessage)) << Escaped(Error);
                // Fewer tokens than the whole source shows that the failure was not taken for the
                // end of the source.
                ASSERT_LT(Read.size(), Whole.size()) << "the source must not end early without an error";
                // The tokens read before the failure must match the start of a full read, offsets
                // and lines included.
                EXPECT_TRUE(std::equal(Read.begin(), Read.end(), Whole.begin()));
                if (FailAt > ParserBufferSize) {
                    // When more than a buffer could be read before the failure, the test expects
                    // at least one token to have been reported first.
                    EXPECT_FALSE(Read.empty());
                }
            }
        }
    }
}

TEST(CustomParser, ReadFailureInsideATokenRaisesParserError)
{
    const struct {
        const TTokenizer& T;
        std::string Open, Close;
    } Cases[] = {
        {HtmlTokenizer, "<!--", "-->"}, {CssTokenizer, "{", "}"}, {ExpTokenizer, "\"", "\""}, {ExpTokenizer, "(", ")"},
    };
    for (const auto& C : Cases) {
        // The token holds 20000 bytes of short lines, so failures at 5000 and 15000 both fall
        // inside it.
        const std::string Source = "x\n" + C.Open + ShortLines(20000, "\n") + C.Close + "\ny";
        for (const int64_t FailAt : {int64_t{5000}, int64_t{15000}}) {
            TTestStream Stream(Source, TTestStream::NoFailure, FailAt);
            std::vector<Token> Read;
            std::string Error;
            try {
                ReadInto(C.T, Stream, Read);
            } catch (const EParserError& E) {
                Error = E.what();
            }
            EXPECT_TRUE(Error.starts_with(TTestStream::FailMessage)) << C.T.Name << ": " << Escaped(Error);
            // Only "x" is reported. The unfinished token must not be handed out as if it were
            // complete.
            ASSERT_EQ(Read.size(), 1u) << C.T.Name;
            EXPECT_EQ(Read[0].Text, "x");
        }
    }
}

// ---------------------------------------------------------------------------
// Text helpers

TEST(SplitFirstField, CutsTheFirstFieldOffTheText)
{
    // The table expects the text up to the first separator as the field, with the separator and
    // the rest left in Text. One leading separator is skipped first, so ",a,b" gives "a" and
    // leaves ",b", while ",,b" gives "" and leaves ",b".
    const struct {
        std::string Text, Separator, Field, Rest;
    } Cases[] = {
        {"", ",", "", ""},
        {",", ",", "", ""},
        {"a", ",", "a", ""},
        {"a,b", ",", "a", ",b"},
        {",a,b", ",", "a", ",b"},
        {",,b", ",", "", ",b"},
        {"shell32.dll,3", ",", "shell32.dll", ",3"},
        {"a href=x", " ", "a", " href=x"},
        {"a::b", "::", "a", "::b"},
    };
    for (const auto& C : Cases) {
        std::string Text = C.Text;
        EXPECT_EQ(SplitFirstField(Text, C.Separator), C.Field) << Escaped(C.Text);
        EXPECT_EQ(Text, C.Rest) << Escaped(C.Text);
    }
}

TEST(SplitFirstField, RepeatedCallsReturnTheFieldsInTurn)
{
    const struct {
        std::string Text, Separator;
        std::vector<std::string> Fields;
    } Cases[] = {
        {"a,b,c", ",", {"a", "b", "c"}},
        {"a,,b", ",", {"a", "", "b"}},
        {"a,", ",", {"a", ""}},
        {",,a", ",", {"", "a"}},
        {"  a", " ", {"", "a"}},
        {"x::y::", "::", {"x", "y", ""}},
    };
    for (const auto& C : Cases) {
        std::string Text = C.Text;
        std::vector<std::string> Fields;
        // Each call must shorten Text, and the size bound stops a call that never does. "a," gives
        // "a" and leaves ","; the next call skips that "," and gives "".
        while (!Text.empty() && Fields.size() <= C.Text.size())
            Fields.push_back(SplitFirstField(Text, C.Separator));
        EXPECT_EQ(Fields, C.Fields) << Escaped(C.Text);
    }
}

// The filters and the fuzzers take a token's delimiters from its tokenizer:
// they must be those its tokens have in the source (the tables above, which
// the generated sources below check against the tokens), for every kind.
TEST(CustomParser, EachTokenizerNamesTheDelimitersOfItsTokens)
{
    for (const TTokenizer* T : AllTokenizers) {
        // All 256 kinds are checked, including the one-byte kinds that the tables use as character
        // tokens.
        for (int Kind = 0; Kind < 256; ++Kind) {
            SCOPED_TRACE(std::string(T->Name) + ", kind " + std::to_string(Kind));
            const auto Row = std::find_if(T->Delimiters.begin(), T->Delimiters.end(),
                                          [&](const TDelimited& X) { return X.Kind == Kind; });
            if (Row == T->Delimiters.end()) {
                // A kind without a row must report no delimiters, or a filter would strip bytes
                // from a token that has none.
                const TDelimiters D = T->DelimitersOf(static_cast<uint8_t>(Kind), "x");
                EXPECT_TRUE(D.Open.empty() && D.Close.empty()) << Escaped(D.Open) << " " << Escaped(D.Close);
                continue;
            }
            // Every pairing of an opening and a closing is tried, such as "(x]" for an expression
            // group.
            for (const std::string& Open : Row->Opens) {
                for (const std::string& Close : Row->Closes) {
                    const TDelimiters D = T->DelimitersOf(static_cast<uint8_t>(Kind), Open + "x" + Close);
                    EXPECT_EQ(D.Open, Open);
                    EXPECT_EQ(D.Close, Close);
                }
            }
        }
    }
}

TEST(EscapeAndDelimit, EscapesAndRestoresTheSourceForm)
{
    // The table expects backslashes and braces to be escaped with a backslash, the delimiters of
    // tag, comment, group and quoted kinds to be added, and entity and one-byte kinds to be
    // written as they are, except a '}' kind.
    const struct {
        std::string Text;
        int Kind;
        std::string Result;
    } Cases[] = {
        {"", tkComment, "<!-->"},
        {" note --", tkComment, "<!-- note -->"},
        {"b class=x", tkTag, "<b class=x>"},
        {"b", tkEndTag, "</b>"},
        {"a+b", tkGroup, "(a+b)"},
        {"say", tkQuoted, "\"say\""},
        {"page", tkSpecialTag, "<#page>"},
        {"{x}", tkSpecialTag, "<#\\{x\\}>"},
        {"a\\b{c}", tkWord, "a\\\\b\\{c\\}"},
        {"\\\\", tkNumber, "\\\\\\\\"},
        {"&amp;", tkEntity, "&amp;"},
        {"&x", '&', "&x"},
        {"}", '}', "\\}"},
        {"\xe9", 0xe9, "\xe9"},
        {"\r\n\t", tkComment, "<!--\r\n\t>"},
    };
    for (const auto& C : Cases)
        EXPECT_EQ(EscapeAndDelimit(C.Text, static_cast<uint8_t>(C.Kind)), C.Result) << Escaped(C.Text) << " " << C.Kind;
}

TEST(Delimit, WrapsGroupsAndStringsWithoutEscaping)
{
    // Unlike EscapeAndDelimit, only groups and quoted strings are wrapped here, and nothing is
    // escaped. Tags and comments come back unchanged.
    const struct {
        std::string Text;
        int Kind;
        std::string Result;
    } Cases[] = {
        {"a\\{b}", tkGroup, "(a\\{b})"},
        {"", tkGroup, "()"},
        {"a\\b", tkQuoted, "\"a\\b\""},
        {"b", tkTag, "b"},
        {" c --", tkComment, " c --"},
        {"{x}", tkWord, "{x}"},
        {"; c", tkComment, "; c"},
    };
    for (const auto& C : Cases)
        EXPECT_EQ(Delimit(C.Text, static_cast<uint8_t>(C.Kind)), C.Result) << Escaped(C.Text) << " " << C.Kind;
}

// ---------------------------------------------------------------------------
// Properties over generated sources

struct TGrammar {
    std::vector<std::string> Pieces;   // "\n" stands for the line break
    std::vector<std::string> OpenEnds; // leave a token open at the end of the source
};

// Pieces with random white space between them (sometimes none), in short
// lines, over several buffer fills.
std::string Generate(const TGrammar& G, uint32_t Seed, std::string_view Eol)
{
    // The empty gaps let pieces run together into tokens that the list never names. "\x01", "\x0b"
    // and "\r " are white space that CheckSpans accepts.
    static const char* const Gaps[] = {"", "", " ", "  ", "\t", "\n", "\n", "\n  ", " \n\t", "\x01", "\x0b", "\r "};
    std::mt19937 Rng(Seed);
    const auto Pick = [&](const auto& List) -> const auto& { return List[Rng() % std::size(List)]; };
    // Each source is three to four buffers long, so several refills occur.
    const size_t Size = 3 * ParserBufferSize + Rng() % ParserBufferSize;
    std::string Out;
    while (Out.size() < Size) {
        Out += WithBreaks(Pick(G.Pieces), Eol);
        // Once the current line passes 60 bytes, a break is forced, which keeps every line far
        // below the line limit.
        const size_t LineStart = Out.rfind('\n') == std::string::npos ? 0 : Out.rfind('\n') + 1;
        Out += WithBreaks(Out.size() - LineStart > 60 ? "\n" : Pick(Gaps), Eol);
    }
    // Odd seeds end with a token left open, so half the sources test running to the end.
    if (Seed % 2)
        Out += WithBreaks(Pick(G.OpenEnds), Eol);
    return Out;
}

void CheckGeneratedSources(const TTokenizer& T, const TGrammar& G, const TTokenizer* Twin = nullptr)
{
    // Closed delimited tokens are summed over all 80 sources and checked at the end.
    int Closed = 0;
    for (const std::string_view Eol : LineBreaks) {
        for (uint32_t Seed = 1; Seed <= 40; ++Seed) {
            const std::string Source = Generate(G, Seed, Eol);
            SCOPED_TRACE(std::string(T.Name) + ", seed " + std::to_string(Seed) + ", " + Escaped(Eol));
            const std::vector<Token> Tokens = ReadAll(T, Source);
            // A broken span aborts this source's checks, since comparing its tokens further would
            // say nothing.
            ASSERT_TRUE(CheckSpans(T, Source, Tokens, &Closed));

            // The tokens do not depend on how many bytes each read hands out.
            TTestStream Trickle(Source, 1 + Seed % 13);
            std::vector<Token> Trickled;
            ReadInto(T, Trickle, Trickled);
            EXPECT_EQ(Trickled, Tokens);

            if (Twin) {
                // The twin must match token for token, offsets and lines included.
                EXPECT_EQ(ReadAll(*Twin, Source), Tokens) << Twin->Name;
            }
        }
    }
    // The text tokenizer has no delimited kinds, so its count stays 0 and is not checked.
    if (!T.Delimiters.empty()) {
        EXPECT_GT(Closed, 1000) << "the sources should hold many closed delimited tokens";
    }
}

TEST(TextParser, TokensCoverGeneratedSources)
{
    // The pieces are punctuation, words and numbers, and the source may end with "end" or a lone
    // "-".
    CheckGeneratedSources(TextTokenizer,
                          {{"word", "two words", "don't", "a-b", "a - b", "12.5", "-", "3em", "x,y", "!", "(x)", "*",
                            "_", "'", "\"", ".", "+", "&", "<", ">", "/", "{", "}", ";", ":", "\xe9", "\x80", "~"},
                           {"end", "-"}});
}

TEST(HtmlParser, TokensCoverGeneratedSources)
{
    // EnhHtml runs as the twin and must read every generated source exactly as THtmlParser does.
    CheckGeneratedSources(
        HtmlTokenizer,
        {{"<b>", "</b>", "<p class=\"x\">", "<a\nhref=\"y\"\ntitle='t'>", "<!-- note -->", "<!--\nblock\n  of text\n-->",
          "<!---->", "<!DOCTYPE html>", "<!-x", "<#include file=\"a b\">", "<#\nmulti\n>", "&amp;", "&#169;", "&nbsp",
          "&", "<", ">", "word", "two words", "don't", "a-b", "12.5", "-3e+2", "\xe9t\xe9", ",x", "x, y", "!", "\"q\"",
          "()", "*", "_", "'", ";", "/", "{}", "="},
         {"<!-- open\nend", "<b", "</", "<#x", "<", "<!", "&amp"}},
        &EnhHtmlTokenizer);
}

TEST(CSSParser, TokensCoverGeneratedSources)
{
    // The pieces include a lone "{" or "}" and comments split over lines, so groups may close far
    // from where they open.
    CheckGeneratedSources(CssTokenizer,
                          {{"h1", ".cls", "#id", "a:hover", "@media screen", "{ color: red; }",
                            "{\n  margin: 0;\n  padding: 1px 2px;\n}", "{}", "{", "}", "/* c */", "/*\n * block\n */",
                            "/**/", "/***/", "/* a *\n/ b */", "/", "*", "12px", "1.5em", "-webkit-x", ",", ";", ">", "+",
                            "~", "\"s\"", "'s'", "(", ")", "!important", "\xa0"},
                           {"/* open\nend", "{ open", "/*", "/* x *", "{"}});
}

TEST(ExpParser, TokensCoverGeneratedSources)
{
    // Brackets of both kinds and lone quotes let groups and strings open and close across many
    // pieces.
    CheckGeneratedSources(ExpTokenizer,
                          {{"x", "Rate", "R", "r", "AR", "X2", "log2x", "x_1", "1.5e-3", "2e", "1EE", "1e+", ".", "3-4",
                            "\"str\"", "\"multi\nline\"", "\"\"", "\"", "(a + b)", "[x (y] z)", "(\n 1 +\n 2\n)", "(",
                            ")", "]", "; comment", ";", "*", "+", "-", "/", "^", "=", ",", "\xe9", "_", "{", "}", "<",
                            "&", "!"},
                           {"\"open\nend", "(open", "[(a)", "; end", "("}});
}

} // namespace
