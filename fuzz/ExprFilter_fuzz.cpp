// libFuzzer target: the formula syntax filter with its recursive groups,
// TExpParser read whole and in pieces, and the formula conversion format.
#include "fuzz/FilterChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    FilterChecks::CheckAll<TExprSyntaxFilter, TExpParser, TExpParser, TExprToRtf>(Data, Size, ExprRtfTemplate());
    return 0;
}
