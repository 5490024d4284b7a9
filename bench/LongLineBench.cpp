// A page that is one long line against a page of the same size with ordinary
// lines, in the main window: the time to open each (load, colour, show), and
// the cost of one key typed in the middle of it, live colouring included.
//
//   LongLineBench [MEGABYTES]   (default 2; runs on Qt's offscreen platform
//                                unless QT_QPA_PLATFORM names another)
//
// The long line is the ordinary page with every line break made a space, so
// that both pages hold the same tokens. Targets: the long line opens within
// twice the time of the ordinary page, and a key costs under 20 ms.
#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cstdio>
#include <string>

#include "bench/Corpus.h"
#include "bench/QtBench.h"
#include "colour/RtfConv.h"
#include "editor/Markwright.h"

namespace {

constexpr int Rounds = 3;
const QString Typed = "<b>x</b> &amp;";

struct TOpen {
    double Load = 1e300;  // read, colour, fill the document
    double Show = 1e300;  // lay out and paint the first screen
    double Total() const { return Load + Show; }
};

// Loads Page into a fresh window and paints it, keeping the faster times.
void Open(THtmlForm& Form, const QString& Page, TOpen& Best)
{
    TStopwatch Watch;
    LoadWhole(Form.Editor(), Page);
    const double Load = Watch.Elapsed().Wall;
    Watch.Restart();
    Form.repaint();
    Settle();
    const double Show = Watch.Elapsed().Wall;
    if (Load + Show < Best.Total())
        Best = {Load, Show};
}

// Typed, key by key, behind the first ">" from the page's middle on, the
// screen brought up to date after every key; milliseconds per key.
double KeyMs(TRichEdit& Edit)
{
    const QTextCursor Close = Edit.document()->find(">", Edit.TextLength() / 2);
    Edit.SetSelStart(Close.isNull() ? Edit.TextLength() : Close.selectionEnd());
    Settle();
    const TTime Keys = Timed([&] {
        for (const QChar C : Typed) {
            QTest::keyClicks(&Edit, QString(C));
            Edit.viewport()->repaint();
            Settle();
        }
    });
    return Keys.Wall / Typed.size();
}

} // namespace

int main(int argc, char** argv)
{
    PrepareWindowBenchmark();
    RegisterConversionFormats();
    QApplication Application(argc, argv);
    const double Megabytes = SizeArgument(argc, argv, 1, 2.0, "LongLineBench [MEGABYTES]");

    const std::string Lines = MakeHtmlCorpus(static_cast<size_t>(Megabytes * (1 << 20)), TLineBreak::Lf);
    std::string OneLine = Lines;
    std::replace(OneLine.begin(), OneLine.end(), '\n', ' ');
    QTemporaryDir Dir;
    const QString Pages[] = {Dir.filePath("lines.htm"), Dir.filePath("one-line.htm")};
    WriteFile(Pages[0], Lines);
    WriteFile(Pages[1], OneLine);

    TOpen Opened[2];
    double Key[] = {1e300, 1e300};
    for (int Round = 0; Round < Rounds; ++Round) {
        for (int I = 0; I < 2; ++I) {
            THtmlForm Form({});
            Form.resize(1000, 700);
            Form.show();
            Settle();
            Open(Form, Pages[I], Opened[I]);
            Key[I] = std::min(Key[I], KeyMs(Form.Editor()));
        }
    }

    std::printf("Pages of %zu bytes, best of %d rounds\n", Lines.size(), Rounds);
    std::printf("%-16s %14s %14s %8s\n", "", "ordinary lines", "one line", "ratio");
    const auto Row = [](const char* Name, double Ordinary, double Long, const char* Target) {
        std::printf("%-16s %11.1f ms %11.1f ms %8.2f   %s\n", Name, Ordinary, Long, Long / Ordinary, Target);
    };
    Row("open", Opened[0].Total(), Opened[1].Total(), "(target <= 2)");
    Row("  load", Opened[0].Load, Opened[1].Load, "");
    Row("  show", Opened[0].Show, Opened[1].Show, "");
    Row("one typed key", Key[0], Key[1], "(target < 20 ms)");
    return 0;
}
