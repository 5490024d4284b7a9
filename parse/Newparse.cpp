#include "parse/Newparse.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <new>

#include "base/RtfEscape.h"
#include "parse/TextClasses.h"

using namespace TextClasses;

// ---------------------------------------------------------------------------
// TCustomParser

TCustomParser::TCustomParser(TStream& Stream)
    : FSourceStream(&Stream),
      FBuffer(static_cast<char*>(std::malloc(ParserBufferSize))),
      FCapacity(ParserBufferSize)
{
    // Only the first byte needs a value: the zero that makes the first
    // ReadToken refill. Scanning never passes the zero at FScanEnd.
    if (!FBuffer)
        throw std::bad_alloc();
    FBuffer.get()[0] = 0;
    FBufferStart = FBuffer.get();
    FBufferEnd = FBufferStart + ParserBufferSize;
    FDataEnd = FSourcePtr = FScanEnd = FTokenStart = FCopyEnd = FBufferStart;
}

TCustomParser::TCustomParser(const std::string& Text) : TCustomParser(*new TStringStream(Text))
{
    FOwnedStream.reset(FSourceStream);
}

TCustomParser::~TCustomParser() = default;

uint8_t TCustomParser::ReadToken()
{
    FTokenKind = At(FSourcePtr);
    if (FTokenKind != tkEnd)
        ++FSourcePtr;
    return FTokenKind;
}

std::string TCustomParser::TokenText()
{
    return std::string(TokenView());
}

std::string_view TCustomParser::TokenView() const
{
    return TextUpTo(FSourcePtr);
}

void TCustomParser::ParseError(const std::string& Message) const
{
    throw EParserError(Message + " on line " + std::to_string(FLineNumber));
}

void TCustomParser::RefillBuffer()
{
    Refill(FSourcePtr, false);
}

void TCustomParser::RefillInToken()
{
    Refill(FTokenStart, true);
}

// Refills the scan area from the stream so that it again ends behind a line
// feed. Every refill starts at a line's start: the scan area it follows
// ended behind a line feed. Inside a token the bytes from the token's start
// are kept too, and the buffer grows with them, so that a long comment or
// rule block reads whole; but it never takes in more than a buffer's worth
// past the read position, or the rest of the current line, so that the line
// that follows is read from its start. A line that does not fit a buffer is
// "Line too long", or with the limit lifted grows the buffer to fit.
void TCustomParser::Refill(char* KeepFrom, bool InToken)
{
    if (FSourceEnded)
        return;
    *FScanEnd = FSavedChar;
    if (FSourcePtr < FDataEnd && *FSourcePtr == 0) {
        EndSourceAtReadPosition();
        return;
    }
    if (!InToken)
        FTokenStart = FCopyEnd = FSourcePtr;
    MoveToFront(KeepFrom);
    if (InToken)
        RefillTokenWindow();
    else
        RefillLineWindow();
    Terminate();
}

void TCustomParser::RefillLineWindow()
{
    // A line carried over from a window grown for a long line may fill more
    // than a buffer.
    SetWindow(std::max(static_cast<size_t>(ParserBufferSize), static_cast<size_t>(FDataEnd - FBufferStart)));
    FillWindow();
    if (FDataEnd < FBufferEnd) {
        FScanEnd = FDataEnd;
        return;
    }
    // The last byte of a full window cannot hold the zero, so a line feed
    // there does not end the scan area: a line needs fewer than
    // ParserBufferSize bytes, its line break included.
    if (FLineLimit == TLineLimit::llBuffer) {
        if (!std::memchr(FSourcePtr, '\n', std::min<size_t>(ParserBufferSize - 1, FDataEnd - FSourcePtr)))
            LineTooLong();
        FindScanEnd(FBufferStart);
        return;
    }
    if (!FindScanEnd(FBufferStart))
        ExtendToEndOfLine();
}

void TCustomParser::RefillTokenWindow()
{
    const auto Reach = static_cast<size_t>(FSourcePtr - FBufferStart) + ParserBufferSize;
    // A line carried over from a grown window may reach further.
    SetWindow(std::max(Reach, static_cast<size_t>(FDataEnd - FBufferStart)));
    FillWindow();
    const char* ReachEnd = FBufferStart + Reach;
    const bool StreamEnded = FDataEnd < FBufferEnd;
    if (StreamEnded && FDataEnd < ReachEnd) {
        FScanEnd = FDataEnd;
        return;
    }
    const char* Last = std::min<const char*>(ReachEnd - 1, FDataEnd);
    if (const void* Found = memrchr(FSourcePtr, '\n', static_cast<size_t>(Last - FSourcePtr)))
        FScanEnd = static_cast<char*>(const_cast<void*>(Found)) + 1;
    else if (FLineLimit == TLineLimit::llBuffer)
        LineTooLong();
    else
        ExtendToEndOfLine();
}

