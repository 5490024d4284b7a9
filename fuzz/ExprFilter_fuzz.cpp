// libFuzzer target: the formula syntax filter with its recursive groups,
// TExpParser read whole and in pieces, and the formula conversion format.
#include "fuzz/FilterChecks.h"

namespace {

// A group keeps the brackets it was written with, and "(" may close with "]".
FilterChecks::TSpanDelimiters ExprDelimiters(uint8_t Kind, std::string_view Span)
{
    switch (Kind) {
    case tkQuoted:
        return {"\"", "\""};
    case tkGroup: {
        const std::string_view Open = Span.substr(0, 1) == "[" ? "[" : "(";
        const std::string_view Close = !Span.empty() && Span.back() == ']' ? "]" : ")";
        return {Open, Close};
    }
    default:
        return {};
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    FilterChecks::CheckAll<TExprSyntaxFilter, TExpParser, TExpParser, TExprToRtf>(Data, Size, ExprDelimiters,
                                                                                  ExprRtfTemplate());
    return 0;
}
