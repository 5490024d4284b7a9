/*
 * Finds the stretches of an HTML page to spell-check and cuts them into words. SpellingStretchesOf
 * rebuilds each line's token runs with ScanPageLine, starting from the state the line begins in,
 * and feeds them to a TStretchReader. The reader keeps text outside script and style elements,
 * comment text, and the values of attributes a reader is shown, such as alt, title and a
 * description meta tag's content. Its comment and tag states carry over from line to line, so
 * lines must be fed in order, from a line that does not begin inside a tag. SpellingWordsOf then
 * splits one stretch into words and drops addresses and words that are short, all capitals, hold
 * digits or are cut by a character reference.
 */
#include "parse/SpellingStretches.h"

#include <algorithm>

namespace {

bool IsBlank(char C)
{
    return C == ' ' || C == '\t' || C == '\n' || C == '\r' || C == '\f';
}

// Lowers ASCII letters only; any other byte, such as one of a multibyte character, passes through
// unchanged.
char Lower(char C)
{
    return C >= 'A' && C <= 'Z' ? static_cast<char>(C - 'A' + 'a') : C;
}

bool IsAsciiAlnum(char C)
{
    return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9');
}

// The attributes whose values a reader is shown.
bool IsReadValue(std::string_view Attribute)
{
    return Attribute == "alt" || Attribute == "title" || Attribute == "placeholder" || Attribute == "aria-label";
}

// Reads the page's runs line by line and keeps the stretches to spell: the
// text (not that of a script or style element), the comments (not "<!...>"
// declarations) and the read attribute values, a value kept until its tag
// ends and says whose it is.
class TStretchReader {
public:
    // State is the tokenizer's state at the first line read, which may lie before First. Only
    // stretches on lines from First on are kept, so earlier lines serve only to set the reader's
    // state.
    TStretchReader(const TPageState& State, size_t First) : FFirst(First)
    {
        if (State.InComment())
            FComment = TComment::Inside;
        // A line that begins inside a "<!" declaration begins with a comment
        // run that no "<!--" opened: see ReadComment.
        FScriptOrStyle = State.InScriptElement() || State.InStyleSheet();
    }

    // While this is true a tag is still open and its pending values are not yet kept;
    // SpellingStretchesOf reads further lines until it turns false.
    bool InTag() const { return FTag != TTag::Out; }

    // Runs must be this line's runs from ScanPageLine, in order. Stretches go to Out in the order
    // they are found, except attribute values, which are added when their tag ends.
    void ReadLine(size_t Line, std::string_view Bytes, const std::vector<TPageRun>& Runs,
                  std::vector<TSpellingStretch>& Out)
    {
        FOut = &Out;
        FLine = Line;
        FBytes = Bytes;
        for (size_t R = 0; R < Runs.size(); ++R) {
            const TPageRun& Run = Runs[R];
            const size_t Start = Run.Start;
            const size_t End = Run.Start + Run.Length;
            switch (Run.Kind) {
            case TPageToken::Text:
                if (!FScriptOrStyle) {
                    // Text beside a character reference run, as in "caf&eacute;", marks its
                    // stretch as glued on that side, so SpellingWordsOf drops the word cut there.
                    const bool Before = R > 0 && Runs[R - 1].Kind == TPageToken::Entity;
                    const bool After = R + 1 < Runs.size() && Runs[R + 1].Kind == TPageToken::Entity;
                    Keep(Start, End, Before, After);
                }
                break;
            case TPageToken::Comment:
                ReadComment(Start, End, Start == 0);
                break;
            case TPageToken::Tag:
                ReadTag(Start, End);
                break;
            default:
                break;
            }
            // The comment and declaration state carries only across comment runs that follow one
            // another, including a line's last run and the next line's first; any other run ends
            // it.
            if (Run.Kind != TPageToken::Comment)
                FComment = TComment::Out;
        }
    }

private:
    // Declaration is a "<!...>" that is not a "<!--" comment; its text is skipped, not kept.
    enum class TComment { Out, Inside, Declaration };
    // States of the scan through a tag's bytes, kept between runs and lines so that a tag may span
    // several lines.
    enum class TTag { Out, Open, Name, Inside, AttributeName, AfterName, BeforeValue, Quoted, Unquoted };