// The line at the read position is longer than a buffer: the scan area
// grows to take it in, and ends with it.
void TCustomParser::ExtendToEndOfLine()
{
    for (;;) {
        const bool Full = FDataEnd == FBufferEnd;
        const char* Limit = Full ? FBufferEnd - 1 : FDataEnd;
        if (const void* Found = std::memchr(FSourcePtr, '\n', static_cast<size_t>(Limit - FSourcePtr))) {
            FScanEnd = static_cast<char*>(const_cast<void*>(Found)) + 1;
            return;
        }
        if (!Full) {
            FScanEnd = FDataEnd;
            return;
        }
        SetWindow(static_cast<size_t>(FBufferEnd - FBufferStart) * 2);
        FillWindow();
    }
}

void TCustomParser::LineTooLong()
{
    FScanEnd = FSourcePtr;
    Terminate();
    FSourceEnded = true;
    ParseError("Line too long");
}

void TCustomParser::MoveToFront(char* KeepFrom)
{
    const ptrdiff_t Drop = KeepFrom - FBufferStart;
    if (Drop == 0)
        return;
    FBufferOffset += static_cast<int32_t>(Drop);
    std::memmove(FBufferStart, KeepFrom, static_cast<size_t>(FDataEnd - KeepFrom));
    FDataEnd -= Drop;
    FSourcePtr -= Drop;
    FTokenStart -= Drop;
    FCopyEnd -= Drop;
}

void TCustomParser::FillWindow()
{
    while (FDataEnd < FBufferEnd) {
        int64_t Got;
        try {
            Got = FSourceStream->Read(FDataEnd, FBufferEnd - FDataEnd);
        } catch (const Exception& E) {
            // A source that cannot be read must fail the load, not end it
            // early: a cut-short document saved back would lose the rest.
            FScanEnd = FSourcePtr;
            Terminate();
            FSourceEnded = true;
            ParseError(E.Message());
        }
        if (Got <= 0)
            break;
        FDataEnd += Got;
    }
}

bool TCustomParser::FindScanEnd(const char* Lowest)
{
    const char* Last = FBufferEnd - 1;
    if (Last <= Lowest)
        return false;
    const void* Found = memrchr(Lowest, '\n', static_cast<size_t>(Last - Lowest));
    if (!Found)
        return false;
    FScanEnd = static_cast<char*>(const_cast<void*>(Found)) + 1;
    return true;
}

// The window is the part of the buffer a refill may fill; the allocation
// grows with it and is kept. It at least doubles, and grows through
// realloc, which moves a large block by remapping its pages: a token that
// runs on over many refills (a comment left open) would otherwise be copied
// whole at each, in time that grows with the square of its length.
void TCustomParser::SetWindow(size_t Window)
{
    if (Window > FCapacity) {
        const size_t Capacity = std::max(Window, 2 * FCapacity);
        const auto Offset = [this](const char* P) { return P - FBufferStart; };
        const ptrdiff_t Data = Offset(FDataEnd), Source = Offset(FSourcePtr), Scan = Offset(FScanEnd),
                        Token = Offset(FTokenStart), Copy = Offset(FCopyEnd);
        char* Bigger = static_cast<char*>(std::realloc(FBuffer.get(), Capacity));
        if (!Bigger)
            throw std::bad_alloc();
        (void)FBuffer.release();
        FBuffer.reset(Bigger);
        FBufferStart = Bigger;
        FDataEnd = Bigger + Data;
        FSourcePtr = Bigger + Source;
        FScanEnd = Bigger + Scan;
        FTokenStart = Bigger + Token;
        FCopyEnd = Bigger + Copy;
        FCapacity = Capacity;
    }
    FBufferEnd = FBufferStart + Window;
}

// A zero byte in the data ends the source where it stands.
void TCustomParser::EndSourceAtReadPosition()
{
    FDataEnd = FScanEnd = FSourcePtr;
    FSourceEnded = true;
    Terminate();
}

void TCustomParser::Terminate()
{
    assert(FBufferStart <= FSourcePtr && FSourcePtr <= FScanEnd && FScanEnd <= FDataEnd);
    assert(FDataEnd <= FBufferEnd && FScanEnd < FBufferStart + FCapacity);
    FSavedChar = *FScanEnd;
    *FScanEnd = 0;
}

