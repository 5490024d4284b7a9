// What the syntax-filter fuzzers check on every input. Three properties that
// hold for any bytes at all:
//
// - The body reads back to the source. Decoding the RTF (each "\par " a line
//   break, "\tab " a tab, "\'hh" and the escapes their byte, the group words
//   dropped) gives the source up to its first zero byte with each CR LF as LF:
//   nothing lost, nothing added, every brace and backslash of the source
//   escaped, and so exactly one "\par " per line break. The body is also made
//   only of what the filters write: groups one deep that open with a known
//   control word, and no other control word. Streamed in pieces, read in
//   place, or written as markwright-rtf writes a document, it is the same.
// - The tokens do not depend on how the stream hands out the bytes. The same
//   source read whole and read in small pieces of varying size gives the same
//   tokens, offsets, texts and line numbers; every token's span in the source
//   is its text between its delimiters (the closing one missing only at the
//   end of the source), and only white space lies between tokens.
// - The only failure is "Line too long", and only for a source that has a line
//   of ParserBufferSize bytes or more. With the limit lifted nothing fails,
//   and the body is the same. A stream that fails part-way fails the
//   tokenizer with the stream's message after correct tokens only.
//
// An input of several lines is also run behind a line of white space whose
// length it chooses itself, so that the first refill boundary lands on one of
// its own line feeds, inside a token that spans it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "colour/Filters.h"
#include "colour/RtfConv.h"
#include "parse/Newparse.h"
#include "base/Classes.h"

namespace FilterChecks {

[[noreturn]] inline void Fail(const std::string& What, std::string_view Source)
{
    std::fprintf(stderr, "\n*** filter check failed: %s\n*** source (%zu bytes)\n", What.c_str(), Source.size());
    std::abort();
}

inline void Check(bool Holds, const std::string& What, std::string_view Source)
{
    if (!Holds)
        Fail(What, Source);
}

inline uint64_t Hash(std::string_view Bytes)
{
    uint64_t H = 14695981039346656037ULL;
    for (const char C : Bytes)
        H = (H ^ static_cast<unsigned char>(C)) * 1099511628211ULL;
    return H;
}

// The bytes a tokenizer sees: up to the first zero, which ends the source.
inline std::string_view DataOf(std::string_view Source)
{
    return Source.substr(0, std::min(Source.find('\0'), Source.size()));
}

// True when a line, its line feed counted, has ParserBufferSize bytes or more.
inline bool HasLongLine(std::string_view Source)
{
    for (size_t Start = 0; Start < Source.size();) {
        const size_t Feed = Source.find('\n', Start);
        const size_t End = Feed == std::string_view::npos ? Source.size() : Feed + 1;
        if (End - Start >= static_cast<size_t>(ParserBufferSize))
            return true;
        Start = End;
    }
    return false;
}

inline bool IsLineTooLong(const std::string& Message)
{
    const std::string_view Prefix = "Line too long on line ";
    if (Message.size() <= Prefix.size() || Message.compare(0, Prefix.size(), Prefix) != 0)
        return false;
    return Message.find_first_not_of("0123456789", Prefix.size()) == std::string::npos;
}

// ---------------------------------------------------------------------------
// Streams

// Hands its bytes out in pieces of 1 to a few hundred bytes, as a pipe would,
// and from FailAt on (when given) fails as an unreadable medium does.
class TPieceStream : public TStream {
public:
    static constexpr const char* FailureMessage = "Cannot read the source: input/output error";

    TPieceStream(std::string_view Data, uint64_t Seed, int64_t FailAt = -1)
        : FData(Data), FState(Seed | 1), FFailAt(FailAt)
    {
    }

