#include "colour/Filters.h"

#include <array>
#include <cassert>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/RtfEscape.h"
#include "colour/Styles.h"
#include "parse/Newparse.h"

namespace {

// The group openers of one kind of document, written once from the style
// table: the filters' loops only append them.
class TRtfOpeners {
public:
    // Only the document's own kinds: another kind's colour has no place in
    // its colour table, and is never written in it.
    explicit TRtfOpeners(const TDocumentStyles& Document)
    {
        for (const TStyleKind Kind : Document.Kinds)
            FOpen[static_cast<size_t>(Kind)] = RtfGroupOpen(Document, Kind);
    }
    std::string_view operator[](TStyleKind Kind) const { return FOpen[static_cast<size_t>(Kind)]; }

private:
    std::array<std::string, StyleKindCount> FOpen;
};

const TRtfOpeners& HtmlOpeners()
{
    static const TRtfOpeners Openers(HtmlDocumentStyles);
    return Openers;
}

const TRtfOpeners& PageOpeners()
{
    static const TRtfOpeners Openers(PageDocumentStyles);
    return Openers;
}

const TRtfOpeners& ExprOpeners()
{
    static const TRtfOpeners Openers(ExprDocumentStyles);
    return Openers;
}

constexpr std::array<bool, 256> MakeRtfSpecials()
{
    std::array<bool, 256> Table{};
    for (const unsigned char C : RtfSpecialBytes)
        Table[C] = true;
    Table['\r'] = Table['\n'] = true;
    return Table;
}

constexpr std::array<bool, 256> RtfSpecials = MakeRtfSpecials();

// The bytes that AppendRtfText does not copy as they are.
inline bool IsRtfSpecial(char C)
{
    return RtfSpecials[static_cast<unsigned char>(C)];
}

// The first of them in [P, End), or End. Most token text has none.
inline const char* FindRtfSpecial(const char* P, const char* End)
{
#if defined(__SSE2__)
    const __m128i Cr = _mm_set1_epi8('\r'), Lf = _mm_set1_epi8('\n');
    for (; End - P >= 16; P += 16) {
        const __m128i Bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(P));
        __m128i Found = _mm_or_si128(_mm_cmpeq_epi8(Bytes, Cr), _mm_cmpeq_epi8(Bytes, Lf));
        for (const char Special : RtfSpecialBytes)
            Found = _mm_or_si128(Found, _mm_cmpeq_epi8(Bytes, _mm_set1_epi8(Special)));
        if (const int Mask = _mm_movemask_epi8(Found))
            return P + __builtin_ctz(static_cast<unsigned>(Mask));
    }
#endif
    while (P < End && !IsRtfSpecial(*P))
        ++P;
    return P;
}

// A token of one of RTF's own bytes: the tokenizers give each its own kind,
// the byte's code.
inline bool IsRtfSpecialToken(uint8_t Kind)
{
    return IsRtfSpecial(static_cast<char>(Kind));
}

// A token that the filter does not colour: as it is, or escaped when it is
// one of RTF's own bytes.
inline void AppendPlainToken(std::string& Out, uint8_t Kind, std::string_view T)
{
    if (IsRtfSpecialToken(Kind))
        Out += '\\';
    Out += T;
}

bool HasClosingDelimiter(const TCustomParser& Parser, size_t OpenLength, size_t TextLength)
{
    const auto Span = static_cast<size_t>(Parser.TokenEndOffset() - Parser.TokenOffset());
    return Span > OpenLength + TextLength;
}

// AppendRtfText from the first byte that it does not copy as it is.
void AppendSpecialRtfText(std::string& Out, std::string_view Text, const char* P)
{
    const char* const End = Text.data() + Text.size();
    Out.append(Text.data(), static_cast<size_t>(P - Text.data()));
    for (;;) {
        const char C = *P++;
        switch (C) {
        case '\r':
            if (P < End && *P == '\n') {
                ++P;
                Out += RtfLineBreak;
            } else {
                AppendRtfHex(Out, '\r');
            }
            break;
        case '\n':
            Out += RtfLineBreak;
            break;
        default:
            AppendRtfEscaped(Out, C);
        }
        const char* const Run = P;
        P = FindRtfSpecial(P, End);
        Out.append(Run, static_cast<size_t>(P - Run));
        if (P == End)
            return;
    }
}