void TCustomParser::SkipWhiteSpace()
{
    for (;;) {
        const unsigned char C = At(FSourcePtr);
        if (C == 0) {
            RefillBuffer();
            if (*FSourcePtr == 0)
                return;
            continue;
        }
        if (C > ' ')
            return;
        if (C == '\n')
            ++FLineNumber;
        ++FSourcePtr;
    }
}

void TCustomParser::CopyRunUntil(const char* Stops)
{
    // One stop is the common case (">", "}", the quote): strchrnul is quicker.
    const size_t Run = Stops[1] == 0 ? static_cast<size_t>(strchrnul(FSourcePtr, Stops[0]) - FSourcePtr)
                                     : std::strcspn(FSourcePtr, Stops);
    if (FCopyEnd != FSourcePtr)
        std::memmove(FCopyEnd, FSourcePtr, Run);
    FCopyEnd += Run;
    FSourcePtr += Run;
}

void TCustomParser::CopyByte()
{
    *FCopyEnd++ = *FSourcePtr++;
}

bool TCustomParser::ContinueToken()
{
    RefillInToken();
    return *FSourcePtr != 0;
}

// ---------------------------------------------------------------------------
// TTextParser

uint8_t TTextParser::ReadToken()
{
    SkipWhiteSpace();
    FTokenStart = FSourcePtr;
    return ReadTextToken();
}

uint8_t TTextParser::ReadTextToken()
{
    if (Is(FSourcePtr, ccWordStart))
        return ReadWord();
    if (*FSourcePtr == '-' || Is(FSourcePtr, ccDigit))
        return ReadNumber();
    return TCustomParser::ReadToken();
}

// A word may hold spaces, and an apostrophe or hyphen directly followed by a
// letter, digit or "_".
uint8_t TTextParser::ReadWord()
{
    const char* P = FSourcePtr + 1;
    for (;;) {
        while (Is(P, ccWordChar))
            ++P;
        if ((*P == '\'' || *P == '-') && Is(P + 1, ccWordLinked))
            ++P;
        else
            break;
    }
    FSourcePtr += P - FSourcePtr;
    return FTokenKind = tkWord;
}

uint8_t TTextParser::ReadNumber()
{
    ++FSourcePtr;
    while (Is(FSourcePtr, ccNumberChar))
        ++FSourcePtr;
    return FTokenKind = tkNumber;
}

// ---------------------------------------------------------------------------
// THtmlParser

uint8_t THtmlParser::ReadToken()
{
    SkipWhiteSpace();
    FTokenStart = FSourcePtr;
    switch (*FSourcePtr) {
    case '&':
        return ReadEntity();
    case '<':
        return ReadMarkup();
    default:
        return ReadTextToken();
    }
}

// "&" and the letters, digits and "#" after it; a ";" closes an entity.
// An entity never spans lines, so the scan never refills.
uint8_t THtmlParser::ReadEntity()
{
    FTokenKind = '&';
    ++FSourcePtr;
    while (Is(FSourcePtr, ccEntityChar)) {
        if (*FSourcePtr++ == ';')
            return FTokenKind = tkEntity;
    }
    return FTokenKind;
}

uint8_t THtmlParser::ReadMarkup()
{
    FCopyEnd = FTokenStart;
    ++FSourcePtr;
    switch (*FSourcePtr) {
    case '#':
        ++FSourcePtr;
        CompactToClose();
        return FTokenKind = tkSpecialTag;
    case '/':
        ++FSourcePtr;
        CompactToClose();
        return FTokenKind = tkEndTag;
    case '!':
        // "<!" or "<!-" open a declaration that is no comment: kind 33.
        FTokenKind = '!';
        ++FSourcePtr;
        if (*FSourcePtr != '-')
            return FTokenKind;
        ++FSourcePtr;
        if (*FSourcePtr != '-')
            return FTokenKind;
        ++FSourcePtr;
        CompactToClose();
        return FTokenKind = tkComment;
    default:
        CompactToClose();
        return FTokenKind = tkTag;
    }
}

// Moves the token's content down over its opening delimiter, up to the first
// ">", which ends the token and is left out.
void THtmlParser::CompactToClose()
{
    for (;;) {
        CopyRunUntil(">");
        if (*FSourcePtr == '>') {
            ++FSourcePtr;
            return;
        }
        if (!ContinueToken())
            return;
    }
}

std::string THtmlParser::TokenText()
{
    return std::string(TokenView());
}