    int64_t Read(void* Buffer, int64_t Count) override
    {
        if (FFailAt >= 0 && FPosition >= FFailAt)
            throw EReadError(FailureMessage);
        int64_t N = std::min<int64_t>(Count, Size() - FPosition);
        N = std::min<int64_t>(N, PieceSize());
        if (FFailAt >= 0)
            N = std::min<int64_t>(N, FFailAt - FPosition);
        if (N <= 0)
            return 0;
        std::memcpy(Buffer, FData.data() + FPosition, static_cast<size_t>(N));
        FPosition += N;
        return N;
    }
    int64_t Write(const void*, int64_t) override { throw EStreamError("Stream write error"); }
    int64_t Position() const override { return FPosition; }
    void SetPosition(int64_t Value) override { FPosition = Value; }
    int64_t Size() const override { return static_cast<int64_t>(FData.size()); }

private:
    int64_t PieceSize()
    {
        FState ^= FState << 13;
        FState ^= FState >> 7;
        FState ^= FState << 17;
        switch (FState % 4) {
        case 0:
            return 1;
        case 1:
            return 1 + static_cast<int64_t>((FState >> 8) % 16);
        case 2:
            return 1 + static_cast<int64_t>((FState >> 8) % 700);
        default:
            return 1 << 20;
        }
    }

