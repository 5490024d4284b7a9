// The spelling on a large page, in the main window: the cost of a typed key
// while the background check is still going through the page and once it
// has finished, and the time the check takes for the whole page; beside it
// the same keys in the same page with spelling off. In one run.
//
//   SpellingBench [MEGABYTES]   (default 10; runs on Qt's offscreen platform
//                                unless QT_QPA_PLATFORM names another)
//
// Two pages: the HTML corpus as it is (a hundred-odd English words, each
// looked up in the dictionary once), and the same page with every "the" of
// its text made a word of its own that no dictionary has ("qzaa", "qzab",
// ...): a lookup for each and a red wave under each, a page full of
// mistakes. A key is timed with what the window deferred after it: the
// repaint, the recheck of its line, and the slice of the background check
// that the event loop runs next. The report gives the median, the slowest
// but one in a hundred and the slowest, in milliseconds.
#include <QApplication>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <functional>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/Corpus.h"
#include "bench/QtBench.h"
#include "colour/RtfConv.h"
#include "editor/Markwright.h"
#include "editor/PageColouring.h"
#include "editor/PageSpelling.h"
#include "platform/RichEdit.h"
#include "platform/State.h"

namespace {

constexpr int KeysAfter = 300;
const QString Typed = "word ";

struct TSpread {
    double Median = 0, Percentile99 = 0, Slowest = 0;
    size_t Count = 0;
};

TSpread SpreadOf(std::vector<double> Ms)
{
    std::sort(Ms.begin(), Ms.end());
    if (Ms.empty())
        return {};
    return {Ms[Ms.size() / 2], Ms[std::min(Ms.size() - 1, Ms.size() * 99 / 100)], Ms.back(), Ms.size()};
}

void Report(const char* What, const TSpread& S)
{
    std::printf("  %-40s %8.2f %8.2f %8.2f   (%zu keys)\n", What, S.Median, S.Percentile99, S.Slowest, S.Count);
}

// Every " the " of the text a word of its own that no dictionary has.
std::string WithMistakes(std::string Page)
{
    std::string Out;
    Out.reserve(Page.size());
    size_t Count = 0, From = 0;
    for (size_t At; (At = Page.find(" the ", From)) != std::string::npos; From = At + 5) {
        Out.append(Page, From, At - From);
        std::string Word = "qz";
        for (size_t N = Count++, Letters = 0; Letters < 3; ++Letters, N /= 26)
            Word += static_cast<char>('a' + N % 26);
        Out += " " + Word + " ";
    }
    Out.append(Page, From, std::string::npos);
    return Out;
}

TPageSpelling* SpellingOf(THtmlForm& Form)
{
    return Form.Editor().findChild<TPageSpelling*>();
}

TPageColouring* ColouringOf(THtmlForm& Form)
{
    return Form.Editor().findChild<TPageColouring*>();
}

// Opens Page whole, the page colouring attached.
void Open(THtmlForm& Form, const QString& Page)
{
    Form.OpenFile(Page);
    while (Form.Editor().Loading())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    Settle();
}

// The caret in the text of a paragraph in the middle of the page.
void CaretInMiddle(TRichEdit& Edit)
{
    const QTextCursor Paragraph = Edit.document()->find("<p>", Edit.TextLength() / 2);
    Edit.SetSelStart(Paragraph.isNull() ? Edit.TextLength() : Paragraph.selectionEnd() + 1);
    Edit.setFocus();
    Settle();
}

double KeyMs(TRichEdit& Edit, QChar C)
{
    return Timed([&] { QTest::keyClicks(&Edit, QString(C)); }).Wall;
}

struct TPageResult {
    double OffColouredMs = 0;  // spelling off: the page colouring done, from the end of the load
    double CheckedMs = 0;      // spelling on: the colouring and the spelling done, in slices
    double FinishMs = 0;       // the whole page spelled at once, with no event loop
    size_t Marks = 0;
    TSpread OffDuring, DuringColouring, During, After, Off;
};

// Keys in Form's page, one every 30 ms or so as a person types, while Busy
// holds; the time from the load's end until Busy ended.
// Busy's answer before each key says which list the key's time goes to:
// 1 the first, 2 the second.
std::pair<std::vector<double>, std::vector<double>> TypeWhile(THtmlForm& Form, const std::function<int()>& Busy,
                                                              double& DoneMs)
{
    const TStopwatch Clock;
    TRichEdit& Edit = Form.Editor();
    CaretInMiddle(Edit);
    std::pair<std::vector<double>, std::vector<double>> Keys;
    for (int Key = 0, Phase; (Phase = Busy()) != 0; ++Key) {
        (Phase == 1 ? Keys.first : Keys.second).push_back(KeyMs(Edit, Typed[Key % Typed.size()]));
        const TStopwatch Pause;
        while (Pause.Elapsed().Wall < 30)
            QCoreApplication::processEvents();
    }
    DoneMs = Clock.Elapsed().Wall;
    return Keys;
}

TPageResult Measure(THtmlForm& On, THtmlForm& Off, const QString& Page)
{
    TPageResult R;
    // Spelling off: keys while the page colouring reads the page just opened.
    Open(Off, Page);
    R.OffDuring = SpreadOf(
        TypeWhile(Off, [&] { return ColouringOf(Off) && ColouringOf(Off)->Busy() ? 1 : 0; }, R.OffColouredMs).first);
    // Spelling on: the colouring reads the page, then the spelling checks it.
    Open(On, Page);
    const auto [Colouring, Spelling] = TypeWhile(On, [&] {
        if (ColouringOf(On) && ColouringOf(On)->Busy())
            return 1;
        return !SpellingOf(On) || SpellingOf(On)->Busy() ? 2 : 0;
    }, R.CheckedMs);
    R.DuringColouring = SpreadOf(Colouring);
    R.During = SpreadOf(Spelling);
    R.Marks = static_cast<size_t>(SpellingOf(On)->Misspelled().size());

    std::vector<double> After, Without;
    TRichEdit& Edit = On.Editor();
    TRichEdit& Plain = Off.Editor();
    for (int Key = 0; Key < KeysAfter; ++Key) {
        After.push_back(KeyMs(Edit, Typed[Key % Typed.size()]));
        Without.push_back(KeyMs(Plain, Typed[Key % Typed.size()]));
    }
    R.After = SpreadOf(After);
    R.Off = SpreadOf(Without);

    // The whole page again, at once: spelling turned off and on.
    QAction* Toggle = On.Action("ViewSpelling1");
    Toggle->trigger();
    Toggle->trigger();
    Settle();
    if (TPageSpelling* Spelling = SpellingOf(On)) {
        const TStopwatch Watch;
        Spelling->Finish();
        R.FinishMs = Watch.Elapsed().Wall;
    }
    return R;
}

void Print(const char* Name, size_t Bytes, const TPageResult& R)
{
    std::printf("\n%s: %zu bytes, %zu words underlined\n", Name, Bytes, R.Marks);
    std::printf("  spelling off: colouring done after the load, typing:    %7.0f ms\n", R.OffColouredMs);
    std::printf("  spelling on: colouring and spelling done, typing:       %7.0f ms\n", R.CheckedMs);
    std::printf("  the whole page spelled at once (Finish):                %7.0f ms\n", R.FinishMs);
    std::printf("  %-40s %8s %8s %8s\n", "one typed key (ms)", "median", "99%", "slowest");
    Report("spelling off, while the colouring runs", R.OffDuring);
    Report("spelling on, while the colouring runs", R.DuringColouring);
    Report("spelling on, while the spelling runs", R.During);
    Report("spelling on, after the check", R.After);
    Report("spelling off, after the colouring", R.Off);
}

} // namespace