    // A value seen in a tag that has not ended yet: whether it is kept depends on the element and
    // on a name attribute that may come later.
    struct TPendingValue {
        std::string Attribute;
        TSpellingStretch Stretch;
    };

    // GluedBefore and GluedAfter mark a stretch whose first or last word goes on across a
    // character reference.
    void Keep(size_t Start, size_t End, bool GluedBefore, bool GluedAfter)
    {
        // Line breaks are no part of a stretch.
        while (End > Start && (FBytes[End - 1] == '\n' || FBytes[End - 1] == '\r')) {
            --End;
            GluedAfter = false;
        }
        // Stretches on lines before FFirst are dropped, because those lines were read only to
        // reach the right state. Empty stretches are never kept.
        if (End > Start && FLine >= FFirst)
            FOut->push_back({FLine, Start, End - Start, GluedBefore, GluedAfter});
    }

    // A comment run: "<!--" comments, perhaps beside "<!...>" declarations
    // (runs of one kind come as one).
    void ReadComment(size_t Start, size_t End, bool LineStart)
    {
        // A comment run at the start of a line with no "<!" there, met while the state is Out, can
        // only be the rest of a declaration left open on the line before.
        if (FComment == TComment::Out && LineStart && FBytes.substr(Start, 2) != "<!")
            FComment = TComment::Declaration;  // a declaration goes on from the line before
        size_t I = Start;
        while (I < End) {
            if (FComment == TComment::Inside) {
                // The search is bounded by this run's End, so a "-->" in a later run is not taken;
                // with none, the comment goes on into the next run or line.
                const size_t Close = FBytes.substr(0, End).find("-->", I);
                const size_t Stop = Close == std::string_view::npos ? End : Close;
                Keep(I, Stop, false, false);
                I = Close == std::string_view::npos ? End : Close + 3;
                if (Close != std::string_view::npos)
                    FComment = TComment::Out;
            } else if (FComment == TComment::Declaration) {
                const size_t Close = FBytes.substr(0, End).find('>', I);
                I = Close == std::string_view::npos ? End : Close + 1;
                if (Close != std::string_view::npos)
                    FComment = TComment::Out;
            } else if (FBytes.substr(I, 4) == "<!--") {
                FComment = TComment::Inside;
                I += 4;
                // "<!-->" and "<!--->" end at once
                if (FBytes.substr(I, 1) == ">" || FBytes.substr(I, 2) == "->") {
                    I += FBytes[I] == '>' ? 1 : 2;
                    FComment = TComment::Out;
                }
            } else {
                // Any other opening, such as "<!DOCTYPE", is a declaration; skipping its "<" lets
                // the next pass look for its ">".
                FComment = TComment::Declaration;
                ++I;
            }
        }
    }

