// The page tokenizer: reads an HTML page as a browser's tokenizer does, as
// far as colour goes (quoted attribute values, comments, the raw text of
// scripts and style sheets and where it ends), and hands each stretch of the
// page to the sink with its kind: markup, the style sheet of a <style>
// element as the CSS tokenizer reads a style sheet, the script of a <script>
// element through the JavaScript tokenizer. Every byte is in exactly one
// run, in order.
//
// It is resumable by line: TPageState is where the page stands at a point,
// a small value that copies and compares. Reading a page line by line, each
// line from the state at the end of the line before, gives the runs of
// reading it whole; so a colouring that keeps the state at each line's end
// recolours from an edited line and stops at the first line that ends in the
// state it ended in before.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "parse/JsLexer.h"

enum class TPageToken : uint8_t {
    Text,           // text, and whatever no other kind covers
    Tag,            // start and end tags, quoted values and all
    SpecialTag,     // "<#...>" tags and "<?...?>" blocks
    Comment,        // "<!--...-->" comments and "<!...>" declarations
    Entity,         // "&...;"
    CssWord,        // in a <style> element: what the CSS tokenizer reads as
    CssGroup,       //   words, numbers and single characters, "{...}" blocks
    CssComment,     //   and "/*...*/" comments
    ScriptComment,  // in a <script> element of JavaScript or JSON
    ScriptString,   //   strings and templates' literal parts
    ScriptNumber,
    ScriptRegExp,
    ScriptKeyword,
};

constexpr size_t PageTokenCount = static_cast<size_t>(TPageToken::ScriptKeyword) + 1;

// Where a page stands between two bytes. Only TPageLexer reads it; anyone
// may keep, copy and compare it. A state at a line's start says everything
// that the rest of the page's colouring depends on.
class TPageState {
public:
    bool operator==(const TPageState&) const = default;
    // Equal states hash alike.
    size_t Hash() const;
    // In markup text, where a tag may begin (not in a tag, a comment, a
    // script, a style sheet or the text of a <textarea> or <title>).
    bool InMarkupText() const { return FMode == TMode::Text; }
    // Inside a start or end tag: 0 outside a quoted value, else its quote.
    bool InTag() const { return FMode == TMode::Tag && !FSpecialTag; }
    // In the style sheet of a <style> element.
    bool InStyleSheet() const { return FMode == TMode::Style; }
    // In the script of a <script> element that is read as JavaScript.
    bool InScript() const { return FMode == TMode::Script && !FPlainScript; }
    // Inside a "<!--" comment.
    bool InComment() const { return FMode == TMode::Comment; }
    // In the text of a <script> element, whatever its type.
    bool InScriptElement() const { return FMode == TMode::Script; }
    char TagQuote() const
    {
        if (!InTag())
            return 0;
        return FTagPart == TTagPart::DoubleQuoted ? '"' : FTagPart == TTagPart::SingleQuoted ? '\'' : 0;
    }

private:
    friend class TPageLexer;

    enum class TMode : uint8_t {
        Text,
        Tag,          // inside a start or end tag, or a "<#...>" tag
        Comment,      // inside "<!--"
        Declaration,  // inside "<!...>" or a "</" that names no element
        Processing,   // inside "<?"
        RawText,      // the text of an element that holds raw text, shown plain
        RcData,       // <textarea> and <title>: text and entities
        Style,
        Script,
    };
    // Inside a tag, as the standard's tokenizer names them; a line can end
    // only in the last five.
    enum class TTagPart : uint8_t { Name, BeforeAttribute, AttributeName, AfterAttribute, BeforeValue, DoubleQuoted, SingleQuoted, Unquoted };
    // A match of an attribute value, read so far, against the script types.
    struct TTypeMatch {
        uint8_t First = 0;   // the first of the known types that begin with what was read
        uint8_t Length = 0;  // how much of it was read
        bool Dead = false;   // what was read begins no known type
        bool Trailing = false;  // white space followed
        bool operator==(const TTypeMatch&) const = default;
    };

