#include "parse/JsLexer.h"

#include <algorithm>
#include <cstring>

namespace {

// Character classes, one table lookup per byte. Every byte from 128 up is a
// letter: the tokenizer reads bytes, and a character beyond ASCII in a
// script is part of a name or of a string, comment or template.
enum : uint8_t {
    jcSpace = 1 << 0,      // white space inside a line
    jcLineEnd = 1 << 1,    // CR and LF
    jcNameStart = 1 << 2,  // may start a name
    jcNamePart = 1 << 3,   // continues a name
    jcDigit = 1 << 4,
    jcNumberPart = 1 << 5,  // continues the digits of a number: digits, letters (hex, "n"), "_"
};

constexpr std::array<uint8_t, 256> MakeJsClasses()
{
    std::array<uint8_t, 256> Table{};
    for (int C = 0; C < 256; ++C) {
        const bool Letter = (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z');
        const bool Digit = C >= '0' && C <= '9';
        uint8_t Bits = 0;
        if (C == ' ' || C == '\t' || C == '\v' || C == '\f')
            Bits |= jcSpace;
        if (C == '\r' || C == '\n')
            Bits |= jcLineEnd;
        if (Letter || C == '$' || C == '_' || C == '\\' || C >= 128)
            Bits |= jcNameStart | jcNamePart;
        if (Digit)
            Bits |= jcDigit | jcNamePart;
        if (Digit || Letter || C == '_')
            Bits |= jcNumberPart;
        Table[C] = Bits;
    }
    return Table;
}

constexpr std::array<uint8_t, 256> JsClasses = MakeJsClasses();

inline bool Is(const char* P, uint8_t Class)
{
    return (JsClasses[static_cast<unsigned char>(*P)] & Class) != 0;
}

// Sorted, for a binary search.
constexpr std::array<std::string_view, 42> Keywords = {
    "async",  "await",   "break",  "case",       "catch",   "class",     "const",  "continue", "debugger",
    "default", "delete", "do",     "else",       "enum",    "export",    "extends", "false",   "finally",
    "for",    "function", "if",    "import",     "in",      "instanceof", "let",    "new",      "null",
    "of",     "return",  "static", "super",      "switch",  "this",      "throw",  "true",     "try",
    "typeof", "var",     "void",   "while",      "with",  "yield",
};
static_assert(std::is_sorted(Keywords.begin(), Keywords.end()));

// Keywords that stand for a value: a "/" after them divides.
bool IsValueKeyword(std::string_view Word)
{
    return Word == "this" || Word == "super" || Word == "null" || Word == "true" || Word == "false";
}

} // namespace

bool IsJsKeyword(std::string_view Word)
{
    return Word.size() >= 2 && Word.size() <= 10 && std::binary_search(Keywords.begin(), Keywords.end(), Word);
}

// ---------------------------------------------------------------------------
// TJsBraces

TJsBraces::TJsBraces(const TJsBraces& Other)
    : FLevels(Other.FLevels), FInPlace(Other.FInPlace),
      FDeep(Other.FDeep ? std::make_unique<std::vector<uint32_t>>(*Other.FDeep) : nullptr)
{
}

TJsBraces& TJsBraces::operator=(const TJsBraces& Other)
{
    if (this != &Other)
        *this = TJsBraces(Other);
    return *this;
}

void TJsBraces::Spill()
{
    if (!FDeep)
        FDeep = std::make_unique<std::vector<uint32_t>>(FInPlace.begin(), FInPlace.begin() + FLevels);
    FLevels = 0;
}

void TJsBraces::Push()
{
    if (!FDeep && FLevels < InPlace) {
        FInPlace[FLevels++] = 0;
        return;
    }
    Spill();
    FDeep->push_back(0);
}

void TJsBraces::Pop()
{
    if (!FDeep) {
        --FLevels;
        return;
    }
    FDeep->pop_back();
    if (FDeep->empty())
        FDeep.reset();
}

void TJsBraces::Open()
{
    if (!FDeep && FInPlace[FLevels - 1] < UINT8_MAX) {
        ++FInPlace[FLevels - 1];
        return;
    }
    Spill();
    ++FDeep->back();
}

void TJsBraces::Close()
{
    if (FDeep)
        --FDeep->back();
    else
        --FInPlace[FLevels - 1];
}

// Equal nesting, however it is held.
bool TJsBraces::operator==(const TJsBraces& Other) const
{
    if (Size() != Other.Size())
        return false;
    for (size_t I = 0; I < Size(); ++I)
        if ((*this)[I] != Other[I])
            return false;
    return true;
}

// ---------------------------------------------------------------------------
// TJsLexer

bool TJsLexer::ReadToken()
{
    if (FP == FEnd)
        return false;
    FTokenStart = FP;
    switch (FState.Mode) {
    case TJsState::TMode::Code:
        ReadCode();
        break;
    case TJsState::TMode::BlockComment:
        FKind = TJsToken::Comment;
        ReadBlockCommentRest();
        break;
    case TJsState::TMode::SingleQuoted:
    case TJsState::TMode::DoubleQuoted:
        ReadQuotedRest(FState.Mode == TJsState::TMode::SingleQuoted ? '\'' : '"');
        // A string carried on to a line that ends at once ends with it.
        if (FP == FTokenStart)
            ReadCode();
        else
            Significant(TJsToken::String, false);
        break;
    case TJsState::TMode::Template:
        ReadTemplateRest();
        break;
    }
    return true;
}

void TJsLexer::Significant(TJsToken Kind, bool RegExpAfter, bool Dot)
{
    FKind = Kind;
    FState.RegExpAllowed = RegExpAfter;
    FState.AfterDot = Dot;
    FLineStart = false;
}

void TJsLexer::ReadCode()
{
    const char C = *FP;
    const bool HasNext = FP + 1 < FEnd;
    const char Next = HasNext ? FP[1] : 0;
    switch (C) {
    case '/':
        if (Next == '/')
            return ReadLineComment();
        if (Next == '*') {
            FP += 2;
            FState.Mode = TJsState::TMode::BlockComment;
            FKind = TJsToken::Comment;
            return ReadBlockCommentRest();
        }
        if (FState.RegExpAllowed && ReadRegExp())
            return Significant(TJsToken::RegExp, false);
        return ReadPunctuator();
    case '\'':
    case '"':
        ++FP;
        FState.Mode = C == '\'' ? TJsState::TMode::SingleQuoted : TJsState::TMode::DoubleQuoted;
        ReadQuotedRest(C);
        return Significant(TJsToken::String, false);
    case '`':
        ++FP;
        FState.Mode = TJsState::TMode::Template;
        return ReadTemplateRest();
    case '.':
        if (HasNext && Is(FP + 1, jcDigit))
            return ReadNumber();
        return ReadPunctuator();
    case '<':
        if (!FState.Module && FEnd - FP >= 4 && std::memcmp(FP, "<!--", 4) == 0)
            return ReadLineComment();
        return ReadPunctuator();
    case '-':
        if (!FState.Module && FLineStart && FEnd - FP >= 3 && std::memcmp(FP, "-->", 3) == 0)
            return ReadLineComment();
        return ReadPunctuator();
    case '#':
        if (HasNext && Is(FP + 1, jcNameStart)) {
            ++FP;
            ReadName();
            return Significant(TJsToken::Name, false);
        }
        return ReadPunctuator();
    case '}':
        if (!FState.Substitutions.Empty() && FState.Substitutions.Innermost() == 0) {
            FState.Substitutions.Pop();
            ++FP;
            FState.Mode = TJsState::TMode::Template;
            return ReadTemplateRest();
        }
        return ReadPunctuator();
    default:
        if (Is(FP, jcSpace | jcLineEnd))
            return ReadSpace();
        if (Is(FP, jcDigit))
            return ReadNumber();
        if (Is(FP, jcNameStart)) {
            const char* Start = FP;
            ReadName();
            const std::string_view Word(Start, static_cast<size_t>(FP - Start));
            if (!FState.AfterDot && IsJsKeyword(Word))
                return Significant(TJsToken::Keyword, !IsValueKeyword(Word));
            return Significant(TJsToken::Name, false);
        }
        return ReadPunctuator();
    }
}

void TJsLexer::ReadSpace()
{
    FKind = TJsToken::Space;
    for (; FP < FEnd && Is(FP, jcSpace | jcLineEnd); ++FP)
        if (Is(FP, jcLineEnd))
            FLineStart = true;
}

// To the line's end, its line break left out.
void TJsLexer::ReadLineComment()
{
    FKind = TJsToken::Comment;
    while (FP < FEnd && !Is(FP, jcLineEnd))
        ++FP;
}

// A comment that holds a line break ends its line as the break would.
void TJsLexer::ReadBlockCommentRest()
{
    const char* Start = FP;
    const char* Close = nullptr;
    for (const char* Q = FP; FEnd - Q >= 2; ++Q) {
        Q = static_cast<const char*>(std::memchr(Q, '*', static_cast<size_t>(FEnd - Q - 1)));
        if (!Q)
            break;
        if (Q[1] == '/') {
            Close = Q;
            break;
        }
    }
    FP = Close ? Close + 2 : FEnd;
    if (Close)
        FState.Mode = TJsState::TMode::Code;
    for (const char* Q = Start; Q < FP; ++Q)
        if (Is(Q, jcLineEnd)) {
            FLineStart = true;
            break;
        }
}

// A string ends at its quote, or unclosed before a line break; a backslash
// in front of the break carries it on to the next line.
void TJsLexer::ReadQuotedRest(char Quote)
{
    while (FP < FEnd) {
        const char C = *FP;
        if (C == Quote) {
            ++FP;
            FState.Mode = TJsState::TMode::Code;
            return;
        }
        if (Is(FP, jcLineEnd)) {
            FState.Mode = TJsState::TMode::Code;
            return;
        }
        if (C == '\\') {
            ++FP;
            if (FP < FEnd && *FP == '\r' && FP + 1 < FEnd && FP[1] == '\n')
                ++FP;
            if (FP < FEnd)
                ++FP;
            continue;
        }
        ++FP;
    }
}

// From inside a template's literal part to its closing "`", or to a "${"
// that opens a substitution; line breaks and all.
void TJsLexer::ReadTemplateRest()
{
    while (FP < FEnd) {
        const char C = *FP++;
        if (C == '`') {
            FState.Mode = TJsState::TMode::Code;
            return Significant(TJsToken::String, false);
        }
        if (C == '\\') {
            if (FP < FEnd)
                ++FP;
        } else if (C == '$' && FP < FEnd && *FP == '{') {
            ++FP;
            FState.Substitutions.Push();
            FState.Mode = TJsState::TMode::Code;
            return Significant(TJsToken::String, true);
        }
    }
    Significant(TJsToken::String, false);
}

// Decimal with a fraction and an exponent, or "0x", "0o", "0b" and their
// digits; "_" between digits; "n" for a big integer.
void TJsLexer::ReadNumber()
{
    const auto Digits = [this] {
        while (FP < FEnd && (Is(FP, jcDigit) || *FP == '_'))
            ++FP;
    };
    if (*FP == '0' && FP + 1 < FEnd && FP[1] != 0 && std::strchr("xXoObB", FP[1])) {
        FP += 2;
        while (FP < FEnd && Is(FP, jcNumberPart) && *FP != 'n')
            ++FP;
    } else {
        Digits();
        if (FP < FEnd && *FP == '.') {
            ++FP;
            Digits();
        }
        if (FP < FEnd && (*FP == 'e' || *FP == 'E')) {
            const char* Exponent = FP + 1;
            if (Exponent < FEnd && (*Exponent == '+' || *Exponent == '-'))
                ++Exponent;
            if (Exponent < FEnd && Is(Exponent, jcDigit)) {
                FP = Exponent;
                Digits();
            }
        }
    }
    if (FP < FEnd && *FP == 'n')
        ++FP;
    Significant(TJsToken::Number, false);
}

void TJsLexer::ReadName()
{
    while (FP < FEnd && Is(FP, jcNamePart))
        ++FP;
}

// "/", body, "/", flags, on one line; a "/" inside a class "[...]" or behind
// a backslash does not close it. Without its closing "/" on the line the
// "/" is no regular expression.
bool TJsLexer::ReadRegExp()
{
    bool InClass = false;
    for (const char* Q = FP + 1; Q < FEnd; ++Q) {
        const char C = *Q;
        if (Is(Q, jcLineEnd))
            return false;
        if (C == '\\') {
            if (++Q == FEnd || Is(Q, jcLineEnd))
                return false;
        } else if (C == '[') {
            InClass = true;
        } else if (C == ']') {
            InClass = false;
        } else if (C == '/' && !InClass) {
            FP = Q + 1;
            ReadName();
            return true;
        }
    }
    return false;
}

// One punctuator byte, or "++" and "--", after which a "/" divides as after
// ")" and "]"; a brace counts towards the substitution it stands in. A "."
// makes the name after it a property's, "..." does not.
void TJsLexer::ReadPunctuator()
{
    const char C = *FP++;
    bool RegExpAfter = true;
    switch (C) {
    case '.':
        if (FEnd - FP >= 2 && FP[0] == '.' && FP[1] == '.')
            FP += 2;
        else
            return Significant(TJsToken::Punctuator, true, true);
        break;
    case ')':
    case ']':
        RegExpAfter = false;
        break;
    case '+':
    case '-':
        if (FP < FEnd && *FP == C) {
            ++FP;
            RegExpAfter = false;
        }
        break;
    case '{':
        if (!FState.Substitutions.Empty())
            FState.Substitutions.Open();
        break;
    case '}':
        if (!FState.Substitutions.Empty())
            FState.Substitutions.Close();
        break;
    default:
        break;
    }
    Significant(TJsToken::Punctuator, RegExpAfter);
}
