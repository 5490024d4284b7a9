// The one style table: how each kind of token looks. The filters only say
// "this text is of kind K"; the RTF they write and the live colouring's
// formats are both read from here, so a look is changed in one place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <span>

#include "base/Rtf.h"
#include "parse/PageLexer.h"

struct TStyleColour {
    uint8_t Red = 0, Green = 0, Blue = 0;
    bool operator==(const TStyleColour&) const = default;
};

struct TStyle {
    // None: the text keeps whatever colour it has.
    std::optional<TStyleColour> Colour;
    bool Bold = false;
    bool Italic = false;
    // Steps below the text's own size: a step is one point in the documents
    // the filters write, and one pixel of the screen font in the editor.
    int SmallerBy = 0;
};

enum class TStyleKind : uint8_t {
    Text,        // what no other kind covers
    Comment,     // comments of every language, and HTML declarations
    Tag,         // HTML start and end tags
    SpecialTag,  // HTML "<#...>" tags
    Entity,      // HTML "&...;"
    CssGroup,    // a CSS declaration block "{...}"
    CssWord,     // CSS selectors and whatever else stands outside a block
    Number,      // formulas
    Name,
    Operator,
    Quoted,
    ScriptKeyword,  // JavaScript in pages
    ScriptString,   // its strings and templates
    ScriptNumber,
    ScriptRegExp,   // its regular expressions
};

constexpr size_t StyleKindCount = static_cast<size_t>(TStyleKind::ScriptRegExp) + 1;

const TStyle& StyleOf(TStyleKind Kind);

// The styles one kind of RTF document uses, with the size of its text: its
// colour table is black and then each further colour of Kinds in their order.
struct TDocumentStyles {
    int HalfPoints;
    std::span<const TStyleKind> Kinds;
};

inline constexpr TStyleKind HtmlDocumentKinds[] = {TStyleKind::Comment,  TStyleKind::Tag,      TStyleKind::SpecialTag,
                                                   TStyleKind::Entity,   TStyleKind::CssGroup, TStyleKind::CssWord};
inline constexpr TStyleKind ExprDocumentKinds[] = {TStyleKind::Number, TStyleKind::Comment, TStyleKind::Quoted,
                                                   TStyleKind::Operator, TStyleKind::Name};

// The page colouring's: those of HTML and CSS, and the script's own.
inline constexpr TStyleKind PageDocumentKinds[] = {
    TStyleKind::Comment,  TStyleKind::Tag,           TStyleKind::SpecialTag,   TStyleKind::Entity,
    TStyleKind::CssGroup, TStyleKind::CssWord,       TStyleKind::ScriptKeyword, TStyleKind::ScriptString,
    TStyleKind::ScriptNumber, TStyleKind::ScriptRegExp};

// HTML and CSS share one document; formulas have their own, in larger type.
// The page colouring's has the HTML document's size, and a colour table of
// its own, so that the HTML document keeps its bytes.
inline constexpr TDocumentStyles HtmlDocumentStyles{20, HtmlDocumentKinds};
inline constexpr TDocumentStyles ExprDocumentStyles{26, ExprDocumentKinds};
inline constexpr TDocumentStyles PageDocumentStyles{20, PageDocumentKinds};

// The look of each kind of the page tokenizer: a script's comments look as
// every other comment does, its names and punctuation as text.
constexpr TStyleKind StyleKindOf(TPageToken Kind)
{
    switch (Kind) {
    case TPageToken::Tag:
        return TStyleKind::Tag;
    case TPageToken::SpecialTag:
        return TStyleKind::SpecialTag;
    case TPageToken::Comment:
    case TPageToken::CssComment:
    case TPageToken::ScriptComment:
        return TStyleKind::Comment;
    case TPageToken::Entity:
        return TStyleKind::Entity;
    case TPageToken::CssWord:
        return TStyleKind::CssWord;
    case TPageToken::CssGroup:
        return TStyleKind::CssGroup;
    case TPageToken::ScriptString:
        return TStyleKind::ScriptString;
    case TPageToken::ScriptNumber:
        return TStyleKind::ScriptNumber;
    case TPageToken::ScriptRegExp:
        return TStyleKind::ScriptRegExp;
    case TPageToken::ScriptKeyword:
        return TStyleKind::ScriptKeyword;
    default:
        return TStyleKind::Text;
    }
}

// "{\colortbl...;}" for the document.
std::string RtfColourTable(const TDocumentStyles& Document);
// The control words that open a group in the look of Kind in the document,
// "{" included: size, colour, bold, italic, in that order, each only when the
// style sets it. The caller writes the space that ends the last word where the
// text that follows could continue it.
std::string RtfGroupOpen(const TDocumentStyles& Document, TStyleKind Kind);
// The format a run of Kind reads back as from a document of these styles
// (the font's name aside, which is the reader's).
TRtfFormat DocumentRtfFormat(const TDocumentStyles& Document, TStyleKind Kind);
