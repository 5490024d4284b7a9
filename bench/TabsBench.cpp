// Many documents in tabs beside one: the memory each tab takes and the time
// to go from one tab to another, beside the same page opened alone and shown
// again. Each runs in a process of its own, so that each peak is its own.
//
//   TabsBench [TABS] [MEGABYTES]   (default 20 tabs of 1 MB; runs on Qt's
//                                   offscreen platform unless QT_QPA_PLATFORM
//                                   names another)
//
// The pages are the HTML corpus, each from a seed of its own; each is opened
// through the window as Open opens a file, its colouring finished before the
// next. A switch is timed until the window has shown the new tab.
#include <QApplication>
#include <QTabWidget>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/Corpus.h"
#include "bench/QtBench.h"
#include "colour/RtfConv.h"
#include "editor/Markwright.h"
#include "platform/RichEdit.h"

namespace {

struct TResult {
    int Documents = 0;
    long RiseKb = 0;       // resident memory after the pages are in, less before
    double OpenMs = 0;     // all the pages, on the clock
    double MedianMs = 0;   // a switch (or a showing again of the one page)
    double LongestMs = 0;
};

void WaitForTheLoad(TRichEdit& Edit)
{
    while (Edit.Loading())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    Settle();
}

// Opens Files in one window, then goes from tab to tab Switches times, or
// with one file shows it again as often.
TResult Run(int argc, char** argv, const std::vector<QString>& Files, int Switches)
{
    RegisterConversionFormats();
    QApplication Application(argc, argv);
    THtmlForm Form({});
    Form.resize(1000, 700);
    Form.show();
    Settle();
    TResult Result;
    const long Before = StatusKilobytes("VmRSS:");
    const TStopwatch Watch;
    for (const QString& File : Files) {
        Form.OpenFile(File);
        WaitForTheLoad(Form.Editor());
    }
    Result.OpenMs = Watch.Elapsed().Wall;
    Result.RiseKb = StatusKilobytes("VmRSS:") - Before;
    Result.Documents = Form.DocumentCount();
    std::vector<double> Times;
    for (int I = 0; I < Switches; ++I) {
        const TStopwatch Switch;
        if (Form.DocumentCount() > 1)
            Form.Tabs().setCurrentIndex((Form.Tabs().currentIndex() + 1) % Form.DocumentCount());
        else
            Form.Editor().viewport()->update();
        Form.repaint();
        Settle();
        Times.push_back(Switch.Elapsed().Wall);
    }
    std::sort(Times.begin(), Times.end());
    Result.MedianMs = Times[Times.size() / 2];
    Result.LongestMs = Times.back();
    return Result;
}

} // namespace

int main(int argc, char** argv)
{
    PrepareWindowBenchmark();
    const int Tabs = static_cast<int>(SizeArgument(argc, argv, 1, 20, "TabsBench [TABS] [MEGABYTES]"));
    const double Megabytes = SizeArgument(argc, argv, 2, 1.0, "TabsBench [TABS] [MEGABYTES]");
    QTemporaryDir Dir;
    std::vector<QString> Files;
    for (int I = 0; I < Tabs; ++I) {
        Files.push_back(Dir.filePath(QString("page%1.htm").arg(I)));
        WriteFile(Files.back(), MakeHtmlCorpus(static_cast<size_t>(Megabytes * (1 << 20)), TLineBreak::Lf,
                                               static_cast<uint64_t>(I + 1)));
    }
    constexpr int Switches = 200;
    const TResult One = RunInChild<TResult>([&] { return Run(argc, argv, {Files.front()}, Switches); }, "one page");
    const TResult Many = RunInChild<TResult>([&] { return Run(argc, argv, Files, Switches); }, "tabs");
    std::printf("%d pages of %.1f MB of HTML; %d switches (or showings again of the one page)\n", Tabs, Megabytes,
                Switches);
    std::printf("%-10s %6s %12s %14s %12s %12s %12s\n", "", "tabs", "memory MB", "MB per page", "open ms",
                "median ms", "longest ms");
    for (const auto& [Name, R] : {std::pair<const char*, const TResult&>{"one page", One}, {"tabs", Many}})
        std::printf("%-10s %6d %12.1f %14.1f %12.0f %12.2f %12.2f\n", Name, R.Documents, R.RiseKb / 1024.0,
                    R.RiseKb / 1024.0 / std::max(R.Documents, 1), R.OpenMs, R.MedianMs, R.LongestMs);
    std::printf("per tab / one page: %.2f times the memory; a switch takes %.2f times a showing again\n",
                (Many.RiseKb / static_cast<double>(std::max(Many.Documents, 1))) /
                    static_cast<double>(std::max(One.RiseKb, 1L)),
                Many.MedianMs / std::max(One.MedianMs, 1e-3));
    return 0;
}
