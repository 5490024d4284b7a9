// The JavaScript tokenizer of the page colouring: splits script text into
// tokens of the kinds that are coloured, every byte in exactly one token, so
// that the tokens laid end to end are the text. It reads any piece of a
// script (a line, the whole of it) and leaves its state in a small value, so
// that the next piece is read on from there as if the two were one text.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

enum class TJsToken : uint8_t {
    Space,       // white space and line breaks
    Comment,     // "//...", "/*...*/", and in classic scripts "<!--..." and "-->..." to the line's end
    String,      // '...', "...", and a template's literal parts: "`...${", "}...${", "}...`"
    Number,      // 12, 1.5e-3, 0xFF, 1_000, 10n
    RegExp,      // /.../flags where the token before allows one
    Keyword,
    Name,
    Punctuator,
};

// The brace depths of the template substitutions ("${...}") open at a point
// of a script, innermost last: a "}" at depth 0 goes back to its template.
// Any nesting is held; a few shallow levels, all that scripts ever use, are
// kept in place, so that copying a state allocates nothing.
class TJsBraces {
public:
    TJsBraces() = default;
    TJsBraces(const TJsBraces& Other);
    TJsBraces& operator=(const TJsBraces& Other);
    TJsBraces(TJsBraces&&) noexcept = default;
    TJsBraces& operator=(TJsBraces&&) noexcept = default;

    bool Empty() const { return Size() == 0; }
    size_t Size() const { return FDeep ? FDeep->size() : FLevels; }
    uint32_t operator[](size_t I) const { return FDeep ? (*FDeep)[I] : FInPlace[I]; }
    uint32_t Innermost() const { return (*this)[Size() - 1]; }

    // "${": a substitution opens at depth 0.
    void Push();
    // The innermost substitution's "}" at depth 0.
    void Pop();
    // "{" and "}" inside the innermost substitution.
    void Open();
    void Close();

    bool operator==(const TJsBraces& Other) const;

private:
    void Spill();

    static constexpr size_t InPlace = 6;
    uint8_t FLevels = 0;
    std::array<uint8_t, InPlace> FInPlace{};
    // Every level, once they no longer fit in place.
    std::unique_ptr<std::vector<uint32_t>> FDeep;
};

// Where a script stands between two tokens, or inside one that goes on to
// the next line.
struct TJsState {
    enum class TMode : uint8_t {
        Code,
        BlockComment,  // inside "/*"
        SingleQuoted,  // inside a string whose line ended in a backslash
        DoubleQuoted,
        Template,      // inside a template's literal part
    };
    TMode Mode = TMode::Code;
    // Whether a "/" here starts a regular expression and not a division:
    // told by the token before it, as the language's own tokenizers do.
    bool RegExpAllowed = true;
    // A module script (and a data block) has no "<!--" and "-->" comments.
    bool Module = false;
    // The token before was a ".": a keyword here names a property.
    bool AfterDot = false;
    TJsBraces Substitutions;

    bool operator==(const TJsState&) const = default;
};

// Reads Text from State, token by token; State follows, so that once the
// text is read it is the state at its end. A piece of text starts a line,
// or the script itself: that is where a "-->" comment may stand.
class TJsLexer {
public:
    TJsLexer(std::string_view Text, TJsState& State)
        : FP(Text.data()), FEnd(Text.data() + Text.size()), FState(State)
    {
    }

    // The next token, or false at the end of the text.
    bool ReadToken();
    TJsToken Kind() const { return FKind; }
    std::string_view TokenText() const { return {FTokenStart, static_cast<size_t>(FP - FTokenStart)}; }

private:
    void ReadCode();
    void ReadSpace();
    void ReadLineComment();
    void ReadBlockCommentRest();
    void ReadQuotedRest(char Quote);
    void ReadTemplateRest();
    void ReadNumber();
    void ReadName();
    bool ReadRegExp();
    void ReadPunctuator();
    // The token just read is code: what it allows after it.
    void Significant(TJsToken Kind, bool RegExpAfter, bool Dot = false);

    const char* FP;
    const char* const FEnd;
    const char* FTokenStart = nullptr;
    TJsState& FState;
    TJsToken FKind = TJsToken::Space;
    // Nothing but white space and comments since the line began.
    bool FLineStart = true;
};

// Whether Word is one of the keywords that the colouring shows.
bool IsJsKeyword(std::string_view Word);
