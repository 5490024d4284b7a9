// Throughput of the colouring, in source bytes per second, on generated pages
// of the kind the editor opens: each filter whole, the HTML tokenizer alone
// (what the filter adds is the difference), a whole load through the
// conversion format, and the streamed document that markwright-rtf writes;
// and a page that is one long token against the same lines as ordinary text,
// each way, and through the loader as the editor loads it.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/Corpus.h"
#include "colour/ColouredLoad.h"
#include "colour/Filters.h"
#include "colour/RtfConv.h"
#include "parse/Newparse.h"
#include "parse/PageLexer.h"

namespace {

constexpr size_t SourceSize = 2 << 20;

TLineBreak BreakOf(const benchmark::State& State)
{
    return State.range(0) ? TLineBreak::CrLf : TLineBreak::Lf;
}

void SetLabel(benchmark::State& State)
{
    State.SetLabel(State.range(0) ? "CR LF" : "LF");
}

template <class TSyntaxFilter>
void RunFilter(benchmark::State& State, const std::string& Source)
{
    size_t Body = 0;
    for (auto _ : State) {
        std::string Rtf = TSyntaxFilter(Source).GetRtf();
        Body = Rtf.size();
        benchmark::DoNotOptimize(Rtf.data());
    }
    State.SetBytesProcessed(static_cast<int64_t>(State.iterations() * Source.size()));
    State.counters["rtf_per_source_byte"] = static_cast<double>(Body) / static_cast<double>(Source.size());
    SetLabel(State);
}

void BM_HtmlFilter(benchmark::State& State)
{
    RunFilter<THtmlSyntaxFilter>(State, MakeHtmlCorpus(SourceSize, BreakOf(State)));
}

// The page colouring on the same pages as BM_HtmlFilter: what reading
// quoted values and raw text costs over reading tags alone.
void BM_PageFilter(benchmark::State& State)
{
    RunFilter<TPageSyntaxFilter>(State, MakeHtmlCorpus(SourceSize, BreakOf(State)));
}

// The page colouring line by line, each line read on from the state the
// line before ended in, its end state numbered: what an editor that keeps
// each line's state does to colour a whole page. The runs are gathered,
// not rendered.
void BM_PageLines(benchmark::State& State)
{
    const std::string Source = MakeHtmlCorpus(SourceSize, BreakOf(State));
    size_t Runs = 0, States = 0;
    for (auto _ : State) {
        TPageStates Numbers;
        TPageState Line;
        Runs = 0;
        for (size_t Start = 0; Start < Source.size();) {
            const size_t Feed = Source.find('\n', Start);
            const size_t End = Feed == std::string::npos ? Source.size() : Feed + 1;
            Runs += ScanPageLine(std::string_view(Source).substr(Start, End - Start), Line).size();
            benchmark::DoNotOptimize(Numbers.NumberOf(Line));
            Start = End;
        }
        States = Numbers.Size();
    }
    State.SetBytesProcessed(static_cast<int64_t>(State.iterations() * Source.size()));
    State.counters["runs"] = static_cast<double>(Runs);
    State.counters["states"] = static_cast<double>(States);
    SetLabel(State);
}

void BM_CssFilter(benchmark::State& State)
{
    RunFilter<TCSSSyntaxFilter>(State, MakeCssCorpus(SourceSize, BreakOf(State)));
}

void BM_ExprFilter(benchmark::State& State)
{
    RunFilter<TExprSyntaxFilter>(State, MakeFormulaCorpus(SourceSize, BreakOf(State)));
}

void BM_HtmlTokenizer(benchmark::State& State)
{
    const std::string Source = MakeHtmlCorpus(SourceSize, BreakOf(State));
    for (auto _ : State) {
        TMemoryView Stream(Source);
        const auto Parser = THtmlParser::Create(Stream);
        size_t Text = 0;
        while (Parser->FTokenKind != tkEnd) {
            Text += Parser->TokenView().size();
            Parser->ReadToken();
        }
        benchmark::DoNotOptimize(Text);
    }
    State.SetBytesProcessed(static_cast<int64_t>(State.iterations() * Source.size()));
    SetLabel(State);
}

// The size of Source's document as the editor loads it, through the
// conversion format.
size_t ConvertedSize(const std::string& Source)
{
    static char Buffer[1 << 16];
    TMemoryView Stream(Source);
    THtmlTagToRtf Conversion;
    size_t Document = 0;
    for (int N; (N = Conversion.ConvertReadStream(Stream, Buffer, sizeof Buffer)) > 0;)
        Document += static_cast<size_t>(N);
    return Document;
}

void BM_HtmlConversion(benchmark::State& State)
{
    const std::string Source = MakeHtmlCorpus(SourceSize, BreakOf(State));
    for (auto _ : State)
        benchmark::DoNotOptimize(ConvertedSize(Source));
    State.SetBytesProcessed(static_cast<int64_t>(State.iterations() * Source.size()));
    SetLabel(State);
}

// The document as markwright-rtf writes it: streamed from the text in place.
void BM_HtmlStreamed(benchmark::State& State)
{
    const std::string Source = MakeHtmlCorpus(SourceSize, BreakOf(State));
    const THtmlTagToRtf Conversion;
    for (auto _ : State) {
        size_t Document = 0;
        Conversion.WriteDocument(Source, [&](std::string_view Piece) { Document += Piece.size(); });
        benchmark::DoNotOptimize(Document);
    }
    State.SetBytesProcessed(static_cast<int64_t>(State.iterations() * Source.size()));
    SetLabel(State);
}

// A 6 MB page of 20-byte lines that is one token from its first bytes on, a
// comment or an attribute value left open (one keystroke away in any page),
// against the same lines as ordinary text: its time per byte should be the
// ordinary page's, within 1.2 times, not grow with the token.
std::string OneTokenPage(int64_t Opener)
{
    static const char* const Openers[] = {"", "<!--", "<p title=\""};
    std::string Page = Openers[Opener];
    while (Page.size() < (6 << 20))
        Page += "some words in line\n";
    return Page;
}

void SetTokenLabel(benchmark::State& State)
{
    static const char* const Labels[] = {"ordinary lines", "in an open comment", "in an open attribute value"};
    State.SetLabel(Labels[State.range(0)]);
}

// As markwright-rtf writes it.
void BM_OneTokenPageStreamed(benchmark::State& State)
{
    const std::string Source = OneTokenPage(State.range(0));
    const THtmlTagToRtf Conversion;
    for (auto _ : State) {
        size_t Document = 0;
        Conversion.WriteDocument(Source, [&](std::string_view Piece) { Document += Piece.size(); });
        benchmark::DoNotOptimize(Document);
    }
    State.SetBytesProcessed(static_cast<int64_t>(State.iterations() * Source.size()));
    SetTokenLabel(State);
}

// Through the conversion format, which hands out the streamed document.
void BM_OneTokenPageConversion(benchmark::State& State)
{
    const std::string Source = OneTokenPage(State.range(0));
    for (auto _ : State)
        benchmark::DoNotOptimize(ConvertedSize(Source));
    State.SetBytesProcessed(static_cast<int64_t>(State.iterations() * Source.size()));
    SetTokenLabel(State);
}

// As the editor loads it: through the one loader, its bytes read as UTF-8,
// with no limit on a line.
void BM_OneTokenPageLoaded(benchmark::State& State)
{
    const std::string Source = OneTokenPage(State.range(0));
    THtmlTagToRtf Colouring;
    Colouring.SetLineLimit(TLineLimit::llNone);
    const TColourSource Loaded{Source, Utf8Encoding(), true};
    for (auto _ : State) {
        size_t Document = 0;
        WriteColouredDocument(Colouring, Loaded, [&](std::string_view Piece) { Document += Piece.size(); });
        benchmark::DoNotOptimize(Document);
    }
    State.SetBytesProcessed(static_cast<int64_t>(State.iterations() * Source.size()));
    SetTokenLabel(State);
}

} // namespace

BENCHMARK(BM_HtmlFilter)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageFilter)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageLines)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CssFilter)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExprFilter)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HtmlTokenizer)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HtmlConversion)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HtmlStreamed)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneTokenPageStreamed)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneTokenPageConversion)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneTokenPageLoaded)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