// The bytes that AppendLaidOutText does not copy as they are: RTF's own,
// and every control byte.
constexpr std::array<bool, 256> MakeLayoutSpecials()
{
    std::array<bool, 256> Table = MakeRtfSpecials();
    for (int C = 0; C < ' '; ++C)
        Table[C] = true;
    return Table;
}

constexpr std::array<bool, 256> LayoutSpecials = MakeLayoutSpecials();

// Plain text as the layout rule writes the white space between tokens: line
// breaks as "\par ", tabs as "\tab ", other control bytes as "\'hh"; and
// the rest escaped, as token text is.
void AppendLaidOutText(std::string& Out, std::string_view Text)
{
    const char* P = Text.data();
    const char* const End = P + Text.size();
    for (;;) {
        const char* Run = P;
        while (P < End && !LayoutSpecials[static_cast<unsigned char>(*P)])
            ++P;
        Out.append(Run, static_cast<size_t>(P - Run));
        if (P == End)
            return;
        const char C = *P++;
        switch (C) {
        case '\\':
        case '{':
        case '}':
            AppendRtfEscaped(Out, C);
            break;
        case '\t':
            Out += RtfTab;
            break;
        case '\n':
            Out += RtfLineBreak;
            break;
        case '\r':
            if (P < End && *P == '\n') {
                ++P;
                Out += RtfLineBreak;
                break;
            }
            [[fallthrough]];
        default:
            AppendRtfHex(Out, static_cast<unsigned char>(C));
        }
    }
}

// Whether text that follows a control word must be parted from it by a space.
inline bool ContinuesControlWord(char C)
{
    return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9') || C == '-' || C == ' ';
}

// The first line of ParserBufferSize bytes or more, its line feed counted,
// fails as the tokenizers fail on it.
void CheckLineLengths(std::string_view Text)
{
    int32_t Line = 1;
    for (size_t Start = 0; Start < Text.size(); ++Line) {
        const void* Feed = std::memchr(Text.data() + Start, '\n', Text.size() - Start);
        const size_t End = Feed ? static_cast<size_t>(static_cast<const char*>(Feed) - Text.data()) + 1 : Text.size();
        if (End - Start >= static_cast<size_t>(ParserBufferSize))
            throw EParserError("Line too long on line " + std::to_string(Line));
        Start = End;
    }
}

} // namespace

void AppendRtfText(std::string& Out, std::string_view Text)
{
    const char* P = FindRtfSpecial(Text.data(), Text.data() + Text.size());
    if (P == Text.data() + Text.size()) {
        Out.append(Text);
        return;
    }
    AppendSpecialRtfText(Out, Text, P);
}


std::string TFilter::GetRtf() &
{
    Render();
    return FRtf;
}

std::string TFilter::GetRtf() &&
{
    Render();
    return std::move(FRtf);
}

void TFilter::StreamRtf(const TRtfSink& Sink, size_t PieceSize)
{
    FSink = &Sink;
    FPieceSize = PieceSize;
    struct TStopStreaming {
        const TRtfSink*& Sink;
        ~TStopStreaming() { Sink = nullptr; }
    } Stop{FSink};
    FRtf.clear();
    Render();
    if (!FRtf.empty())
        Sink(FRtf);
    FRtf.clear();
}

// A body takes one and a half to two and a half bytes per source byte.
// Reserving twice the source at once spares the copies of a growing string;
// the part that stays unused is never touched. A streamed body needs a
// piece and the token that ends it.
size_t TFilter::BodyCapacity() const
{
    return FSink ? 2 * FPieceSize : 2 * FSource.size();
}

void TFilter::WriteWhiteSpace(std::string& Out, std::string_view Source, int32_t UpTo)
{
    assert(FOffset <= UpTo && static_cast<size_t>(UpTo) <= Source.size());
    for (int32_t I = FOffset; I < UpTo; ++I) {
        const auto C = static_cast<unsigned char>(Source[I]);
        switch (C) {
        case ' ':
            Out += ' ';
            break;
        case '\t':
            Out += RtfTab;
            break;
        case '\r':
            if (I + 1 < UpTo && Source[I + 1] == '\n')
                break;  // the line feed that follows writes the break
            AppendRtfHex(Out, C);
            break;
        case '\n':
            Out += RtfLineBreak;
            break;
        default:
            AppendRtfHex(Out, C);
        }
    }
    if (UpTo > FOffset)
        FOffset = UpTo;
}

