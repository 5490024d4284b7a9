// libFuzzer target: the CSS syntax filter, TCSSParser read whole and in
// pieces, and the CSS conversion format.
#include "fuzz/FilterChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    FilterChecks::CheckAll<TCSSSyntaxFilter, TCSSParser, TCSSParser, TCSSToRtf>(Data, Size, HtmlRtfTemplate());
    return 0;
}
