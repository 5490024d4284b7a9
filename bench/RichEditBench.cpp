// The edit control on a large page: opening a generated HTML file through the
// conversion format (colouring, RTF reading, filling the document) against
// putting the same text in the same widget with setPlainText, and the cost of
// typing a character at the end of that page against a 1 KB page.
//
//   RichEditBench [MEGABYTES]   (default 5; runs on Qt's offscreen platform
//                                unless QT_QPA_PLATFORM names another)
//
// The load is also timed in its steps, so that a slow load says where its
// time goes.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "bench/Corpus.h"
#include "colour/RtfConv.h"
#include "base/Codepage.h"
#include "base/DocumentText.h"
#include "base/Conversion.h"
#include "platform/RichEdit.h"
#include "base/Rtf.h"

namespace {

constexpr int Rounds = 3;
constexpr int Keystrokes = 200;

// Lets the widget do what it defers: layout of the visible part, painting.
void Settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// The processor time of this process, in milliseconds: on a machine shared
// with other work it varies far less than the time on the clock.
double CpuMilliseconds()
{
    timespec Now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &Now);
    return static_cast<double>(Now.tv_sec) * 1e3 + static_cast<double>(Now.tv_nsec) / 1e6;
}

struct TTime {
    double Wall = 1e300, Cpu = 1e300;  // milliseconds
};

// The best of Rounds runs; Prepare runs untimed before each.
TTime BestOf(const std::function<void()>& Prepare, const std::function<void()>& Action)
{
    TTime Best;
    for (int Round = 0; Round < Rounds; ++Round) {
        Prepare();
        Settle();
        QElapsedTimer Timer;
        Timer.start();
        const double CpuStart = CpuMilliseconds();
        Action();
        Settle();
        Best.Cpu = std::min(Best.Cpu, CpuMilliseconds() - CpuStart);
        Best.Wall = std::min(Best.Wall, Timer.nsecsElapsed() / 1e6);
    }
    return Best;
}

void Report(const char* What, const TTime& Time)
{
    std::printf("%-32s %9.1f ms  %9.1f ms\n", What, Time.Wall, Time.Cpu);
}

void WriteFile(const QString& FileName, const std::string& Bytes)
{
    QFile File(FileName);
    if (!File.open(QIODevice::WriteOnly) || File.write(Bytes.data(), static_cast<qint64>(Bytes.size())) < 0) {
        std::fprintf(stderr, "Cannot write %s\n", qPrintable(FileName));
        std::exit(1);
    }
}

// Microseconds per character typed at the end of the document, the screen
// brought up to date after each.
TTime TypingCost(TRichEdit& Edit)
{
    Edit.SetSelStart(Edit.TextLength());
    for (int I = 0; I < 10; ++I)  // scrolls to the end and warms the caches
        QTest::keyClick(&Edit, Qt::Key_A);
    Settle();
    QElapsedTimer Timer;
    Timer.start();
    const double CpuStart = CpuMilliseconds();
    for (int I = 0; I < Keystrokes; ++I) {
        QTest::keyClick(&Edit, I % 40 == 39 ? Qt::Key_Space : Qt::Key_A);
        Settle();
    }
    return {Timer.nsecsElapsed() / 1e3 / Keystrokes, (CpuMilliseconds() - CpuStart) * 1e3 / Keystrokes};
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication Application(argc, argv);
    RegisterConversionFormats();
    const double Megabytes = argc > 1 ? std::atof(argv[1]) : 5.0;
    if (Megabytes <= 0) {
        std::fputs("Usage: RichEditBench [MEGABYTES]\n", stderr);
        return 2;
    }

    QTemporaryDir Dir;
    const QString Large = Dir.filePath("large.htm"), Small = Dir.filePath("small.htm");
    const std::string Source = MakeHtmlCorpus(static_cast<size_t>(Megabytes * (1 << 20)), TLineBreak::CrLf);
    WriteFile(Large, Source);
    WriteFile(Small, MakeHtmlCorpus(1 << 10, TLineBreak::CrLf));
    const QString Shown = QString::fromStdU16String(ControlTextOf(DecodeCp1252(Source)));

    TRichEdit Edit;
    Edit.resize(1000, 700);
    Edit.show();
    Settle();

    const auto Clear = [&] { Edit.clear(); };
    const TTime Coloured = BestOf(Clear, [&] { Edit.LoadFromFile(Large); });
    const TTime Plain = BestOf(Clear, [&] { Edit.setPlainText(Shown); });

    // The coloured load in its steps, as LoadFromFile takes them.
    std::string Document;
    const TTime Conversion = BestOf([] {}, [&] {
        TStringStream Stream(Source);
        const auto Format = CreateConversionFor("large.htm");
        std::vector<char> Buffer(1 << 16);
        Document.clear();
        for (int N; (N = Format->ConvertReadStream(Stream, Buffer.data(), static_cast<int>(Buffer.size()))) > 0;)
            Document.append(Buffer.data(), static_cast<size_t>(N));
    });
    std::vector<TRtfRun> Runs;
    const TTime Reading = BestOf([] {}, [&] { Runs = ReadRtf(Document); });
    const TTime Filling = BestOf(
        [&] {
            Edit.clear();
            Edit.document()->setUndoRedoEnabled(false);
        },
        [&] { Edit.InsertRuns(Runs); });
    Edit.document()->setUndoRedoEnabled(true);

    std::printf("Source: %zu bytes, %d lines; RTF: %zu bytes, %zu runs\n", Source.size(),
                Edit.document()->blockCount(), Document.size(), Runs.size());
    std::printf("%-32s %12s  %12s\n", "", "clock", "processor");
    Report("Coloured load (LoadFromFile)", Coloured);
    Report("  conversion (colouring)", Conversion);
    Report("  RTF reading", Reading);
    Report("  filling the document", Filling);
    Report("Plain load (setPlainText)", Plain);
    std::printf("%-32s %9.2f     %9.2f      (target <= 3)\n", "Load ratio coloured / plain", Coloured.Wall / Plain.Wall,
                Coloured.Cpu / Plain.Cpu);

    Edit.LoadFromFile(Large);
    Settle();
    const TTime TypingLarge = TypingCost(Edit);
    Edit.LoadFromFile(Small);
    Settle();
    const TTime TypingSmall = TypingCost(Edit);
    std::printf("%-32s %9.1f us  %9.1f us\n", "Typing at the end, large page", TypingLarge.Wall, TypingLarge.Cpu);
    std::printf("%-32s %9.1f us  %9.1f us\n", "Typing at the end, 1 KB page", TypingSmall.Wall, TypingSmall.Cpu);
    std::printf("%-32s %9.2f     %9.2f      (target <= 2)\n", "Typing ratio large / small",
                TypingLarge.Wall / TypingSmall.Wall, TypingLarge.Cpu / TypingSmall.Cpu);
    return 0;
}
