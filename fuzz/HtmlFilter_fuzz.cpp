// libFuzzer target: the HTML syntax filter, its tokenizers (THtmlParser read
// whole, TEnhHtmlParser read in pieces) and the HTML conversion format.
#include "fuzz/FilterChecks.h"

namespace {

FilterChecks::TSpanDelimiters HtmlDelimiters(uint8_t Kind, std::string_view)
{
    switch (Kind) {
    case tkComment:
        return {"<!--", ">"};
    case tkTag:
        return {"<", ">"};
    case tkEndTag:
        return {"</", ">"};
    case tkSpecialTag:
        return {"<#", ">"};
    default:
        return {};
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    FilterChecks::CheckAll<THtmlSyntaxFilter, THtmlParser, TEnhHtmlParser, THtmlTagToRtf>(Data, Size, HtmlDelimiters,
                                                                                          HtmlRtfTemplate());
    return 0;
}
