// A large paste in the main window beside opening a file of the same text:
// time on the clock and of the processor, the rise of peak resident memory,
// and the longest the window went without answering. Each runs in a process
// of its own, so that each peak is its own.
//
//   PasteBench [MEGABYTES [open|paste]]
//                            (default 20; runs on Qt's offscreen platform
//                             unless QT_QPA_PLATFORM names another)
//
// Naming one mode runs only that one, in the benchmark's own process, for a
// profiler to follow.
//
// The page is the HTML corpus with CR LF breaks; the paste goes into an
// empty new document through the window's Paste command, and is timed until
// its last line is in, as the open is timed until the page is whole.
#include <QApplication>
#include <QClipboard>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/Classes.h"
#include "bench/Corpus.h"
#include "bench/QtBench.h"
#include "colour/RtfConv.h"
#include "editor/Markwright.h"

namespace {

struct TResult {
    double Wall = 0, Cpu = 0;
    long PeakRiseKb = 0, PeakKb = 0;
    double LongestPause = 0;  // milliseconds between two turns of the event loop
    int Lines = 0;
};

// Runs Start, then turns the event loop until Done, a timer of 10 ms
// measuring the longest time between two of its turns.
TResult Measure(const std::function<void()>& Start, const std::function<bool()>& Done, TRichEdit& Edit)
{
    TResult Result;
    const long Before = StatusKilobytes("VmRSS:");
    QElapsedTimer Tick;
    QTimer Ticker;
    Ticker.setInterval(10);
    QObject::connect(&Ticker, &QTimer::timeout, [&] {
        Result.LongestPause = std::max(Result.LongestPause, Tick.nsecsElapsed() / 1e6);
        Tick.start();
    });
    Ticker.start();
    const TStopwatch Watch;
    Tick.start();
    Start();
    while (!Done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    Settle();
    const TTime Time = Watch.Elapsed();
    Result.LongestPause = std::max(Result.LongestPause, Tick.nsecsElapsed() / 1e6);
    Result.Wall = Time.Wall;
    Result.Cpu = Time.Cpu;
    Result.PeakKb = StatusKilobytes("VmHWM:");
    Result.PeakRiseKb = Result.PeakKb - Before;
    Result.Lines = Edit.PageLineCount();
    return Result;
}

// One mode, in this process.
TResult RunHere(int argc, char** argv, bool Paste, const QString& File, size_t Bytes)
{
    RegisterConversionFormats();
    QApplication Application(argc, argv);
    THtmlForm Form({});
    Form.resize(1000, 700);
    Form.show();
    Settle();
    TRichEdit& Edit = Form.Editor();
    TResult Result;
    if (Paste) {
        std::string Page = TFileStream(File.toStdString(), TFileMode::fmOpenRead).ReadAll();
        QApplication::clipboard()->setText(QString::fromLatin1(Page.data(), static_cast<qsizetype>(Page.size())));
        // Gone before the paste, as the bytes that a real clipboard hands
        // over are once they are the text.
        std::string().swap(Page);
        Settle();
        Result = Measure([&] { Form.Action("EditPaste1")->trigger(); }, [&] { return !Edit.Loading(); }, Edit);
        if (Edit.TextLength() < static_cast<int>(Bytes / 2))
            std::fprintf(stderr, "The paste gave %d characters\n", Edit.TextLength());
    } else {
        Result = Measure([&] { Edit.LoadFromFile(File); }, [&] { return !Edit.Loading(); }, Edit);
    }
    return Result;
}

void Print(const char* Name, const TResult& R)
{
    std::printf("%-8s %10.0f %10.0f %12ld %12ld %12.0f %10d\n", Name, R.Wall, R.Cpu, R.PeakRiseKb / 1024,
                R.PeakKb / 1024, R.LongestPause, R.Lines);
}

} // namespace

int main(int argc, char** argv)
{
    PrepareWindowBenchmark();
    const double Megabytes = SizeArgument(argc, argv, 1, 20.0, "PasteBench [MEGABYTES [open|paste]]");
    const std::string Only = argc > 2 ? argv[2] : "";
    if (!Only.empty() && Only != "open" && Only != "paste") {
        std::fprintf(stderr, "Usage: PasteBench [MEGABYTES [open|paste]]\n");
        return 2;
    }
    QTemporaryDir Dir;
    const QString File = Dir.filePath("page.htm");
    const std::string Page = MakeHtmlCorpus(static_cast<size_t>(Megabytes * (1 << 20)), TLineBreak::CrLf);
    WriteFile(File, Page);
    if (!Only.empty()) {
        const bool Paste = Only == "paste";
        const TResult Result = RunHere(argc, argv, Paste, File, Page.size());
        Print(Paste ? "paste" : "open", Result);
        return 0;
    }
    const TResult Open = RunInChild<TResult>([&] { return RunHere(argc, argv, false, File, Page.size()); }, "open");
    const TResult Paste = RunInChild<TResult>([&] { return RunHere(argc, argv, true, File, Page.size()); }, "paste");
    std::printf("Page: %zu bytes of HTML, CR LF\n", Page.size());
    std::printf("%-8s %10s %10s %12s %12s %12s %10s\n", "", "wall ms", "cpu ms", "peak rise MB", "peak MB",
                "longest ms", "lines");
    Print("open", Open);
    Print("paste", Paste);
    std::printf("paste / open: %.2f times the time, %.2f times the memory\n", Paste.Wall / Open.Wall,
                static_cast<double>(Paste.PeakRiseKb) / static_cast<double>(std::max(Open.PeakRiseKb, 1L)));
    return 0;
}
