/*
 * Finds every LF in a file's text and takes it as CR LF when a CR comes right before it, otherwise
 * as LF. A counting pass gives the number of lines and the most common break. Only when both kinds
 * occur does a second pass list the lines whose break differs. The same templates serve UTF-16
 * text, raw bytes and TUtf16Bytes.
 */
#include "base/LineBreaks.h"

#include "base/Utf16Bytes.h"

namespace {

// Calls Line(Number, Break) for each line break of Text, in order.
template <class TText, class TLine>
void ForEachLineBreak(const TText& Text, TLine&& Line)
{
    using TChar = typename TText::value_type;
    size_t Number = 0;
    // Number is the count of breaks before this one, so it is the index of the line this break
    // ends. At > 0 guards an LF at the very start.
    for (size_t At = Text.find(TChar('\n')); At != Text.npos; At = Text.find(TChar('\n'), At + 1), ++Number)
        Line(Number, At > 0 && Text[At - 1] == TChar('\r') ? TLineBreak::CrLf : TLineBreak::Lf);
}

struct TBreakCount {
    size_t Breaks = 0, CrLfs = 0;

    // Ties go to CR LF: 2 CR LF out of 4 breaks gives 4 >= 4. No breaks gives 0 >= 0, which is
    // also CR LF.
    TLineBreak Common() const { return CrLfs * 2 >= Breaks ? TLineBreak::CrLf : TLineBreak::Lf; }
    bool Mixed() const { return CrLfs > 0 && CrLfs < Breaks; }
};

template <class TText>
TBreakCount CountBreaks(const TText& Text)
{
    TBreakCount Count;
    ForEachLineBreak(Text, [&](size_t, TLineBreak Break) {
        ++Count.Breaks;
        Count.CrLfs += Break == TLineBreak::CrLf;
    });
    return Count;
}

template <class TText>
TLineTally Tally(const TText& Text)
{
    const TBreakCount Count = CountBreaks(Text);
    // n breaks make n + 1 lines, so empty text is one line.
    return {Count.Breaks + 1, Count.Common()};
}

// A second pass lists the lines that end otherwise than most, when there are
// some: most files end every line alike.
template <class TText>
TLineBreaks BreaksOf(const TText& Text)
{
    const TBreakCount Count = CountBreaks(Text);
    TLineBreaks Breaks;
    Breaks.Common = Count.Common();
    // With one kind only, every break equals Common, so Others stays empty.
    if (!Count.Mixed())
        return Breaks;
    ForEachLineBreak(Text, [&](size_t Line, TLineBreak Break) {
        if (Break != Breaks.Common)
            Breaks.Others.emplace_back(Line, Break);
    });
    return Breaks;
}

} // namespace

std::u16string_view LineBreakText(TLineBreak Break)
{
    return Break == TLineBreak::Lf ? u"\n" : u"\r\n";
}

TLineBreaks LineBreaksOf(std::u16string_view FileText)
{
    return BreaksOf(FileText);
}

TLineBreaks LineBreaksOf(std::string_view FileBytes)
{
    return BreaksOf(FileBytes);
}

TLineTally TallyLines(std::u16string_view FileText)
{
    return Tally(FileText);
}

TLineTally TallyLines(std::string_view FileBytes)
{
    return Tally(FileBytes);
}

TLineBreaks LineBreaksOf(const TUtf16Bytes& FileText)
{
    return BreaksOf(FileText);
}

TLineTally TallyLines(const TUtf16Bytes& FileText)
{
    return Tally(FileText);
}
