// libFuzzer target: the CSS syntax filter, TCSSParser read whole and in
// pieces, and the CSS conversion format.
#include "fuzz/FilterChecks.h"

namespace {

FilterChecks::TSpanDelimiters CssDelimiters(uint8_t Kind, std::string_view)
{
    switch (Kind) {
    case tkComment:
        return {"/*", "*/"};
    case tkGroup:
        return {"{", "}"};
    default:
        return {};
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    FilterChecks::CheckAll<TCSSSyntaxFilter, TCSSParser, TCSSParser, TCSSToRtf>(Data, Size, CssDelimiters,
                                                                                HtmlRtfTemplate());
    return 0;
}
