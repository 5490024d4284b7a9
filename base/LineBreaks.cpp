#include "base/LineBreaks.h"

std::u16string_view LineBreakText(TLineBreak Break)
{
    return Break == TLineBreak::Lf ? u"\n" : u"\r\n";
}

TLineBreaks LineBreaksOf(std::u16string_view FileText)
{
    std::vector<TLineBreak> Lines;
    size_t CrLfCount = 0;
    for (size_t At = FileText.find(u'\n'); At != std::u16string_view::npos; At = FileText.find(u'\n', At + 1)) {
        const bool CrLf = At > 0 && FileText[At - 1] == u'\r';
        Lines.push_back(CrLf ? TLineBreak::CrLf : TLineBreak::Lf);
        CrLfCount += CrLf;
    }
    TLineBreaks Breaks;
    Breaks.Common = CrLfCount * 2 >= Lines.size() ? TLineBreak::CrLf : TLineBreak::Lf;
    for (size_t Line = 0; Line < Lines.size(); ++Line)
        if (Lines[Line] != Breaks.Common)
            Breaks.Others.emplace_back(Line, Lines[Line]);
    return Breaks;
}