    TMode FMode = TMode::Text;
    TTagPart FTagPart = TTagPart::Name;
    bool FSpecialTag = false;  // the tag is a "<#...>" one
    // The element whose start tag is being read, or whose text this is:
    // one of the raw text elements' numbers, 0 for any other.
    uint8_t FElement = 0;
    // In a <script> start tag: the attribute being read (0 another, 1 type,
    // 2 language), which were met, and their values so far.
    uint8_t FAttribute = 0;
    bool FHasType = false;
    bool FHasLanguage = false;
    bool FLanguageEmpty = true;
    TTypeMatch FType;
    TTypeMatch FLanguage;
    // In a script: the standard's escape of "<!--" (0 none, 1 escaped, 2
    // double escaped), and whether it is coloured as JavaScript.
    uint8_t FEscape = 0;
    bool FPlainScript = false;
    // In a style sheet: 0 between tokens, 1 inside "/*", 2 inside "{".
    uint8_t FCss = 0;
    TJsState FJs;
};

// Where the runs go.
class TPageSink {
public:
    virtual ~TPageSink() = default;
    virtual void Run(TPageToken Kind, std::string_view Text) = 0;
};

class TPageLexer {
public:
    explicit TPageLexer(TPageState State = {}) : FState(std::move(State)) {}

    // Hands Sink the runs of Text, read on from the state, and leaves the
    // state at the end of Text. Text is any number of whole lines, each
    // with its line break ("\n" or "\r\n"), the last one perhaps without:
    // reading a page in pieces that end inside a line gives other runs.
    // Adjacent runs of one kind are handed over as one.
    void Scan(std::string_view Text, TPageSink& Sink);

    const TPageState& State() const { return FState; }

private:
    class TEmitter;

    const char* ScanText(const char* P, const char* End, TEmitter& Out);
    const char* ScanMarkupStart(const char* P, const char* End, TEmitter& Out);
    const char* ScanTag(const char* RunStart, const char* P, const char* End, bool StartTag, TEmitter& Out);
    const char* ScanUpTo(const char* RunStart, const char* From, const char* End, std::string_view Close,
                         TPageToken Kind, TEmitter& Out);
    const char* ScanComment(const char* RunStart, const char* From, const char* End, TEmitter& Out);
    const char* ScanElementText(const char* P, const char* End, TEmitter& Out);
    void ScanEntities(const char* P, const char* End, TEmitter& Out);
    void ScanCss(const char* P, const char* End, TEmitter& Out);
    void ScanScript(const char* P, const char* End, TEmitter& Out);
    const char* FindScriptEnd(const char* P, const char* End);
    void EndStartTag();
    void NameEnded(const char* Start, const char* End, bool StartTag);
    void AttributeNameEnded(const char* Start, const char* End);
    void ValueByte(char C);

    TPageState FState;
};

// One run of a line's colouring: Length bytes of Kind from Start.
struct TPageRun {
    uint32_t Start;
    uint32_t Length;
    TPageToken Kind;
    bool operator==(const TPageRun&) const = default;
};

// The states that a page's lines end in, by number: an editor keeps each
// line's end state as a number that fits a text block's user state, and
// two lines end in the same state exactly when their numbers are equal.
// Number 0 is the state at a page's start; a state keeps the number it was
// given first. A page's lines end in a few states, however long it is.
class TPageStates {
public:
    TPageStates();
    TPageStates(const TPageStates&) = delete;
    TPageStates& operator=(const TPageStates&) = delete;

    int32_t NumberOf(const TPageState& State);
    const TPageState& operator[](int32_t Number) const { return *FStates[static_cast<size_t>(Number)]; }
    size_t Size() const { return FStates.size(); }

private:
    struct THash {
        size_t operator()(const TPageState& State) const { return State.Hash(); }
    };
    std::unordered_map<TPageState, int32_t, THash> FNumbers;
    std::vector<const TPageState*> FStates;
};

// Colours one line (its line break included) read on from State: its runs,
// and State left as it stands at the line's end.
std::vector<TPageRun> ScanPageLine(std::string_view Line, TPageState& State);

// The bytes that the page tokenizer reads for a text of UTF-16 units, one
// byte per unit: each unit below 128 as itself, every other as 0x81, which
// the tokenizers take as they take any byte from 128 up. The runs of the
// bytes are then those of the units.
void PageBytesOf(std::u16string_view Text, std::string& Bytes);
