// What of an HTML page a reader reads, for the spelling: the text, the
// comments, and the values of the attributes that a reader is shown (alt,
// title, placeholder, aria-label, and the content of <meta
// name="description">); never the names of tags and attributes, other values,
// character references, "<#...>" tags, scripts or style sheets. Read through
// the page tokenizer, so that a "<" in a script or a quoted value is no tag.
//
// Then the words of those stretches: letters, with apostrophes inside them.
// Left out, as no spelling checker can judge them: words with a digit or an
// underscore ("mp3", "foo_bar"), words of one letter, words in capitals only
// ("HTML", "NASA": mostly abbreviations), words joined to a character
// reference ("caf&eacute;" holds no word "caf"), and whatever stands in a
// URL, an e-mail address or a file name ("www.exmaple.com", "index.htm").
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "parse/PageTags.h"

// A stretch of one line to spell: Length units from Start (one byte of the
// tokenizer per UTF-16 unit, see PageBytesOf). Glued: a character reference
// touches it at that end, so the word there is not whole.
struct TSpellingStretch {
    size_t Line = 0;
    size_t Start = 0;
    size_t Length = 0;
    bool GluedBefore = false;
    bool GluedAfter = false;
    bool operator==(const TSpellingStretch&) const = default;
};

// The stretches on the lines First up to Last (not included), in order. A
// line that begins inside a tag is read from that tag's start; a tag that
// goes on past Last is read to its end (a <meta> says what its content is
// after it).
std::vector<TSpellingStretch> SpellingStretchesOf(const TPageLines& Lines, size_t First, size_t Last);

// A word to spell: Length units from Start in its line.
struct TSpellingWord {
    size_t Start = 0;
    size_t Length = 0;
    bool operator==(const TSpellingWord&) const = default;
};

// The words of Stretch in Line, the line's text in UTF-16.
std::vector<TSpellingWord> SpellingWordsOf(std::u16string_view Line, const TSpellingStretch& Stretch);

// Whether Unit is taken as a letter of a word: ASCII letters, and from
// U+00C0 up all but punctuation, symbols and spaces. Surrogates count as
// letters, so that a word in a script beyond the first plane stays whole.
bool IsSpellingLetter(char16_t Unit);
