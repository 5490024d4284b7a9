// Replace All with the live colouring on a small and a large page, the one-pass
// replacement against replacing and colouring match by match as the editor
// did it before, in one run. Both leave the same text; the processor time of
// each, and how it grows from the small page to the large one, is what
// counts.
//
//   ReplaceAllBench [SMALL_KB LARGE_MB SEARCH REPLACEMENT]
//       (default 400 10 "td" "TD"; runs on Qt's offscreen platform unless
//        QT_QPA_PLATFORM names another; the match-by-match loop is skipped on
//        the large page when MARKWRIGHT_BENCH_QUICK is set)
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <cstdio>
#include <functional>
#include <string>

#include "bench/Corpus.h"
#include "bench/QtBench.h"
#include "colour/RtfConv.h"
#include "editor/LiveColouring.h"
#include "editor/ReplaceAll.h"
#include "platform/RichEdit.h"

namespace {

// The editor's Replace All before the one-pass replacement: a search from
// behind each replacement, the selection replaced, the live colouring run at
// the caret, all in one undo step.
void ReplaceMatchByMatch(TRichEdit& E, TLiveColouring& Colouring, const QString& Search, const QString& Replacement)
{
    const int RangeLength = E.TextLength();
    int Pos = E.FindText(Search, 0, RangeLength, stMatchCase);
    QTextCursor Step = E.textCursor();
    Step.beginEditBlock();
    while (Pos != -1) {
        E.setFocus();
        E.SetSelStart(Pos);
        E.SetSelLength(Search.length());
        E.SetSelText(Replacement);
        Colouring.HighlightTag(Colouring.GetTagAtCaret());
        Pos = E.FindText(Search, E.SelStart() + E.SelLength(), RangeLength, stMatchCase);
    }
    Step.endEditBlock();
}

void ReplaceInOnePass(TRichEdit& E, TLiveColouring& Colouring, const QString& Search, const QString& Replacement)
{
    QTextCursor Step = E.textCursor();
    Step.beginEditBlock();
    const int Caret =
        ReplaceAllIn(*E.document(), {0, Search, Replacement, QTextDocument::FindCaseSensitively, {}, {}},
                     [&](const TTagEnds& Ends) { return Colouring.LookOf(Ends); })
            .Caret;
    E.SetSelStart(Caret);
    Step.endEditBlock();
}

struct TRun {
    double Cpu = 0, Wall = 0;
    QString Text;
};

TRun Time(TRichEdit& E, const QString& Page, const std::function<void()>& Replace)
{
    LoadWhole(E, Page);
    Settle();
    const TTime Time = Timed(Replace);
    return {Time.Cpu, Time.Wall, E.Text()};
}

} // namespace

int main(int argc, char** argv)
{
    UseOffscreenPlatform();
    RegisterConversionFormats();
    QApplication Application(argc, argv);
    const char* const Usage = "ReplaceAllBench [SMALL_KB LARGE_MB SEARCH REPLACEMENT]";
    const double SmallKb = SizeArgument(argc, argv, 1, 400, Usage);
    const double LargeMb = SizeArgument(argc, argv, 2, 10, Usage);
    const QString Search = argc > 3 ? QString(argv[3]) : QString("td");
    const QString Replacement = argc > 4 ? QString(argv[4]) : QString("TD");
    if (Search.isEmpty()) {
        std::fprintf(stderr, "Usage: %s\n", Usage);
        return 2;
    }
    const bool Quick = !qEnvironmentVariableIsEmpty("MARKWRIGHT_BENCH_QUICK");

    QTemporaryDir Dir;
    const QString Small = Dir.filePath("small.htm"), Large = Dir.filePath("large.htm");
    WriteFile(Small, MakeHtmlCorpus(static_cast<size_t>(SmallKb * 1024), TLineBreak::CrLf));
    WriteFile(Large, MakeHtmlCorpus(static_cast<size_t>(LargeMb * (1 << 20)), TLineBreak::CrLf));

    TRichEdit Edit;
    auto* Colouring = new TLiveColouring(Edit);
    Edit.resize(1000, 700);
    Edit.show();
    Settle();

    const auto OnePass = [&] { ReplaceInOnePass(Edit, *Colouring, Search, Replacement); };
    const auto ByMatch = [&] { ReplaceMatchByMatch(Edit, *Colouring, Search, Replacement); };
    const auto Matches = [&](const QString& Page) {
        LoadWhole(Edit, Page);
        return static_cast<int>(Edit.Text().count(Search));
    };
    const int SmallMatches = Matches(Small), LargeMatches = Matches(Large);

    const TRun SmallNew = Time(Edit, Small, OnePass), LargeNew = Time(Edit, Large, OnePass);
    const TRun SmallOld = Time(Edit, Small, ByMatch);
    const TRun LargeOld = Quick ? TRun{} : Time(Edit, Large, ByMatch);

    std::printf("Replace All of \"%s\" by \"%s\", match case\n", qPrintable(Search), qPrintable(Replacement));
    std::printf("%-22s %10s %10s %14s %14s %9s\n", "page", "bytes", "matches", "one pass", "match by match",
                "speed-up");
    const auto Row = [](const char* Name, qint64 Bytes, int Count, const TRun& New, const TRun& Old) {
        std::printf("%-22s %10lld %10d %11.1f ms", Name, static_cast<long long>(Bytes), Count, New.Cpu);
        if (Old.Cpu > 0)
            std::printf(" %11.1f ms %8.1fx%s", Old.Cpu, Old.Cpu / New.Cpu, Old.Text == New.Text ? "" : "  TEXTS DIFFER");
        std::printf("\n");
    };
    Row("small page", QFile(Small).size(), SmallMatches, SmallNew, SmallOld);
    Row("large page", QFile(Large).size(), LargeMatches, LargeNew, LargeOld);
    std::printf("processor time; one pass large / small: %.1f (target <= 25), speed-up target >= 20\n",
                LargeNew.Cpu / SmallNew.Cpu);
    return 0;
}