    std::string_view FData;
    uint64_t FState;
    int64_t FFailAt;
    int64_t FPosition = 0;
};

// ---------------------------------------------------------------------------
// Reading a body back

// The text a filter's body shows, or the reason it is not a body that the
// filters could have written.
struct TDecoded {
    std::string Text;
    std::string Fault;
};

// LastColour: the highest colour number of the document's colour table.
inline bool IsKnownControlWord(std::string_view Word, char LastColour)
{
    switch (Word.size()) {
    case 1:
        return Word == "i" || Word == "b";
    case 3:
        return Word == "par" || Word == "tab" ||
               (Word[0] == 'c' && Word[1] == 'f' && Word[2] >= '0' && Word[2] <= LastColour);
    case 4:
        return Word == "fs18";
    default:
        return false;
    }
}

inline int HexValue(char C)
{
    if (C >= '0' && C <= '9')
        return C - '0';
    if (C >= 'a' && C <= 'f')
        return C - 'a' + 10;
    return -1;
}

inline TDecoded DecodeBody(std::string_view Body, char LastColour = '4')
{
    TDecoded D;
    D.Text.reserve(Body.size());
    const auto Fault = [&](const std::string& Why, size_t At) {
        D.Fault = Why + " at body offset " + std::to_string(At);
        return D;
    };
    int Depth = 0;
    for (size_t I = 0; I < Body.size();) {
        const char C = Body[I];
        if (C == '{') {
            if (++Depth > 1)
                return Fault("a group inside a group", I);
            if (I + 1 >= Body.size() || Body[I + 1] != '\\' || I + 2 >= Body.size() || Body[I + 2] < 'a' ||
                Body[I + 2] > 'z')
                return Fault("a group that does not open with a control word", I);
            ++I;
        } else if (C == '}') {
            if (--Depth < 0)
                return Fault("an unbalanced closing brace", I);
            ++I;
        } else if (C != '\\') {
            D.Text += C;
            ++I;
        } else if (I + 1 >= Body.size()) {
            return Fault("a backslash at the end", I);
        } else if (const char Next = Body[I + 1]; Next == '\\' || Next == '{' || Next == '}') {
            D.Text += Next;
            I += 2;
        } else if (Next == '\'') {
            if (I + 3 >= Body.size() || HexValue(Body[I + 2]) < 0 || HexValue(Body[I + 3]) < 0)
                return Fault("a hex escape without two lower-case hex digits", I);
            D.Text += static_cast<char>(HexValue(Body[I + 2]) * 16 + HexValue(Body[I + 3]));
            I += 4;
        } else if (Next >= 'a' && Next <= 'z') {
            size_t End = I + 1;
            while (End < Body.size() && Body[End] >= 'a' && Body[End] <= 'z')
                ++End;
            while (End < Body.size() && Body[End] >= '0' && Body[End] <= '9')
                ++End;
            const std::string_view Word = Body.substr(I + 1, End - I - 1);
            if (!IsKnownControlWord(Word, LastColour))
                return Fault("the unknown control word \\" + std::string(Word), I);
            const bool Delimited = End < Body.size() && Body[End] == ' ';
            if (Word == "par" || Word == "tab") {
                if (!Delimited)
                    return Fault("\\" + std::string(Word) + " without its space", I);
                D.Text += Word == "par" ? '\n' : '\t';
            }
            I = End + (Delimited ? 1 : 0);
        } else {
            return Fault("an unknown control symbol", I);
        }
    }
    if (Depth != 0)
        return Fault("an unclosed group", Body.size());
    return D;
}

// What the body must show for Source: its data with each CR LF as LF.
inline std::string ShownText(std::string_view Source)
{
    const std::string_view Data = DataOf(Source);
    std::string Text;
    Text.reserve(Data.size());
    for (size_t I = 0; I < Data.size(); ++I)
        if (!(Data[I] == '\r' && I + 1 < Data.size() && Data[I + 1] == '\n'))
            Text += Data[I];
    return Text;
}

inline size_t FirstDifference(std::string_view A, std::string_view B)
{
    size_t I = 0;
    while (I < A.size() && I < B.size() && A[I] == B[I])
        ++I;
    return I;
}

// The filter's body for Source, checked; empty Error when it has one.
struct TFiltered {
    std::string Body;
    std::string Error;
};

// The body reads back to the source's text and is well formed.
inline void CheckShowsSource(const std::string& Body, std::string_view Source, char LastColour = '4')
{
    const TDecoded D = DecodeBody(Body, LastColour);
    Check(D.Fault.empty(), "the body is malformed: " + D.Fault, Source);
    const std::string Expected = ShownText(Source);
    if (D.Text != Expected) {
        const size_t At = FirstDifference(D.Text, Expected);
        Fail("the body shows other text than the source, from shown offset " + std::to_string(At) + " (shown " +
                 std::to_string(D.Text.size()) + " bytes, source " + std::to_string(Expected.size()) + ")",
             Source);
    }
}

template <class TSyntaxFilter>
TFiltered CheckFilter(std::string_view Source)
{
    // With the line limit lifted, as in the editor, nothing fails.
    const std::string Lifted = TSyntaxFilter(std::string(Source), TLineLimit::llNone).GetRtf();
    CheckShowsSource(Lifted, Source);

    TFiltered R;
    try {
        R.Body = TSyntaxFilter(std::string(Source)).GetRtf();
    } catch (const EParserError& E) {
        R.Error = E.Message();
    }
    if (!R.Error.empty()) {
        Check(IsLineTooLong(R.Error), "unexpected tokenizer error: " + R.Error, Source);
        Check(HasLongLine(Source), "\"" + R.Error + "\" for a source without a long line", Source);
        return R;
    }
    // A first line too long for the buffer is read from its start by the
    // first refill, so it always fails.
    const size_t FirstFeed = Source.find('\n');
    const size_t FirstLine = FirstFeed == std::string_view::npos ? Source.size() : FirstFeed + 1;
    Check(FirstLine < static_cast<size_t>(ParserBufferSize), "no error for a first line too long", Source);
    Check(R.Body == Lifted, "lifting the line limit changes the body", Source);
    return R;
}

// ---------------------------------------------------------------------------
// Tokens

struct TToken {
    uint8_t Kind;
    int32_t Offset;
    int32_t EndOffset;
    int32_t Line;
    std::string Text;
    bool operator==(const TToken&) const = default;
};

inline std::string Describe(const TToken& T)
{
    return "kind " + std::to_string(T.Kind) + " at " + std::to_string(T.Offset) + ".." + std::to_string(T.EndOffset) +
           " line " + std::to_string(T.Line) + " text of " + std::to_string(T.Text.size()) + " bytes";
}

inline std::string Differs(const char* Run, size_t I, const TToken& Got, const TToken& Expected)
{
    return std::string(Run) + ": token " + std::to_string(I) + " is " + Describe(Got) + ", read whole " +
           Describe(Expected);
}

struct TTrace {
    std::vector<TToken> Tokens;
    std::string Error;
};

template <class TParser>
TTrace Tokenize(TStream& Stream)
{
    TTrace Trace;
    try {
        const std::unique_ptr<TParser> Parser = TParser::Create(Stream);
        for (;;) {
            const uint8_t Kind = Parser->FTokenKind;
            Trace.Tokens.push_back(
                {Kind, Parser->TokenOffset(), Parser->TokenEndOffset(), Parser->FLineNumber, Parser->TokenText()});
            if (Kind == tkEnd)
                break;
            Parser->ReadToken();
        }
        Parser->ReadToken();
        Trace.Tokens.push_back({Parser->FTokenKind, Parser->TokenOffset(), Parser->TokenEndOffset(),
                                Parser->FLineNumber, Parser->TokenText()});
    } catch (const EParserError& E) {
        Trace.Error = E.Message();
    }
    return Trace;
}

// Span and gap rules for a trace that TParser read from Source without
// error: every token's span is its text between the delimiters that TParser
// names for it.
template <class TParser>
void CheckSpans(const TTrace& Trace, std::string_view Source)
{
    const std::string_view Data = DataOf(Source);
    int32_t Previous = 0;
    int32_t Line = 1;
    for (size_t I = 0; I < Trace.Tokens.size(); ++I) {
        const TToken& T = Trace.Tokens[I];
        const std::string Where = "token " + std::to_string(I) + " (kind " + std::to_string(T.Kind) + ", offset " +
                                  std::to_string(T.Offset) + ")";
        Check(Previous <= T.Offset && T.Offset <= T.EndOffset && static_cast<size_t>(T.EndOffset) <= Data.size(),
              Where + ": span out of order", Source);
        for (int32_t G = Previous; G < T.Offset; ++G) {
            const auto C = static_cast<unsigned char>(Data[G]);
            Check(C >= 1 && C <= ' ', Where + ": a token byte left between tokens", Source);
            Line += C == '\n';
        }
        Check(T.Line == Line, Where + ": line " + std::to_string(T.Line) + ", white space gives " + std::to_string(Line),
              Source);
        const std::string_view Span = Data.substr(T.Offset, T.EndOffset - T.Offset);
        if (T.Kind == tkEnd) {
            Check(static_cast<size_t>(T.Offset) == Data.size() && Span.empty() && T.Text.empty(),
                  Where + ": the end is not at the end of the data", Source);
            Previous = T.Offset;
            continue;
        }
        Check(!Span.empty(), Where + ": an empty token", Source);
        const TDelimiters D = TParser::DelimitersOf(T.Kind, Span);
        Check(Span.substr(0, D.Open.size()) == D.Open, Where + ": the span does not open with its delimiter", Source);
        Check(Span.substr(D.Open.size(), T.Text.size()) == T.Text, Where + ": the text is not the span's", Source);
        const std::string_view Rest = Span.substr(std::min(Span.size(), D.Open.size() + T.Text.size()));
        if (D.Open.empty())
            Check(Rest.empty(), Where + ": the span is longer than the text", Source);
        else if (Rest.empty())
            Check(static_cast<size_t>(T.EndOffset) == Data.size(), Where + ": open before the end of the data",
                  Source);
        else
            Check(Rest == D.Close, Where + ": the span does not close with its delimiter", Source);
        Previous = T.EndOffset;
    }
}

// Reads Source whole and in pieces, once more with a failing stream, and
// checks that the tokens agree and keep to the span rules.
template <class TParser, class TPieceParser>
void CheckTokens(std::string_view Source)
{
    const uint64_t Seed = Hash(Source);
    TMemoryView Whole(Source.data(), static_cast<int64_t>(Source.size()));
    const TTrace Reference = Tokenize<TParser>(Whole);
    if (Reference.Error.empty()) {
        CheckSpans<TParser>(Reference, Source);
    } else {
        Check(IsLineTooLong(Reference.Error), "unexpected tokenizer error: " + Reference.Error, Source);
        Check(HasLongLine(Source), "\"" + Reference.Error + "\" for a source without a long line", Source);
    }

    TPieceStream Pieces(Source, Seed);
    const TTrace Pieced = Tokenize<TPieceParser>(Pieces);
    Check(Pieced.Error == Reference.Error, "read in pieces: error \"" + Pieced.Error + "\", whole: \"" +
                                               Reference.Error + "\"", Source);
    Check(Pieced.Tokens.size() == Reference.Tokens.size(), "read in pieces: another number of tokens", Source);
    for (size_t I = 0; I < Pieced.Tokens.size(); ++I)
        if (!(Pieced.Tokens[I] == Reference.Tokens[I]))
            Fail(Differs("read in pieces", I, Pieced.Tokens[I], Reference.Tokens[I]), Source);

    if (Source.empty())
        return;
    const auto FailAt = static_cast<int64_t>((Seed >> 20) % Source.size());
    TPieceStream Failing(Source, Seed >> 7, FailAt);
    const TTrace Failed = Tokenize<TParser>(Failing);
    Check(Failed.Tokens.size() <= Reference.Tokens.size(), "failing stream: more tokens than the source has", Source);
    for (size_t I = 0; I < Failed.Tokens.size(); ++I)
        if (!(Failed.Tokens[I] == Reference.Tokens[I]))
            Fail(Differs("failing stream", I, Failed.Tokens[I], Reference.Tokens[I]), Source);
    const std::string StreamFailure = std::string(TPieceStream::FailureMessage) + " on line ";
    const bool ReportsStream = Failed.Error.compare(0, StreamFailure.size(), StreamFailure) == 0;
    Check(Failed.Error.empty() || ReportsStream || Failed.Error == Reference.Error,
          "failing stream: unexpected error \"" + Failed.Error + "\"", Source);
    // The tokenizer has to read every byte up to the end of the data.
    if (static_cast<size_t>(FailAt) < DataOf(Source).size())
        Check(!Failed.Error.empty(), "failing stream: the failure went unreported", Source);
}

// ---------------------------------------------------------------------------
// The conversion format

// Loads Source through the conversion as the edit control does, twice, in
// pieces of varying size, and checks that the document is the template
// around the filter's body.
template <class TSyntaxConversion>
void CheckConversion(std::string_view Source, const TFiltered& Filtered, const char* Template)
{
    const uint64_t Seed = Hash(Source) * 31 + 7;
    const std::string Expected = FillTemplate(Template, Filtered.Body);
    TSyntaxConversion Conversion;
    TPieceStream Stream(Source, Seed);
    std::vector<char> Buffer(8192);
    // A second load on the same conversion, for the start of a load told
    // apart from the end of the last one; worth its time on short sources.
    const int Loads = Source.size() < 1024 ? 2 : 1;
    for (int Load = 0; Load < Loads; ++Load) {
        Stream.SetPosition(0);
        std::string Document;
        try {
            for (uint64_t Draw = Seed + static_cast<uint64_t>(Load);;) {
                Draw = Draw * 6364136223846793005ULL + 1442695040888963407ULL;
                const int Count = 1 + static_cast<int>((Draw >> 33) % Buffer.size());
                const int N = Conversion.ConvertReadStream(Stream, Buffer.data(), Count);
                Check(N >= 0 && N <= Count, "the conversion handed out more than asked", Source);
                if (N == 0)
                    break;
                Document.append(Buffer.data(), static_cast<size_t>(N));
                Check(Document.size() <= Expected.size(), "the conversion hands out more than the document",
                      Source);
            }
        } catch (const EParserError& E) {
            Check(E.Message() == Filtered.Error, "the conversion fails with \"" + E.Message() +
                                                     "\", the filter with \"" + Filtered.Error + "\"",
                  Source);
            return;
        }
        Check(Filtered.Error.empty(), "the conversion succeeds where the filter fails", Source);
        Check(Document == Expected, "load " + std::to_string(Load + 1) + ": the document is not the template around the body",
              Source);
    }

    // The document as markwright-rtf streams it: the same bytes, or, when
    // the text cannot be coloured, the same error before any byte.
    std::string Streamed;
    try {
        Conversion.WriteDocument(Source, [&](std::string_view Piece) { Streamed += Piece; });
        Check(Filtered.Error.empty(), "the streamed document succeeds where the filter fails", Source);
        Check(Streamed == Expected, "the streamed document is not the loaded one", Source);
    } catch (const EParserError& E) {
        Check(E.Message() == Filtered.Error, "the streamed document fails with \"" + E.Message() +
                                                 "\", the filter with \"" + Filtered.Error + "\"",
              Source);
        Check(Streamed.empty(), "the streamed document wrote pieces before failing", Source);
    }
}

// The filter streamed in small pieces on the source in place: the pieces,
// each but the last at least the piece size, make up the body.
template <class TSyntaxFilter>
void CheckStreamedBody(std::string_view Source, const TFiltered& Filtered)
{
    const size_t PieceSize = 1 + Hash(Source) % 64;
    std::string Body;
    bool ShortPiece = false;
    try {
        TSyntaxFilter(TBorrowedText{Source}).StreamRtf(
            [&](std::string_view Piece) {
                Check(!ShortPiece, "a short piece before the last", Source);
                ShortPiece = Piece.size() < PieceSize;
                Body += Piece;
            },
            PieceSize);
    } catch (const EParserError& E) {
        Check(E.Message() == Filtered.Error, "streamed, the filter fails with \"" + E.Message() + "\"", Source);
        return;
    }
    Check(Filtered.Error.empty(), "streamed, the filter succeeds where it failed", Source);
    Check(Body == Filtered.Body, "the streamed body is not the body", Source);
}

// All of the above for one filter, its tokenizer and its conversion format.
template <class TSyntaxFilter, class TParser, class TPieceParser, class TSyntaxConversion>
void CheckAll(const uint8_t* Data, size_t Size, const char* Template)
{
    const std::string_view Source(reinterpret_cast<const char*>(Data), Size);
    const TFiltered Filtered = CheckFilter<TSyntaxFilter>(Source);
    // A load hands the filter the bytes before the first zero, which the
    // tokenizer stops at anyway: the same body unless a long line behind the
    // zero failed the whole source.
    const std::string_view Loaded = DataOf(Source);
    if (Loaded.size() == Source.size()) {
        CheckConversion<TSyntaxConversion>(Source, Filtered, Template);
    } else {
        const TFiltered Truncated = CheckFilter<TSyntaxFilter>(Loaded);
        Check(!Filtered.Error.empty() || Truncated.Body == Filtered.Body,
              "the body changes when the bytes behind a zero are cut off", Source);
        CheckConversion<TSyntaxConversion>(Source, Truncated, Template);
    }
    CheckStreamedBody<TSyntaxFilter>(Source, Filtered);
    CheckTokens<TParser, TPieceParser>(Source);

    const uint64_t Seed = Hash(Source);
    if (Source.find('\n') == std::string_view::npos || Seed % 2 != 0)
        return;
    // The first fill ends behind the last line feed among its first
    // ParserBufferSize - 1 bytes: one of the source's own, before Reach.
    const size_t Reach = 1 + (Seed >> 8) % std::min(Source.size(), static_cast<size_t>(ParserBufferSize - 2));
    std::string Shifted(ParserBufferSize - 1 - Reach, ' ');
    Shifted.back() = '\n';
    Shifted += Source;
    CheckFilter<TSyntaxFilter>(Shifted);
    CheckTokens<TParser, TPieceParser>(Shifted);
}

} // namespace FilterChecks
