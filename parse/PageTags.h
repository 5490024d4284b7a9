// The elements of an HTML page as its tags make them: the element still open
// at a point (what "</" closes), the partner of a start or end tag, and the
// element around a stretch of the page. The tags are read through the page
// tokenizer, so that a "<" in a script, a style sheet, a comment or a quoted
// value is no tag. End tags that a page may leave out (p, li, td, tr,
// option, ...) count as the standard's rules for implied end tags have them
// for the common cases; void elements (br, img, ...) and self-closed ones
// ("<x/>") hold nothing.
//
// The page is read by lines from the states its lines begin in, as the live
// colouring keeps them: a search reads the lines between its start and what
// it looks for, in blocks that grow, never the whole page for a near answer.
#pragma once

#include <compare>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "parse/PageLexer.h"

// A place in the page: line and column, both from 0, in the tokenizer's bytes
// (one per UTF-16 unit, see PageBytesOf).
struct TPagePoint {
    size_t Line = 0;
    size_t Column = 0;
    auto operator<=>(const TPagePoint&) const = default;
};

struct TPageTag {
    TPagePoint Start;   // at its "<"
    TPagePoint End;     // behind its ">"
    std::string Name;   // in lower case
    bool EndTag = false;
    bool SelfClosed = false;  // "<x/>"
    bool operator==(const TPageTag&) const = default;
    // A start tag that opens an element with content.
    bool Opens() const;
};

// Where the tags are read from.
class TPageLines {
public:
    virtual ~TPageLines() = default;
    virtual size_t LineCount() const = 0;
    // Line's bytes as the page tokenizer reads them, with "\n" behind every
    // line but the last.
    virtual void LineBytes(size_t Line, std::string& Bytes) const = 0;
    // The tokenizer's state where Line begins.
    virtual TPageState StateBefore(size_t Line) const = 0;
};

// A page held as one string, its lines' states read once: for tools and tests.
class TStringPageLines : public TPageLines {
public:
    explicit TStringPageLines(std::string_view Page);
    size_t LineCount() const override { return FStarts.size(); }
    void LineBytes(size_t Line, std::string& Bytes) const override;
    TPageState StateBefore(size_t Line) const override { return FStates[Line]; }

private:
    std::string FPage;
    std::vector<size_t> FStarts;
    std::vector<TPageState> FStates;
};

bool IsVoidElement(std::string_view Name);

// The tags that begin on the lines First up to Last (not included), in order;
// a tag that goes on past Last is read to its end.
std::vector<TPageTag> TagsOfLines(const TPageLines& Lines, size_t First, size_t Last);

// The tag that holds Point (from its "<" to behind its ">"), if any.
std::optional<TPageTag> TagAt(const TPageLines& Lines, TPagePoint Point);

// The start tag of the element open at Point, the innermost one when Depth is
// 0, the one around it for 1, and so on; none where no element is open.
// Only tags that end at or before Point count.
std::optional<TPageTag> OpenElementAt(const TPageLines& Lines, TPagePoint Point, size_t Depth = 0);

// Where an element's start tag finds its end, or an end tag its start.
struct TPartner {
    enum TResult {
        Found,    // Tag is the partner
        Implied,  // the element ends, with no end tag of its own, at At
        None,     // no partner: a void or self-closed element, a stray end tag, the page's end
        TooFar,   // not within the lines the search might read
    };
    TResult Result = None;
    TPageTag Tag;
    TPagePoint At;
};

// The partner of Tag, reading no more than MaxLines lines past it (0: no
// bound).
TPartner PartnerOf(const TPageLines& Lines, const TPageTag& Tag, size_t MaxLines = 0);

// Where the element that Start opens ends: behind its end tag, where its end
// is implied, or at the page's end when nothing ends it.
TPagePoint ElementEnd(const TPageLines& Lines, const TPageTag& Start);