std::string_view THtmlParser::TokenView() const
{
    switch (FTokenKind) {
    case tkComment:
    case tkTag:
    case tkEndTag:
    case tkSpecialTag:
        return TextUpTo(FCopyEnd);
    default:
        return TextUpTo(FSourcePtr);
    }
}

// ---------------------------------------------------------------------------
// TEnhHtmlParser

std::string TEnhHtmlParser::TokenText()
{
    std::string Text = THtmlParser::TokenText();
    if (FTokenKind == tkTag || FTokenKind == tkEndTag)
        SplitAttributes(Text);
    return Text;
}

namespace {

// One attribute off the front of Rest: NAME=value, NAME=Y for a bare one.
// Only double quotes group; a "=" inside them is dropped.
std::string NextAttribute(std::string& Rest)
{
    Rest.erase(0, Rest.find_first_not_of(' '));
    if (Rest.empty())
        return {};
    std::string Name, Value;
    char Delimiter = ' ';
    size_t I = 0;
    for (; I < Rest.size() && Rest[I] != Delimiter; ++I) {
        const char C = Rest[I];
        if (C == '"') {
            Delimiter = '"';
        } else if (C == '=') {
            if (Name.empty()) {
                Name = Value;
                Value.clear();
            }
        } else {
            Value += C;
        }
    }
    Rest.erase(0, I < Rest.size() ? I + 1 : I);
    if (Name.empty()) {
        Name = Value;
        Value = "Y";
    }
    for (char& C : Name)
        if (C >= 'a' && C <= 'z')
            C = static_cast<char>(C - 'a' + 'A');
    return Name + "=" + Value;
}

} // namespace

void TEnhHtmlParser::SplitAttributes(std::string Rest)
{
    FAttributes.clear();
    SplitFirstField(Rest, " ");
    for (std::string Item; !(Item = NextAttribute(Rest)).empty();)
        FAttributes.push_back(Item);
}

// ---------------------------------------------------------------------------
// TCSSParser

uint8_t TCSSParser::ReadToken()
{
    SkipWhiteSpace();
    FTokenStart = FSourcePtr;
    switch (*FSourcePtr) {
    case '/':
        return ReadComment();
    case '{':
        return ReadGroup();
    default:
        return ReadTextToken();
    }
}

uint8_t TCSSParser::ReadComment()
{
    FCopyEnd = FTokenStart;
    ++FSourcePtr;
    if (*FSourcePtr != '*')
        return FTokenKind = '/';
    ++FSourcePtr;
    FTokenKind = tkComment;
    for (;;) {
        CopyRunUntil("*");
        if (*FSourcePtr == '*') {
            if (FSourcePtr[1] == '/') {
                FSourcePtr += 2;
                return FTokenKind;
            }
            CopyByte();
        } else if (!ContinueToken()) {
            return FTokenKind;
        }
    }
}

// A declaration block up to the first "}": blocks do not nest.
uint8_t TCSSParser::ReadGroup()
{
    FCopyEnd = FTokenStart;
    ++FSourcePtr;
    FTokenKind = tkGroup;
    for (;;) {
        CopyRunUntil("}");
        if (*FSourcePtr == '}') {
            ++FSourcePtr;
            return FTokenKind;
        }
        if (!ContinueToken())
            return FTokenKind;
    }
}

std::string TCSSParser::TokenText()
{
    std::string Text(TokenView());
    if (FTokenKind == tkGroup)
        SplitDeclarations(Text);
    return Text;
}

std::string_view TCSSParser::TokenView() const
{
    if (FTokenKind != tkComment && FTokenKind != tkGroup)
        return TextUpTo(FSourcePtr);
    return TextUpTo(FCopyEnd);
}

namespace {

// One declaration off the front of S: name=value with all blanks dropped;
// the first ":" splits, later ones vanish.
std::string NextDeclaration(std::string& S)
{
    S.erase(0, S.find_first_not_of(' '));
    if (S.empty())
        return {};
    std::string Name, Value;
    size_t I = 0;
    for (; I < S.size() && S[I] != ';'; ++I) {
        const char C = S[I];
        if (C == '\t' || C == '\n' || C == '\r' || C == ' ')
            continue;
        if (C == ':') {
            if (Name.empty()) {
                Name = Value;
                Value.clear();
            }
            continue;
        }
        Value += C;
    }
    S.erase(0, I < S.size() ? I + 1 : I);
    return Name + "=" + Value;
}

} // namespace

