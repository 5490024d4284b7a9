// libFuzzer target: the HTML syntax filter, its tokenizers (THtmlParser read
// whole, TEnhHtmlParser read in pieces) and the HTML conversion format.
#include "fuzz/FilterChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    FilterChecks::CheckAll<THtmlSyntaxFilter, THtmlParser, TEnhHtmlParser, THtmlTagToRtf>(Data, Size,
                                                                                          HtmlRtfTemplate());
    return 0;
}
