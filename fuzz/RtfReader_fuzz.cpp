// Any bytes read as RTF: the reader must come back with runs as it promises
// them (no empty run, no two neighbours of one format, sizes in range, font
// names trimmed), and the writer must carry those runs through unchanged.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/Rtf.h"

namespace {

bool IsTrimmed(const std::string& Name)
{
    const auto IsSpace = [](char C) { return C == ' ' || C == '\t'; };
    return Name.empty() || (!IsSpace(Name.front()) && !IsSpace(Name.back()));
}

bool KeepsItsPromises(const std::vector<TRtfRun>& Runs)
{
    for (size_t I = 0; I < Runs.size(); ++I) {
        const TRtfFormat& F = Runs[I].Format;
        if (Runs[I].Text.empty() || (I > 0 && Runs[I - 1].Format == F))
            return false;
        if (F.HalfPoints < RtfMinHalfPoints || F.HalfPoints > RtfMaxHalfPoints || !IsTrimmed(F.FontName))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const std::vector<TRtfRun> Runs = ReadRtf(std::string_view(reinterpret_cast<const char*>(Data), Size));
    if (!KeepsItsPromises(Runs))
        std::abort();
    if (ReadRtf(WriteRtf(Runs)) != Runs)
        std::abort();
    return 0;
}