void TCSSParser::SplitDeclarations(std::string S)
{
    FDeclarations.clear();
    for (std::string Entry; !(Entry = NextDeclaration(S)).empty();)
        FDeclarations.push_back(Entry);
}

// ---------------------------------------------------------------------------
// TExpParser

uint8_t TExpParser::ReadToken()
{
    SkipWhiteSpace();
    FTokenStart = FSourcePtr;
    const char C = *FSourcePtr;
    switch (C) {
    case '"':
        return ReadQuoted();
    case '(':
    case '[':
        return ReadGroup();
    case '*':
    case '+':
    case '-':
    case '/':
    case 'R':
    case '^':
        ++FSourcePtr;
        return FTokenKind = tkOperator;
    case ';':
        return ReadComment();
    default:
        if (C == '.' || IsDigit(C))
            return ReadNumber();
        if (IsLetter(C))
            return ReadIdent();
        return TCustomParser::ReadToken();
    }
}

// No escapes: the next double quote ends the string.
uint8_t TExpParser::ReadQuoted()
{
    FCopyEnd = FTokenStart;
    ++FSourcePtr;
    FTokenKind = tkQuoted;
    for (;;) {
        CopyRunUntil("\"");
        if (*FSourcePtr == '"') {
            ++FSourcePtr;
            return FTokenKind;
        }
        if (!ContinueToken())
            return FTokenKind;
    }
}

// Brackets count without regard to shape: "(" may be closed by "]".
uint8_t TExpParser::ReadGroup()
{
    FCopyEnd = FTokenStart;
    ++FSourcePtr;
    FTokenKind = tkGroup;
    for (int Depth = 1;;) {
        CopyRunUntil("()[]");
        const char C = *FSourcePtr;
        if (C == 0) {
            if (!ContinueToken())
                return FTokenKind;
            continue;
        }
        Depth += (C == '(' || C == '[') ? 1 : -1;
        if (Depth == 0) {
            ++FSourcePtr;
            return FTokenKind;
        }
        CopyByte();
    }
}

// A sign belongs to a number only right behind its "E" or "e".
uint8_t TExpParser::ReadNumber()
{
    for (;;) {
        const char C = *FSourcePtr;
        if (C == '.' || IsDigit(C)) {
            ++FSourcePtr;
        } else if (C == 'E' || C == 'e') {
            ++FSourcePtr;
            const char Next = *FSourcePtr;
            if (Next == '+' || Next == '-')
                ++FSourcePtr;
            else if (Next != '.' && !IsDigit(Next))
                break;
        } else {
            break;
        }
    }
    return FTokenKind = tkNumber;
}

// From the ";" to the end of its line, whether that ends in CR LF or LF alone.
uint8_t TExpParser::ReadComment()
{
    FCopyEnd = FTokenStart;
    FTokenKind = tkComment;
    for (;;) {
        CopyRunUntil("\r\n");
        if (*FSourcePtr != 0 || !ContinueToken())
            return FTokenKind;
    }
}

uint8_t TExpParser::ReadIdent()
{
    ++FSourcePtr;
    while (Is(FSourcePtr, ccIdentChar))
        ++FSourcePtr;
    return FTokenKind = tkIdent;
}

std::string TExpParser::TokenText()
{
    return std::string(TokenView());
}

std::string_view TExpParser::TokenView() const
{
    switch (FTokenKind) {
    case tkQuoted:
    case tkGroup:
    case tkComment:
        return TextUpTo(FCopyEnd);
    default:
        return TextUpTo(FSourcePtr);
    }
}

// ---------------------------------------------------------------------------
// Text helpers

std::string SplitFirstField(std::string& Text, const std::string& Separator)
{
    if (Text.empty())
        return {};
    if (Text.compare(0, Separator.size(), Separator) == 0)
        Text.erase(0, Separator.size());
    const size_t P = Text.find(Separator);
    std::string Field;
    if (P == std::string::npos) {
        Field.swap(Text);
    } else {
        Field = Text.substr(0, P);
        Text.erase(0, P);
    }
    return Field;
}

std::string EscapeAndDelimit(const std::string& Text, uint8_t Kind)
{
    TDelimiters D = THtmlParser::DelimitersOf(Kind);
    if (D.Open.empty())
        D = TExpParser::DelimitersOf(Kind);
    std::string Result(D.Open);
    AppendRtfEscaped(Result, Text);
    Result += D.Close;
    return Result;
}

std::string Delimit(const std::string& Text, uint8_t Kind)
{
    const TDelimiters D = TExpParser::DelimitersOf(Kind);
    return std::string(D.Open) + Text + std::string(D.Close);
}
