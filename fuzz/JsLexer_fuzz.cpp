// libFuzzer target: the JavaScript tokenizer. For any bytes: the tokens laid
// end to end are the text, none is empty, and reading the text line by line,
// each line from the state the line before ended in (copied, as an editor
// keeps it), gives every byte the kind and the text the end state that
// reading it whole gives. The first byte chooses a classic or a module
// script.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "parse/JsLexer.h"

namespace {

[[noreturn]] void Fail(const char* What)
{
    std::fprintf(stderr, "\n*** JavaScript tokenizer check failed: %s\n", What);
    std::abort();
}

std::vector<TJsToken> Kinds(std::string_view Text, TJsState& State, std::string& Joined)
{
    std::vector<TJsToken> Result;
    TJsLexer Lexer(Text, State);
    while (Lexer.ReadToken()) {
        const std::string_view Token = Lexer.TokenText();
        if (Token.empty())
            Fail("an empty token");
        Joined += Token;
        Result.insert(Result.end(), Token.size(), Lexer.Kind());
    }
    return Result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    if (Size == 0)
        return 0;
    const std::string_view Text(reinterpret_cast<const char*>(Data) + 1, Size - 1);
    TJsState Start;
    Start.Module = Data[0] & 1;

    TJsState Whole = Start;
    std::string Joined;
    const std::vector<TJsToken> WholeKinds = Kinds(Text, Whole, Joined);
    if (Joined != Text)
        Fail("the tokens are not the text");

    TJsState State = Start;
    std::vector<TJsToken> LineKinds;
    std::string LineJoined;
    for (std::string_view Rest = Text; !Rest.empty();) {
        const size_t Feed = Rest.find('\n');
        const size_t Length = Feed == std::string_view::npos ? Rest.size() : Feed + 1;
        TJsState Saved = State;
        const std::vector<TJsToken> Line = Kinds(Rest.substr(0, Length), Saved, LineJoined);
        LineKinds.insert(LineKinds.end(), Line.begin(), Line.end());
        State = Saved;
        Rest.remove_prefix(Length);
    }
    if (LineKinds != WholeKinds)
        Fail("read line by line, a byte is of another kind than read whole");
    if (!(State == Whole))
        Fail("read line by line, the text ends in another state than read whole");
    return 0;
}