void TFilter::WriteDelimited(std::string& Out, const TCustomParser& Parser, TDelimiters Delimiters,
                             std::string_view Text)
{
    const size_t TextSize = Text.size();
    AppendRtfEscaped(Out, Delimiters.Open);
    FOffset += static_cast<int32_t>(Delimiters.Open.size() + TextSize);
    // While streaming, a token that runs on for megabytes (a comment left
    // open) is handed on a piece at a time, never cut inside a CR LF, which
    // is one line break: one growing string for all of it would cost more
    // than the tokenizing.
    while (FSink && Text.size() > FPieceSize) {
        size_t Piece = FPieceSize;
        if (Text[Piece - 1] == '\r' && Text[Piece] == '\n')
            ++Piece;
        AppendRtfText(Out, Text.substr(0, Piece));
        Text.remove_prefix(Piece);
        PassOn(Out);
    }
    AppendRtfText(Out, Text);
    if (HasClosingDelimiter(Parser, Delimiters.Open.size(), TextSize)) {
        AppendRtfEscaped(Out, Delimiters.Close);
        FOffset += static_cast<int32_t>(Delimiters.Close.size());
    }
}

// ---------------------------------------------------------------------------

void THtmlSyntaxFilter::Render()
{
    TMemoryView Stream(FSource.data(), static_cast<int64_t>(FSource.size()));
    const auto Parser = THtmlParser::Create(Stream, FLineLimit);
    const TRtfOpeners& Open = HtmlOpeners();
    FOffset = 0;
    FRtf.reserve(FRtf.size() + BodyCapacity());
    // Every coloured HTML token starts with "<" or "&", which ends the
    // opener's last control word: no space after it.
    RenderTokens(*Parser, FSource, FRtf, [&](std::string_view T) {
        const uint8_t Kind = Parser->FTokenKind;
        std::string_view Group;
        switch (Kind) {
        case tkComment:
            Group = Open[TStyleKind::Comment];
            break;
        case tkTag:
        case tkEndTag:
            Group = Open[TStyleKind::Tag];
            break;
        case tkSpecialTag:
            Group = Open[TStyleKind::SpecialTag];
            break;
        case tkEntity:
            FRtf += Open[TStyleKind::Entity];
            FRtf += T;
            FRtf += '}';
            break;
        default:
            AppendPlainToken(FRtf, Kind, T);
        }
        if (!Group.empty()) {
            FRtf += Group;
            WriteDelimited(FRtf, *Parser, THtmlParser::DelimitersOf(Kind), T);
            FRtf += '}';
        } else {
            FOffset += static_cast<int32_t>(T.size());
        }
    });
}

void TCSSSyntaxFilter::Render()
{
    TMemoryView Stream(FSource.data(), static_cast<int64_t>(FSource.size()));
    const auto Parser = TCSSParser::Create(Stream, FLineLimit);
    const TRtfOpeners& Open = HtmlOpeners();
    FOffset = 0;
    FRtf.reserve(FRtf.size() + BodyCapacity());
    RenderTokens(*Parser, FSource, FRtf, [&](std::string_view T) {
        const uint8_t Kind = Parser->FTokenKind;
        switch (Kind) {
        case tkComment:
        case tkGroup:
            FRtf += Open[Kind == tkComment ? TStyleKind::Comment : TStyleKind::CssGroup];
            FRtf += ' ';
            WriteDelimited(FRtf, *Parser, TCSSParser::DelimitersOf(Kind), T);
            FRtf += '}';
            return;
        default:
            if (IsRtfSpecialToken(Kind)) {
                AppendPlainToken(FRtf, Kind, T);
                break;
            }
            FRtf += Open[TStyleKind::CssWord];
            FRtf += ' ';
            FRtf += T;
            FRtf += '}';
        }
        FOffset += static_cast<int32_t>(T.size());
    });
}