    // Feeds a tag run's bytes through the tag states one byte at a time; at a tag's ">", TagEnded
    // decides which values are kept.
    void ReadTag(size_t Start, size_t End)
    {
        for (size_t I = Start; I < End; ++I) {
            const char C = FBytes[I];
            switch (FTag) {
            case TTag::Out:
                if (C == '<') {
                    FTag = TTag::Open;
                    FElement.clear();
                    FEndTag = false;
                    FPending.clear();
                    FDescription = false;
                }
                break;
            case TTag::Open:
                // Only a "/" right after the "<" makes an end tag; a second one becomes the first
                // byte of the name.
                if (C == '/' && !FEndTag)
                    FEndTag = true;
                else if (C == '>')
                    TagEnded();
                else {
                    FElement += Lower(C);
                    FTag = TTag::Name;
                }
                break;
            case TTag::Name:
                if (C == '>')
                    TagEnded();
                else if (IsBlank(C) || C == '/')
                    FTag = TTag::Inside;
                else
                    FElement += Lower(C);
                break;
            case TTag::Inside:
                if (C == '>')
                    TagEnded();
                else if (!IsBlank(C) && C != '/') {
                    FAttribute.assign(1, Lower(C));
                    FTag = TTag::AttributeName;
                }
                break;
            case TTag::AttributeName:
                if (C == '>')
                    TagEnded();
                else if (C == '=')
                    FTag = TTag::BeforeValue;
                else if (IsBlank(C) || C == '/')
                    FTag = TTag::AfterName;
                else
                    FAttribute += Lower(C);
                break;
            case TTag::AfterName:
                if (C == '>')
                    TagEnded();
                else if (C == '=')
                    FTag = TTag::BeforeValue;
                else if (!IsBlank(C) && C != '/') {
                    FAttribute.assign(1, Lower(C));
                    FTag = TTag::AttributeName;
                }
                break;
            case TTag::BeforeValue:
                if (C == '>')
                    TagEnded();
                else if (C == '"' || C == '\'') {
                    FQuote = C;
                    FTag = TTag::Quoted;
                    // A quoted value's stretch begins after its quote, so the quote itself is
                    // never spelled.
                    ValueBegins(I + 1);
                } else if (!IsBlank(C)) {
                    FTag = TTag::Unquoted;
                    ValueBegins(I);
                    --I;  // read it as the value's
                }
                break;
            case TTag::Quoted:
            case TTag::Unquoted:
                // A quoted value ends only at its own quote, so "it's" inside double quotes stays
                // one value; an unquoted one ends at a blank or at ">", which then also ends the
                // tag.
                if (FTag == TTag::Quoted ? C == FQuote : (IsBlank(C) || C == '>')) {
                    ValuePart(I, false);
                    ValueEnded();
                    FTag = TTag::Inside;
                    if (C == '>')
                        TagEnded();
                } else if (C == '&' && I + 1 < End && (IsAsciiAlnum(FBytes[I + 1]) || FBytes[I + 1] == '#')) {
                    // A character reference: the words beside it are not whole.
                    ValuePart(I, true);
                    size_t J = I + 1;
                    while (J < End && (IsAsciiAlnum(FBytes[J]) || FBytes[J] == '#'))
                        ++J;
                    if (J < End && FBytes[J] == ';')
                        ++J;
                    I = J - 1;
                    FValueStart = J;
                    FValueGlued = true;
                } else {
                    FValue += C;
                }
                break;
            }
        }
        // A value goes on to the next line: keep its part on this one.
        if (FTag == TTag::Quoted || FTag == TTag::Unquoted) {
            // The value's part on this line ends at the run's end; the next line's part begins at
            // column 0, hence the reset.
            ValuePart(End, false);
            FValueStart = 0;
        }
    }

    void ValueBegins(size_t At)
    {
        FValueStart = At;
        FValueGlued = false;
        FValue.clear();
    }

    // The value's part from where it last began up to At.
    void ValuePart(size_t At, bool GluedAfter)
    {
        size_t End = At;
        bool Glued = GluedAfter;
        while (End > FValueStart && (FBytes[End - 1] == '\n' || FBytes[End - 1] == '\r')) {
            --End;
            Glued = false;
        }
        // Values of end tags are never kept. A part that ends at a line break is not glued after,
        // since the trimming loop clears Glued.
        if (End > FValueStart && !FEndTag)
            FPending.push_back({FAttribute, {FLine, FValueStart, End - FValueStart, FValueGlued, Glued}});
        FValueGlued = false;
    }

    // FValue holds the value without its character references. A name equal to "description" in
    // any case marks the tag whichever attribute comes first, because content values wait in
    // FPending until the tag ends.
    void ValueEnded()
    {
        if (FAttribute == "name") {
            std::string Value;
            for (char C : FValue)
                Value += Lower(C);
            FDescription = Value == "description";
        }
    }

    void TagEnded()
    {
        FTag = TTag::Out;
        // Any end tag clears the script-or-style flag, so text after it is spelled again.
        if (FEndTag) {
            FScriptOrStyle = false;
            return;
        }
        // A content value is kept only on a meta element named description, as in <meta
        // content="..." name="Description">; read attributes are kept on any element.
        for (const TPendingValue& Value : FPending)
            if (IsReadValue(Value.Attribute) ||
                (Value.Attribute == "content" && FElement == "meta" && FDescription))
                if (Value.Stretch.Line >= FFirst)
                    FOut->push_back(Value.Stretch);
        FPending.clear();
        FScriptOrStyle = FElement == "script" || FElement == "style";
    }

