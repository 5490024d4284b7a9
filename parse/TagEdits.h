// Edits of a page's text that the tag commands make, apart from where they
// are made: commenting a stretch out and in again, and the tags that wrap a
// stretch in an element.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// A comment as the language at the stretch's start writes one: "<!-- -->" in
// markup, "/* */" in a style sheet, "//" before each line in a script.
enum class TCommentKind { Markup, StyleSheet, Script };

// Whether Text is commented out as Kind writes it: for markup and style
// sheets, one comment with nothing but white space around it; for a script,
// lines that all begin with "//" (blank lines aside), at least one of them.
bool IsCommentedOut(std::u16string_view Text, TCommentKind Kind);

// Text commented out, or commented in again where it is commented out. The
// white space around a stretch stays outside its comment, and a comment that
// this wrote comes out as the text it was made of. For a script, Text is
// whole lines ("\n" between them): each line that is not blank gets "// " at
// the indentation that the least indented of them has.
// Nothing where nothing can be done: a stretch that holds the end of a
// comment of its kind ("-->" or "--!>", "*/") cannot go into one, and a script's lines
// that are all blank hold nothing to comment.
std::optional<std::u16string> ToggleComment(std::u16string_view Text, TCommentKind Kind);

// The tags that wrap a stretch in an element, from what the user typed for
// its start tag: "a href=\"\"", "<div class=x>", "p".
struct TWrapTags {
    std::string Start;  // "<a href=\"\">"
    std::string End;    // "</a>"
    std::string Name;   // "a"
    // Where the first empty attribute value is in Start (between its
    // quotes), npos where none is.
    size_t EmptyValue = std::string::npos;
};

// Nothing where Typed is no start tag: no name, or a quote left open.
std::optional<TWrapTags> WrapTagsOf(std::string_view Typed);
