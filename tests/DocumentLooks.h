// An RTF document as a word processor reads it: its text, and the format of
// each of its characters; and the text it shows for an ASCII source.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/Rtf.h"

struct TLooks {
    std::u16string Text;
    std::vector<TRtfFormat> Formats;
};

inline TLooks LooksOf(const std::string& Document)
{
    TLooks Looks;
    for (const TRtfRun& Run : ReadRtf(Document)) {
        Looks.Text += Run.Text;
        Looks.Formats.insert(Looks.Formats.end(), Run.Text.size(), Run.Format);
    }
    return Looks;
}

// What a reader shows for an ASCII source: each CR LF one line break.
inline std::u16string Shown(std::string_view Source)
{
    std::u16string Text;
    for (size_t I = 0; I < Source.size(); ++I)
        if (!(Source[I] == '\r' && I + 1 < Source.size() && Source[I + 1] == '\n'))
            Text += static_cast<char16_t>(Source[I]);
    return Text;
}