    // First line whose stretches are kept.
    size_t FFirst;
    std::vector<TSpellingStretch>* FOut = nullptr;
    size_t FLine = 0;
    std::string_view FBytes;

    TComment FComment = TComment::Out;
    // Set by a script or style start tag and cleared by any end tag; text read while it is set is
    // not kept.
    bool FScriptOrStyle = false;

    TTag FTag = TTag::Out;
    bool FEndTag = false;
    char FQuote = 0;
    std::string FElement;
    std::string FAttribute;
    // The current value's bytes, used only to test a name attribute.
    std::string FValue;
    // Column where the value's current part began: after its quote, behind a character reference,
    // or 0 on a continued line.
    size_t FValueStart = 0;
    bool FValueGlued = false;
    // Set when this tag's name attribute is description; reset at each tag's "<".
    bool FDescription = false;
    std::vector<TPendingValue> FPending;
};

bool IsDigit(char16_t U)
{
    return U >= '0' && U <= '9';
}

bool IsApostrophe(char16_t U)
{
    return U == '\'' || U == 0x2019;
}

bool IsSpace(char16_t U)
{
    return U == ' ' || U == '\t' || U == '\n' || U == '\r' || U == '\f' || U == 0xA0 ||
           (U >= 0x2000 && U <= 0x200B) || U == 0x202F || U == 0x205F || U == 0x3000;
}

bool IsUpper(char16_t U)
{
    // Only units below 0xDF count as upper, so a word in a script beyond them is never all upper
    // and is kept.
    return (U >= 'A' && U <= 'Z') || (U >= 0xC0 && U <= 0xDE && U != 0xD7);
}

// Whether Chunk (a stretch of the text between spaces) is a URL, an e-mail
// address or a file name: no words of a language.
bool LooksLikeAddress(std::u16string_view Chunk)
{
    if (Chunk.find(u"://") != std::u16string_view::npos || Chunk.substr(0, 4) == u"www." ||
        Chunk.substr(0, 7) == u"mailto:")
        return true;
    auto Word = [](char16_t U) { return IsSpellingLetter(U) || IsDigit(U) || U == '_'; };
    // An '@' or '.' between two word characters, at neither end, also marks one: "a.b" and
    // "me@host" count, and so does "e.g.", whose first '.' lies between e and g; a sentence-final
    // "end." does not.
    for (size_t I = 1; I + 1 < Chunk.size(); ++I)
        if ((Chunk[I] == '@' || Chunk[I] == '.') && Word(Chunk[I - 1]) && Word(Chunk[I + 1]))
            return true;
    return false;
}

}  // namespace

// Any UTF-16 unit from 0xC0 up counts as a letter unless a range below excludes it; surrogate
// halves count too, so a character beyond the basic plane reads as letters.
bool IsSpellingLetter(char16_t U)
{
    if (U < 0x80)
        return (U >= 'a' && U <= 'z') || (U >= 'A' && U <= 'Z');
    if (U < 0xC0 || U == 0xD7 || U == 0xF7)
        return false;
    if (U >= 0x2000 && U <= 0x2BFF)  // punctuation, symbols, arrows, shapes
        return false;
    if (U >= 0x3000 && U <= 0x303F)  // CJK punctuation
        return false;
    if ((U >= 0xFE10 && U <= 0xFE6F) || (U >= 0xFF00 && U <= 0xFF20) || U == 0xFEFF || U >= 0xFFF0)
        return false;
    return true;
}