int main(int argc, char** argv)
{
    PrepareWindowBenchmark();
    RegisterConversionFormats();
    QApplication Application(argc, argv);
    const double Megabytes = SizeArgument(argc, argv, 1, 10.0, "SpellingBench [MEGABYTES]");
    TProgramState::SetValue("View/ClassicColouring", false);
    TProgramState::SetValue("View/Spelling", true);

    QTemporaryDir Dir;
    const std::string Plain = MakeHtmlCorpus(static_cast<size_t>(Megabytes * (1 << 20)));
    const std::string Mistaken = WithMistakes(Plain);
    const QString PlainPage = Dir.filePath("plain.htm"), MistakenPage = Dir.filePath("mistakes.htm");
    WriteFile(PlainPage, Plain);
    WriteFile(MistakenPage, Mistaken);

    THtmlForm On({}), Off({});
    for (THtmlForm* Form : {&On, &Off}) {
        Form->resize(1000, 700);
        Form->show();
    }
    Settle();
    Off.Action("ViewSpelling1")->trigger();
    if (Off.Action("ViewSpelling1")->isChecked() || !On.Action("ViewSpelling1")->isChecked()) {
        std::fprintf(stderr, "Spelling could not be set on and off\n");
        return 1;
    }
    const TPageResult PlainResult = Measure(On, Off, PlainPage);
    if (!SpellingOf(On)) {
        std::fprintf(stderr, "No spelling: is a dictionary installed (hunspell-en-us)?\n");
        return 1;
    }
    const TPageResult MistakenResult = Measure(On, Off, MistakenPage);
    Print("The corpus page", Plain.size(), PlainResult);
    Print("The same with a mistake for every \"the\"", Mistaken.size(), MistakenResult);
    return 0;
}
