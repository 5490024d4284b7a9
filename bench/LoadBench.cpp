// The memory and time of opening a large page in the edit control, beside a
// bare QPlainTextEdit that holds the same text in the same runs and nothing
// else: the floor that a load through Qt's document cannot go below. Each
// mode runs in a process of its own, so that each peak is its own.
//
//   LoadBench runs PAGE RUNS   writes the runs of PAGE's coloured load to RUNS
//   LoadBench bare RUNS        fills a bare QPlainTextEdit from RUNS
//   LoadBench control PAGE     opens PAGE in the edit control
//
// Each filling mode prints its peak resident memory (VmHWM) and its times
// (runs on Qt's offscreen platform unless QT_QPA_PLATFORM names another).
// bench/large-files.sh runs them side by side.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "base/Classes.h"
#include "base/Conversion.h"
#include "base/DocumentText.h"
#include "base/Rtf.h"
#include "bench/QtBench.h"
#include "colour/ColouredLoad.h"
#include "colour/RtfConv.h"
#include "platform/RichEdit.h"
#include "platform/StyleFormats.h"

namespace {

long PeakKilobytes()
{
    std::ifstream Status("/proc/self/status");
    for (std::string Line; std::getline(Status, Line);)
        if (Line.rfind("VmHWM:", 0) == 0)
            return std::atol(Line.c_str() + 6);
    return -1;
}

// A run record: its length in UTF-16 units, its format, its text.
struct TFormatRecord {
    uint8_t Bold, Italic, Underline, Red, Green, Blue;
    uint16_t HalfPoints;
};

bool operator<(const TFormatRecord& A, const TFormatRecord& B)
{
    return std::tie(A.Bold, A.Italic, A.Underline, A.Red, A.Green, A.Blue, A.HalfPoints) <
           std::tie(B.Bold, B.Italic, B.Underline, B.Red, B.Green, B.Blue, B.HalfPoints);
}

int WriteRuns(const char* Page, const char* Out)
{
    std::string Bytes = TFileStream(Page, TFileMode::fmOpenRead).ReadAll();
    const TColouringClass Colouring = FindColouringFormat(ConversionExtension(Page));
    if (!Colouring) {
        std::fprintf(stderr, "%s is not a page the editor colours\n", Page);
        return 1;
    }
    const std::unique_ptr<TSyntaxConversion> Conversion = Colouring();
    Conversion->SetLineLimit(TLineLimit::llNone);
    const TDetectedEncoding Read = DetectEncoding(Bytes);
    std::ofstream File(Out, std::ios::binary);
    TRtfStreamReader Reader;
    const auto Write = [&](const std::vector<TRtfRun>& Runs) {
        for (const TRtfRun& Run : Runs) {
            const TRtfFormat& F = Run.Format;
            const TFormatRecord Format{F.Bold, F.Italic, F.Underline, F.Color.Red, F.Color.Green, F.Color.Blue,
                                       static_cast<uint16_t>(F.HalfPoints)};
            const auto Length = static_cast<uint32_t>(Run.Text.size());
            File.write(reinterpret_cast<const char*>(&Length), sizeof Length);
            File.write(reinterpret_cast<const char*>(&Format), sizeof Format);
            File.write(reinterpret_cast<const char*>(Run.Text.data()), static_cast<std::streamsize>(Length * 2));
        }
    };
    // Coloured as the editor colours it: through the loader, in the encoding
    // the editor finds.
    WriteColouredDocument(*Conversion, {Bytes, Read.Encoding, Read.Checked}, [&](std::string_view Piece) {
        Reader.Feed(Piece);
        Write(Reader.TakeRuns());
    });
    Write(Reader.Finish());
    return 0;
}

// Shows Edit, empty, at the size both measurements use; the peak memory
// before anything goes in.
long ShowEmpty(QPlainTextEdit& Edit)
{
    Edit.resize(1000, 700);
    Edit.show();
    Settle();
    return PeakKilobytes();
}

// The runs go in one by one at the end of the document, undo off, each
// format built once as the control builds it: the least that Qt's document
// needs for them.
int FillBare(const char* Runs)
{
    QPlainTextEdit Edit;
    const long Before = ShowEmpty(Edit);
    QElapsedTimer Clock;
    Clock.start();
    std::ifstream File(Runs, std::ios::binary);
    Edit.document()->setUndoRedoEnabled(false);
    QTextCursor Cursor(Edit.document());
    // One edit block, as a load would: the layout follows once, not for
    // every run.
    Cursor.beginEditBlock();
    std::map<TFormatRecord, QTextCharFormat> Formats;
    QString Text;
    for (uint32_t Length; File.read(reinterpret_cast<char*>(&Length), sizeof Length);) {
        TFormatRecord Format{};
        File.read(reinterpret_cast<char*>(&Format), sizeof Format);
        Text.resize(Length);
        File.read(reinterpret_cast<char*>(Text.data()), static_cast<std::streamsize>(Length * 2));
        Text.replace(u'\r', QChar(ShownCarriageReturn));
        auto Known = Formats.find(Format);
        if (Known == Formats.end()) {
            TRtfFormat Run;
            Run.Bold = Format.Bold;
            Run.Italic = Format.Italic;
            Run.Underline = Format.Underline;
            Run.Color = {Format.Red, Format.Green, Format.Blue};
            Run.HalfPoints = Format.HalfPoints;
            Known = Formats.emplace(Format, CharFormatOf(Run)).first;
        }
        Cursor.insertText(Text, Known->second);
    }
    Cursor.endEditBlock();
    Settle();
    std::printf("bare QPlainTextEdit: %d characters, %.0f ms, peak %ld MB (%ld MB before filling)\n",
                Edit.document()->characterCount(), Clock.nsecsElapsed() / 1e6, PeakKilobytes() / 1024,
                Before / 1024);
    return 0;
}

int OpenInControl(const char* Page)
{
    TRichEdit Edit;
    const long Before = ShowEmpty(Edit);
    QElapsedTimer Clock;
    Clock.start();
    Edit.LoadFromFile(Page);
    Settle();
    const double FirstScreen = Clock.nsecsElapsed() / 1e6;
    qint64 LongestWait = 0;
    for (QElapsedTimer Wait; Edit.Loading();) {
        Wait.start();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        LongestWait = std::max(LongestWait, Wait.elapsed());
    }
    Settle();
    std::printf("edit control: %d characters, first screen %.0f ms, whole %.0f ms, longest turn of the event loop "
                "%lld ms, peak %ld MB (%ld MB before loading)\n",
                Edit.document()->characterCount(), FirstScreen, Clock.nsecsElapsed() / 1e6,
                static_cast<long long>(LongestWait), PeakKilobytes() / 1024, Before / 1024);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    UseOffscreenPlatform();
    RegisterConversionFormats();
    const std::string Mode = argc > 1 ? argv[1] : "";
    if (Mode == "runs" && argc == 4)
        return WriteRuns(argv[2], argv[3]);
    QApplication Application(argc, argv);
    if (Mode == "bare" && argc == 3)
        return FillBare(argv[2]);
    if (Mode == "control" && argc == 3)
        return OpenInControl(argv[2]);
    std::fputs("Usage: LoadBench runs PAGE RUNS | bare RUNS | control PAGE\n", stderr);
    return 2;
}