void TExprSyntaxFilter::Render()
{
    FOffset = 0;
    // Rendered aside, so that a failure leaves FRtf as it was.
    std::string Body;
    Body.reserve(BodyCapacity());
    RenderText(FSource, Body);
    FRtf = std::move(Body);
}

void TExprSyntaxFilter::RenderText(std::string_view Text, std::string& Result)
{
    TMemoryView Stream(Text.data(), static_cast<int64_t>(Text.size()));
    const auto Parser = TExpParser::Create(Stream, FLineLimit);
    const TRtfOpeners& Open = ExprOpeners();
    const auto Wrap = [&](TStyleKind Kind, std::string_view T) {
        Result += Open[Kind];
        Result += ' ';
        AppendRtfText(Result, T);
        Result += '}';
        FOffset += static_cast<int32_t>(T.size());
    };
    RenderTokens(*Parser, Text, Result, [&](std::string_view T) {
        switch (Parser->FTokenKind) {
        case tkNumber:
            return Wrap(TStyleKind::Number, T);
        case tkComment:
            return Wrap(TStyleKind::Comment, T);
        case tkIdent:
            return Wrap(TStyleKind::Name, T);
        case tkOperator:
            return Wrap(TStyleKind::Operator, T);
        case tkQuoted:
            Result += Open[TStyleKind::Quoted];
            Result += ' ';
            WriteDelimited(Result, *Parser, TExpParser::DelimitersOf(tkQuoted), T);
            Result += '}';
            return;
        case tkGroup: {
            const std::string_view Span =
                Text.substr(Parser->TokenOffset(), Parser->TokenEndOffset() - Parser->TokenOffset());
            const TDelimiters D = TExpParser::DelimitersOf(tkGroup, Span);
            const std::string_view Close = HasClosingDelimiter(*Parser, D.Open.size(), T.size()) ? D.Close : "";
            const int32_t Offset = FOffset;
            FOffset = 0;
            Result += D.Open;
            if (FDepth < MaxGroupDepth) {
                ++FDepth;
                RenderText(T, Result);
                --FDepth;
            } else {
                // Each level tokenizes its group's text again: past this
                // depth the text is shown uncoloured, so that the work stays
                // linear and the stack bounded whatever the nesting.
                AppendRtfText(Result, T);
            }
            Result += Close;
            FOffset = Offset + static_cast<int32_t>(D.Open.size() + T.size() + Close.size());
            return;
        }
        }
        AppendPlainToken(Result, Parser->FTokenKind, T);
        FOffset += static_cast<int32_t>(T.size());
    });
}

// ---------------------------------------------------------------------------

class TPageSyntaxFilter::TWriter : public TPageSink {
public:
    TWriter(TPageSyntaxFilter& Filter) : FFilter(Filter), FOpen(PageOpeners()) {}

    void Run(TPageToken Kind, std::string_view Text) override
    {
        std::string& Out = FFilter.FRtf;
        const TStyleKind Look = StyleKindOf(Kind);
        const bool Group = Look != TStyleKind::Text;
        const auto Append = Group ? AppendRtfText : AppendLaidOutText;
        if (Group) {
            Out += FOpen[Look];
            if (ContinuesControlWord(Text.front()))
                Out += ' ';
        }
        // While streaming, a run of megabytes (a comment left open) goes on
        // a piece at a time, never cut inside a CR LF.
        while (FFilter.FSink && Text.size() > FFilter.FPieceSize) {
            size_t Piece = FFilter.FPieceSize;
            if (Text[Piece - 1] == '\r' && Text[Piece] == '\n')
                ++Piece;
            Append(Out, Text.substr(0, Piece));
            Text.remove_prefix(Piece);
            FFilter.PassOn(Out);
        }
        Append(Out, Text);
        if (Group)
            Out += '}';
        FFilter.PassOn(Out);
    }

private:
    TPageSyntaxFilter& FFilter;
    const TRtfOpeners& FOpen;
};

void TPageSyntaxFilter::Render()
{
    const std::string_view Text = FSource.substr(0, std::min(FSource.find('\0'), FSource.size()));
    if (FLineLimit == TLineLimit::llBuffer)
        CheckLineLengths(Text);
    FRtf.reserve(FRtf.size() + BodyCapacity());
    TWriter Writer(*this);
    TPageLexer().Scan(Text, Writer);
}
