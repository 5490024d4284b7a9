// libFuzzer target: the page colouring. For any bytes:
//
// - The page tokenizer's runs laid end to end are the text, each run
//   non-empty and of another kind than the run before; reading the text line
//   by line from the state each line before ended in gives every byte the
//   kind, and the text the end state, that reading it whole gives.
// - The page filter's body reads back to the text up to its first zero byte
//   (every CR LF one line break) and is made of what the filters write, with
//   the page document's colours; under the buffer's line limit it fails only
//   with "Line too long on line N" and only for a text with such a line, and
//   otherwise is the body with the limit lifted. Streamed in pieces, loaded
//   through the conversion format as the editor loads a file, or written as
//   markwright-rtf writes it, it is the same.
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FilterChecks.h"
#include "parse/PageLexer.h"

namespace {

using namespace FilterChecks;

class TKinds : public TPageSink {
public:
    explicit TKinds(std::string_view Source) : FSource(Source) {}
    void Run(TPageToken Kind, std::string_view Text) override
    {
        Check(!Text.empty(), "an empty run", FSource);
        Check(!FHasRun || Kind != FLast, "two runs of one kind in a row", FSource);
        FHasRun = true;
        FLast = Kind;
        FJoined += Text;
        FKinds.insert(FKinds.end(), Text.size(), Kind);
    }
    std::string_view FSource;
    std::string FJoined;
    std::vector<TPageToken> FKinds;
    bool FHasRun = false;
    TPageToken FLast = TPageToken::Text;
};

void CheckLexer(std::string_view Source)
{
    TKinds Whole(Source);
    TPageLexer Lexer;
    Lexer.Scan(Source, Whole);
    Check(Whole.FJoined == Source, "the runs are not the text", Source);

    std::vector<TPageToken> ByLine;
    TPageState State;
    for (std::string_view Rest = Source; !Rest.empty();) {
        const size_t Feed = Rest.find('\n');
        const size_t Length = Feed == std::string_view::npos ? Rest.size() : Feed + 1;
        const std::string_view Line = Rest.substr(0, Length);
        uint32_t At = 0;
        for (const TPageRun& Run : ScanPageLine(Line, State)) {
            Check(Run.Start == At && Run.Length > 0, "a line's runs leave a gap", Source);
            ByLine.insert(ByLine.end(), Run.Length, Run.Kind);
            At += Run.Length;
        }
        Check(At == Line.size(), "a line's runs do not cover it", Source);
        Rest.remove_prefix(Length);
    }
    Check(ByLine == Whole.FKinds, "read line by line, a byte is of another kind than read whole", Source);
    Check(State == Lexer.State(), "read line by line, the text ends in another state than read whole", Source);
}

// The page document's colour table: black and seven more.
constexpr char LastPageColour = '7';

TFiltered CheckPageFilter(std::string_view Source)
{
    const std::string_view Data = DataOf(Source);
    const std::string Lifted = TPageSyntaxFilter(std::string(Source), TLineLimit::llNone).GetRtf();
    CheckShowsSource(Lifted, Source, LastPageColour);
    TFiltered R;
    try {
        R.Body = TPageSyntaxFilter(std::string(Source)).GetRtf();
    } catch (const EParserError& E) {
        R.Error = E.Message();
    }
    if (!R.Error.empty()) {
        Check(IsLineTooLong(R.Error), "unexpected error: " + R.Error, Source);
        Check(HasLongLine(Data), "\"" + R.Error + "\" for a text without a long line", Source);
        return R;
    }
    Check(!HasLongLine(Data), "no error for a text with a long line", Source);
    Check(R.Body == Lifted, "lifting the line limit changes the body", Source);
    return R;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const std::string_view Source(reinterpret_cast<const char*>(Data), Size);
    CheckLexer(Source);
    const TFiltered Filtered = CheckPageFilter(Source);
    CheckConversion<TPageToRtf>(Source, Filtered, PageRtfTemplate());
    CheckStreamedBody<TPageSyntaxFilter>(Source, Filtered);
    return 0;
}
