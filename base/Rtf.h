// RTF in and out of the edit control: a reader that turns an RTF document into
// runs of styled text, and a writer that turns runs back into a document.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct TRtfColor {
    uint8_t Red = 0, Green = 0, Blue = 0;
    bool operator==(const TRtfColor&) const = default;
};

struct TRtfFormat {
    bool Bold = false, Italic = false, Underline = false;
    TRtfColor Color;          // black when the text names no colour, or the table's "auto" entry
    int HalfPoints = 24;      // \fsN (RTF's default: 12 points)
    std::string FontName;     // from the font table, in UTF-8; "" when none
    bool operator==(const TRtfFormat&) const = default;
};

struct TRtfRun {
    std::u16string Text;
    TRtfFormat Format;
    bool operator==(const TRtfRun&) const = default;
};

// The size range the reader keeps \fsN in, in half points (Word's own limits:
// 0.5 to 1638 points); a value outside it is clamped.
constexpr int RtfMinHalfPoints = 1;
constexpr int RtfMaxHalfPoints = 3276;

// Paragraph and line breaks read as u'\n', tabs as u'\t', and everything in the
// code page 1252 byte escapes through Cp1252ToUnicode. Font names are trimmed
// of spaces and tabs. Never throws on malformed input: a truncated document is
// read as far as it goes, and braces nested deeper than the reader's bound are
// read as if they were not there. Adjacent runs with equal formats are merged;
// empty runs are dropped.
std::vector<TRtfRun> ReadRtf(std::string_view Rtf);

// ReadRtf for a document that arrives in pieces, as a conversion hands it
// out: the runs come out as soon as they are complete, so that neither the
// document nor its runs are ever held whole. The runs are those of ReadRtf,
// except that two taken apart may have the same format.
class TRtfReader;
class TRtfStreamReader {
public:
    TRtfStreamReader();
    ~TRtfStreamReader();
    void Feed(std::string_view Piece);
    std::vector<TRtfRun> TakeRuns();
    // The end of the document: the runs not taken yet.
    std::vector<TRtfRun> Finish();

private:
    std::unique_ptr<TRtfReader> FReader;
    std::string FPending;
};

// One RTF document ({\rtf1\ansi\ansicpg1252 ..., a font table, a colour table})
// for the runs, each run in a group of its own. The colour table holds black
// first and then every other colour in the order the runs use it; the font
// table holds each non-empty font name. A run whose FontName is "" selects no
// font, and the document names no default font (no \deff), so that it reads
// back as "" here and in the receiving program's own default font elsewhere.
// ReadRtf gives back the runs (merged, empty ones dropped) as long as their
// sizes lie in RtfMinHalfPoints..RtfMaxHalfPoints and their font names have no
// leading or trailing space or tab.
std::string WriteRtf(const std::vector<TRtfRun>& Runs);