// Lines from First up to Last, clamped to the page, are spelled; an empty or reversed range yields
// no stretches.
std::vector<TSpellingStretch> SpellingStretchesOf(const TPageLines& Lines, size_t First, size_t Last)
{
    std::vector<TSpellingStretch> Stretches;
    const size_t Count = Lines.LineCount();
    Last = std::min(Last, Count);
    if (First >= Last)
        return Stretches;
    // A line inside a tag is read from the tag's start, which says whose
    // value it is.
    size_t From = First;
    while (From > 0 && Lines.StateBefore(From).InTag())
        --From;
    TPageState State = Lines.StateBefore(From);
    TStretchReader Reader(State, First);
    std::string Bytes;
    // Reading goes past Last while a tag is still open, so a tag begun before Last still yields
    // its values when its ">" comes.
    for (size_t Line = From; Line < Count && (Line < Last || Reader.InTag()); ++Line) {
        Lines.LineBytes(Line, Bytes);
        const std::vector<TPageRun> Runs = ScanPageLine(Bytes, State);
        Reader.ReadLine(Line, Bytes, Runs, Stretches);
    }
    // Stretches from lines read only to finish a tag are dropped.
    std::erase_if(Stretches, [Last](const TSpellingStretch& S) { return S.Line >= Last; });
    // Values are added when their tag ends, not where they stand; the stable sort puts every
    // stretch in page order, by line and then by column.
    std::stable_sort(Stretches.begin(), Stretches.end(), [](const TSpellingStretch& A, const TSpellingStretch& B) {
        return A.Line != B.Line ? A.Line < B.Line : A.Start < B.Start;
    });
    return Stretches;
}

// Line must be the stretch's line in UTF-16 units; a stretch that runs past it is cut at the
// line's end.
std::vector<TSpellingWord> SpellingWordsOf(std::u16string_view Line, const TSpellingStretch& Stretch)
{
    std::vector<TSpellingWord> Words;
    const size_t Start = std::min(Stretch.Start, Line.size());
    const size_t End = std::min(Stretch.Start + Stretch.Length, Line.size());
    size_t I = Start;
    while (I < End) {
        while (I < End && IsSpace(Line[I]))
            ++I;
        size_t ChunkEnd = I;
        while (ChunkEnd < End && !IsSpace(Line[ChunkEnd]))
            ++ChunkEnd;
        const std::u16string_view Chunk = Line.substr(I, ChunkEnd - I);
        // A chunk that looks like an address yields no words, and its whole length is skipped.
        if (!LooksLikeAddress(Chunk)) {
            size_t J = I;
            while (J < ChunkEnd) {
                if (!IsSpellingLetter(Line[J]) && !IsDigit(Line[J]) && Line[J] != '_') {
                    ++J;
                    continue;
                }
                // A word: letters, digits and underscores, with apostrophes
                // between them.
                const size_t WordStart = J;
                // Digit is set by underscores as well as digits, and either one keeps the word
                // out. An apostrophe joins the word only when a letter follows it within the
                // chunk: "don't" is one word, while in "dogs'" the word ends before it.
                bool Digit = false;
                while (J < ChunkEnd) {
                    const char16_t U = Line[J];
                    if (IsSpellingLetter(U))
                        ++J;
                    else if (IsDigit(U) || U == '_') {
                        Digit = true;
                        ++J;
                    } else if (IsApostrophe(U) && J + 1 < ChunkEnd && IsSpellingLetter(Line[J + 1]))
                        ++J;
                    else
                        break;
                }
                const size_t Length = J - WordStart;
                size_t Letters = 0;
                bool AllUpper = true;
                // Only letters are counted, so "I" or "a" fall short of two.
                for (size_t K = WordStart; K < J; ++K)
                    if (IsSpellingLetter(Line[K])) {
                        ++Letters;
                        AllUpper = AllUpper && IsUpper(Line[K]);
                    }
                // A word touching a stretch edge that is glued to a character reference is part of
                // a longer word: in "caf&eacute;" the stretch "caf" ends glued, so "caf" is
                // dropped.
                const bool Glued = (WordStart == Start && Stretch.GluedBefore) || (J == End && Stretch.GluedAfter);
                // A word is kept only when it holds no digit or underscore, has two letters or
                // more and is not all capitals: "HTML", "x86" and "my_var" are dropped, while
                // "Html" is kept.
                if (!Digit && Letters >= 2 && !AllUpper && !Glued)
                    Words.push_back({WordStart, Length});
            }
        }
        I = ChunkEnd;
    }
    return Words;
}
