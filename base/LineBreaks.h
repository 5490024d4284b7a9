// Each line's own line break. A file may end its lines in more than one way;
// saving it must give every line back the break it had, and a line the user
// adds takes the break of the line it was split from. The most common break
// is the file's style; only the lines that end otherwise are listed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TUtf16Bytes;

enum class TLineBreak { CrLf, Lf };

std::u16string_view LineBreakText(TLineBreak Break);

struct TLineBreaks {
    // The break of most lines; CR LF when the text has none, as a new
    // document has, and when CR LF and LF are equally common.
    TLineBreak Common = TLineBreak::CrLf;
    // The lines, counted from 0, whose break is not Common, in order.
    std::vector<std::pair<size_t, TLineBreak>> Others;

    bool operator==(const TLineBreaks&) const = default;
};

// The breaks of a file's text: LF, or CR LF. A carriage return alone ends no
// line. The bytes of a file in code page 1252, UTF-8 or any legacy encoding
// offered give the same breaks as its decoded text: a CR or LF byte is never
// part of another character.
TLineBreaks LineBreaksOf(std::u16string_view FileText);
TLineBreaks LineBreaksOf(std::string_view FileBytes);
TLineBreaks LineBreaksOf(const TUtf16Bytes& FileText);

// What a page needs before its lines come in: their number and the break of
// most of them, without listing the lines that end otherwise.
struct TLineTally {
    size_t Lines = 1;
    TLineBreak Common = TLineBreak::CrLf;
};

TLineTally TallyLines(std::u16string_view FileText);
TLineTally TallyLines(std::string_view FileBytes);
TLineTally TallyLines(const TUtf16Bytes& FileText);
