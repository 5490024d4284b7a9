// Any bytes read as an abbreviation: the parser says yes or no, and what it
// makes keeps its caret inside the markup.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "parse/Abbreviations.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const std::string_view Text(reinterpret_cast<const char*>(Data), Size);
    if (AbbreviationStart(Text) > Text.size())
        std::abort();
    for (TLoneNames Names : {TLoneNames::Known, TLoneNames::Any})
        if (const auto Result = ExpandAbbreviation(Text, {"  ", "\t", "\r\n"}, Names); Result && Result->Caret > Result->Markup.size())
            std::abort();
    return 0;
}
