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
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/Corpus.h"
#include "bench/QtBench.h"
#include "colour/RtfConv.h"
#include "base/Codepage.h"
#include "base/DocumentText.h"
#include "base/Conversion.h"
#include "platform/RichEdit.h"
#include "base/Rtf.h"

namespace {

constexpr int Rounds = 3;
constexpr int Keystrokes = 200;

void PrintTimes(const char* What, const TTime& Time)
{
    std::printf("%-32s %9.1f ms  %9.1f ms\n", What, Time.Wall, Time.Cpu);
}

// Microseconds per character typed at the end of the document, the screen
// brought up to date after each.
TTime TypingCost(TRichEdit& Edit)
{
    Edit.SetSelStart(Edit.TextLength());
    for (int I = 0; I < 10; ++I)  // scrolls to the end and warms the caches
        QTest::keyClick(&Edit, Qt::Key_A);
    Settle();
    const TTime Typing = Timed([&] {
        for (int I = 0; I < Keystrokes; ++I) {
            QTest::keyClick(&Edit, I % 40 == 39 ? Qt::Key_Space : Qt::Key_A);
            Settle();
        }
    });
    return {Typing.Wall * 1e3 / Keystrokes, Typing.Cpu * 1e3 / Keystrokes};
}

} // namespace

int main(int argc, char** argv)
{
    UseOffscreenPlatform();
    QApplication Application(argc, argv);
    RegisterConversionFormats();
    const double Megabytes = SizeArgument(argc, argv, 1, 5.0, "RichEditBench [MEGABYTES]");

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
    const TTime Coloured = BestOf(Rounds, Clear, [&] { LoadWhole(Edit, Large); });
    const TTime Plain = BestOf(Rounds, Clear, [&] { Edit.setPlainText(Shown); });

    // The coloured load in its steps, as LoadFromFile takes them.
    std::string Document;
    const TTime Conversion = BestOf(Rounds, [] {}, [&] {
        TStringStream Stream(Source);
        const auto Format = CreateConversionFor("large.htm");
        std::vector<char> Buffer(1 << 16);
        Document.clear();
        for (int N; (N = Format->ConvertReadStream(Stream, Buffer.data(), static_cast<int>(Buffer.size()))) > 0;)
            Document.append(Buffer.data(), static_cast<size_t>(N));
    });
    std::vector<TRtfRun> Runs;
    const TTime Reading = BestOf(Rounds, [] {}, [&] { Runs = ReadRtf(Document); });
    const TTime Filling = BestOf(Rounds, 
        [&] {
            Edit.clear();
            Edit.document()->setUndoRedoEnabled(false);
        },
        [&] { Edit.InsertRuns(Runs); });
    Edit.document()->setUndoRedoEnabled(true);

    std::printf("Source: %zu bytes, %d lines; RTF: %zu bytes, %zu runs\n", Source.size(),
                Edit.document()->blockCount(), Document.size(), Runs.size());
    std::printf("%-32s %12s  %12s\n", "", "clock", "processor");
    PrintTimes("Coloured load, whole", Coloured);
    PrintTimes("  conversion (colouring)", Conversion);
    PrintTimes("  RTF reading", Reading);
    PrintTimes("  filling the document", Filling);
    PrintTimes("Plain load (setPlainText)", Plain);
    std::printf("%-32s %9.2f     %9.2f      (target <= 3)\n", "Load ratio coloured / plain", Coloured.Wall / Plain.Wall,
                Coloured.Cpu / Plain.Cpu);

    LoadWhole(Edit, Large);
    Settle();
    const TTime TypingLarge = TypingCost(Edit);
    LoadWhole(Edit, Small);
    Settle();
    const TTime TypingSmall = TypingCost(Edit);
    std::printf("%-32s %9.1f us  %9.1f us\n", "Typing at the end, large page", TypingLarge.Wall, TypingLarge.Cpu);
    std::printf("%-32s %9.1f us  %9.1f us\n", "Typing at the end, 1 KB page", TypingSmall.Wall, TypingSmall.Cpu);
    std::printf("%-32s %9.2f     %9.2f      (target <= 2)\n", "Typing ratio large / small",
                TypingLarge.Wall / TypingSmall.Wall, TypingLarge.Cpu / TypingSmall.Cpu);
    return 0;
}
