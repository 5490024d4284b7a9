// The page colouring in the main window beside the classic colouring, in one
// run, on the same generated page:
//
//   - opening it: until the window has the whole page, and until every line
//     has been looked at by the live colouring (the page colouring reads
//     each line once more after the load, in slices while the window answers);
//   - one typed key in a paragraph in the middle of the page;
//   - "<script>" typed at the top of a page: a script that nothing closes
//     turns the rest of the page into script, recoloured in slices; the
//     longest time the window did not answer meanwhile, and the time until
//     the last line was recoloured.
//
//   PageColouringBench [MEGABYTES] [SCRIPT_MEGABYTES]   (default 10 and 1)
#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <cstdio>
#include <string>

#include "bench/Corpus.h"
#include "bench/QtBench.h"
#include "colour/RtfConv.h"
#include "editor/Markwright.h"
#include "editor/PageColouring.h"
#include "platform/State.h"

namespace {

constexpr int Rounds = 3;
const QString Typed = "<b>word</b> &amp; more\n";

// A main window with the page colouring or the classic one.
std::unique_ptr<THtmlForm> Window(bool Classic)
{
    TProgramState::SetValue("View/ClassicColouring", Classic);
    auto Form = std::make_unique<THtmlForm>(QStringList());
    Form->resize(1000, 700);
    Form->show();
    Settle();
    return Form;
}

TPageColouring* ColouringOf(THtmlForm& Form)
{
    return Form.Editor().findChild<TPageColouring*>();
}

// While Action runs and the event loop turns, the longest time between two
// turns, in milliseconds.
struct TAnswering {
    QElapsedTimer Since;
    qint64 Longest = 0;
    QTimer Tick;
    TAnswering()
    {
        Since.start();
        Tick.setInterval(0);
        QObject::connect(&Tick, &QTimer::timeout, [this] {
            Longest = std::max(Longest, Since.restart());
        });
        Tick.start();
    }
};

// Opened the way the window opens a file: the time until the page is in,
// and until the live colouring has looked at every line.
std::pair<double, double> OpenTimes(bool Classic, const QString& Page)
{
    auto Form = Window(Classic);
    QElapsedTimer Clock;
    Clock.start();
    Form->OpenFile(Page);
    while (Form->Editor().Loading())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    const double Loaded = Clock.nsecsElapsed() / 1e9;
    if (TPageColouring* Colouring = ColouringOf(*Form))
        while (Colouring->Busy())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return {Loaded, Clock.nsecsElapsed() / 1e9};
}

// Microseconds per key, typed in the middle of the page behind a ">".
double KeyMicroseconds(THtmlForm& Form)
{
    TRichEdit& Edit = Form.Editor();
    const QTextCursor Close = Edit.document()->find(">", Edit.TextLength() / 2);
    Edit.SetSelStart(Close.isNull() ? Edit.TextLength() : Close.selectionEnd());
    Settle();
    TTime Best;
    for (int Round = 0; Round < Rounds; ++Round)
        Best.KeepFaster(Timed([&] {
            for (const QChar C : Typed) {
                if (C == u'\n')
                    QTest::keyClick(&Edit, Qt::Key_Return);
                else
                    QTest::keyClicks(&Edit, QString(C));
                Settle();
            }
        }));
    return Best.Wall * 1e3 / Typed.size();
}

} // namespace

int main(int argc, char** argv)
{
    PrepareWindowBenchmark();
    RegisterConversionFormats();
    QApplication Application(argc, argv);
    const double Megabytes = SizeArgument(argc, argv, 1, 10.0, "PageColouringBench [MEGABYTES] [SCRIPT_MEGABYTES]");
    const double ScriptMegabytes =
        SizeArgument(argc, argv, 2, 1.0, "PageColouringBench [MEGABYTES] [SCRIPT_MEGABYTES]");

    QTemporaryDir Dir;
    const QString Large = Dir.filePath("large.htm"), Script = Dir.filePath("script.htm");
    WriteFile(Large, MakeHtmlCorpus(static_cast<size_t>(Megabytes * (1 << 20)), TLineBreak::CrLf));
    WriteFile(Script, MakeHtmlCorpus(static_cast<size_t>(ScriptMegabytes * (1 << 20)), TLineBreak::CrLf));

    std::printf("Opening a %.0f MB page (best of %d, the two colourings in turn)\n", Megabytes, Rounds);
    std::pair<double, double> Best[2] = {{1e9, 1e9}, {1e9, 1e9}};
    for (int Round = 0; Round < Rounds; ++Round)
        for (const bool Classic : {true, false}) {
            const auto [Loaded, Looked] = OpenTimes(Classic, Large);
            auto& Kept = Best[Classic ? 0 : 1];
            Kept = {std::min(Kept.first, Loaded), std::min(Kept.second, Looked)};
        }
    std::printf("%-22s %12s %22s\n", "", "page in", "every line looked at");
    std::printf("%-22s %10.2f s %20.2f s\n", "  classic colouring", Best[0].first, Best[0].second);
    std::printf("%-22s %10.2f s %20.2f s\n", "  page colouring", Best[1].first, Best[1].second);
    std::printf("%-22s %12.2f %22.2f   (target <= 1.2)\n", "  ratio", Best[1].first / Best[0].first,
                Best[1].second / Best[0].second);

    double Keys[2];
    for (const bool Classic : {true, false}) {
        auto Form = Window(Classic);
        Form->OpenFile(Large);
        while (Form->Editor().Loading())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (TPageColouring* Colouring = ColouringOf(*Form))
            Colouring->Finish();
        Keys[Classic ? 0 : 1] = KeyMicroseconds(*Form);
    }
    std::printf("One key in a paragraph of the %.0f MB page: classic %.0f us, page %.0f us, ratio %.2f\n", Megabytes,
                Keys[0], Keys[1], Keys[1] / Keys[0]);

    auto Form = Window(false);
    Form->OpenFile(Script);
    while (Form->Editor().Loading())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    TPageColouring* Colouring = ColouringOf(*Form);
    Colouring->Finish();
    TRichEdit& Edit = Form->Editor();
    Edit.SetSelStart(0);
    Settle();
    TAnswering Answering;
    QElapsedTimer Clock;
    Clock.start();
    QTest::keyClicks(&Edit, "<script>");
    const double Typing = Clock.nsecsElapsed() / 1e6;
    while (Colouring->Busy())
        QCoreApplication::processEvents();
    std::printf("\"<script>\" typed at the top of a %.0f MB page: the keys %.0f ms, the rest recoloured after %.2f s, "
                "the window at most %lld ms without answering\n",
                ScriptMegabytes, Typing, Clock.nsecsElapsed() / 1e9, static_cast<long long>(Answering.Longest));
    return 0;
}
