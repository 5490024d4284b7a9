// What fits where the caret stands in an HTML page, for completion: after
// "<" an element's name, inside a start tag an attribute's, inside some
// attributes' values their keywords, after "&" a character reference's
// name. Read through the page tokenizer, so that nothing is offered inside
// a script, a style sheet or a comment.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "parse/PageLexer.h"

struct TCompletionPlace {
    enum class TKind : unsigned char { None, Element, Attribute, Value, Reference };
    TKind Kind = TKind::None;
    // The part of the word being completed that is before the caret (what
    // the names are filtered by), and where it begins in the text read.
    std::string Word;
    size_t Start = 0;
    // In lower case: the element of the tag (Attribute, Value) and the
    // attribute whose value it is (Value).
    std::string Element;
    std::string Attribute;
    // The value's quote, 0 for an unquoted value or none begun yet.
    char Quote = 0;
    bool operator==(const TCompletionPlace&) const = default;
};

// Where the end of Text stands. Text is the page's bytes as the tokenizer
// reads them (see PageBytesOf) from a point where its state was State, up to
// the caret; for a place in a tag, Text must hold the tag's start.
TCompletionPlace CompletionPlaceAt(std::string_view Text, const TPageState& State);

// The names that may go at Place and begin with its Word, ASCII case
// ignored: those in the table's order, and for the references those that
// begin with the Word in its own case first ("&Ea" offers "Eacute" before
// "eacute"), and of those HTML 4's ("&cop" offers "copy" before "copf").
std::vector<std::string_view> CompletionsFor(const TCompletionPlace& Place);
