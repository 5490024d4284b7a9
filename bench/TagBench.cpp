// The help with tags on a large page: a caret move, which marks the tag at
// the caret with its partner, and "</" typed, which writes the end tag of the
// open element; and the completion of names: a word begun in a paragraph
// (where the page is read for what fits), "<" and "&" typed (the list of
// elements, of references shown). Beside each the same in an edit control
// under the page colouring with neither. In one run.
//
//   TagBench [MEGABYTES]   (default 10; runs on Qt's offscreen platform
//                           unless QT_QPA_PLATFORM names another)
//
// The page is the HTML corpus inside one <div>, whose end tag is at the
// page's end: the caret in its start tag is the farthest search there is.
// Each move and each "</" is timed with what the window deferred (the marks,
// the painting); the report gives the median, the slowest but one in a
// hundred, and the slowest.
#include <QApplication>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "base/Conversion.h"
#include "bench/Corpus.h"
#include "bench/QtBench.h"
#include "colour/RtfConv.h"
#include "editor/PageColouring.h"
#include "editor/PageCompletion.h"
#include "editor/PageTagHelp.h"
#include "platform/RichEdit.h"

namespace {

constexpr int Moves = 400;
constexpr int Closings = 60;

struct TSpread {
    double Median = 0, Percentile99 = 0, Slowest = 0;
};

TSpread SpreadOf(std::vector<double> Ms)
{
    std::sort(Ms.begin(), Ms.end());
    if (Ms.empty())
        return {};
    return {Ms[Ms.size() / 2], Ms[std::min(Ms.size() - 1, Ms.size() * 99 / 100)], Ms.back()};
}

void Report(const char* What, const TSpread& On, const TSpread& Off)
{
    std::printf("%-34s %8.3f %8.3f %8.3f   | %8.3f %8.3f %8.3f\n", What, On.Median, On.Percentile99, On.Slowest,
                Off.Median, Off.Percentile99, Off.Slowest);
}

double MoveMs(TRichEdit& Edit, int Position)
{
    return Timed([&] { Edit.SetSelStart(Position); }).Wall;
}

// The marks alone for the caret at Position: the help's own share of a move.
double MarkMs(TPageTagHelp& Help, TRichEdit& Edit, int Position)
{
    Edit.SetSelStart(Position);
    Settle();
    const TStopwatch Watch;
    Help.MarkTags();
    return Watch.Elapsed().Wall;
}

// Keys typed at Position, then taken back, untimed.
double TypedMs(TRichEdit& Edit, int Position, const char* Keys)
{
    Edit.SetSelStart(Position);
    Settle();
    const double Ms = Timed([&] { QTest::keyClicks(&Edit, Keys); }).Wall;
    QTest::keyClick(&Edit, Qt::Key_Escape);
    Edit.undo();
    Settle();
    return Ms;
}

// "</" typed at Position.
double CloseMs(TRichEdit& Edit, int Position)
{
    return TypedMs(Edit, Position, "</");
}

} // namespace

int main(int argc, char** argv)
{
    PrepareWindowBenchmark();
    RegisterConversionFormats();
    QApplication Application(argc, argv);
    const double Megabytes = SizeArgument(argc, argv, 1, 10.0, "TagBench [MEGABYTES]");

    QTemporaryDir Dir;
    const QString Name = Dir.filePath("large.htm");
    const std::string Page =
        "<div id=all>\n" + MakeHtmlCorpus(static_cast<size_t>(Megabytes * (1 << 20)), TLineBreak::Lf) + "</div>\n";
    WriteFile(Name, Page);

    // Under the page colouring, with the help with tags and without.
    TRichEdit On, Off;
    for (TRichEdit* Edit : {&On, &Off}) {
        Edit->FColouringFor = [](const QString&) { return FindColouringFormat("page")(); };
        Edit->resize(1000, 700);
        Edit->show();
        LoadWhole(*Edit, Name);
        Edit->SetPlainText(true);
        (new TPageColouring(*Edit))->Finish();
    }
    auto* Help = new TPageTagHelp(On, *On.findChild<TPageColouring*>(), TPageTagHelp::TCloseTags::OnSlash);
    auto* Completion = new TPageCompletion(On, *On.findChild<TPageColouring*>());
    Settle();

    // Caret places spread through the page: in tags, and in the text
    // between them.
    const QString Text = On.Text();
    std::vector<int> InTags, InText;
    for (int I = 0; I < Moves; ++I) {
        const int From = static_cast<int>(static_cast<qint64>(Text.size()) * I / Moves);
        const qsizetype Tag = Text.indexOf('<', From);
        if (Tag >= 0)
            InTags.push_back(static_cast<int>(Tag) + 2);
        const qsizetype Between = Text.indexOf('>', From);
        if (Between >= 0 && Between + 1 < Text.size() && Text[Between + 1] != u'<')
            InText.push_back(static_cast<int>(Between) + 2);
    }
    // Where a paragraph's text ends: "</" closes the p.
    std::vector<int> Ends;
    for (int I = 0; I < Closings; ++I) {
        const qsizetype P = Text.indexOf("</p>", static_cast<qsizetype>(Text.size()) * I / Closings);
        if (P >= 0)
            Ends.push_back(static_cast<int>(P));
    }

    std::vector<double> Times[2][6];
    int ListsShown[2] = {0, 0};
    for (int Side = 0; Side < 2; ++Side) {
        TRichEdit& Edit = Side == 0 ? On : Off;
        for (const int P : InTags)
            Times[Side][0].push_back(MoveMs(Edit, P));
        for (const int P : InText)
            Times[Side][1].push_back(MoveMs(Edit, P));
        for (const int P : Ends)
            Times[Side][2].push_back(CloseMs(Edit, P));
        // Completion: a word begun after a blank, and the two lists, at the
        // paragraphs' ends.
        for (const int P : Ends) {
            Times[Side][3].push_back(TypedMs(Edit, P, " w"));
            Edit.SetSelStart(P);
            Settle();
            Times[Side][4].push_back(Timed([&] { QTest::keyClick(&Edit, '<'); }).Wall);
            ListsShown[Side] += Side == 0 && Completion->Shown();
            QTest::keyClick(&Edit, Qt::Key_Escape);
            Edit.undo();
            Settle();
            Times[Side][5].push_back(TypedMs(Edit, P, "&"));
        }
    }
    // The farthest: the caret in the start tag whose end tag ends the page,
    // and in that end tag; "</" where the open element is that <div>.
    std::vector<double> Marks[2];
    for (const int P : InTags)
        Marks[0].push_back(MarkMs(*Help, On, P));
    for (int Round = 0; Round < 5; ++Round) {
        Marks[1].push_back(MarkMs(*Help, On, 2));
        Marks[1].push_back(MarkMs(*Help, On, static_cast<int>(Text.lastIndexOf("</div>")) + 2));
    }
    std::vector<double> Far[2][3];
    for (int Side = 0; Side < 2; ++Side) {
        TRichEdit& Edit = Side == 0 ? On : Off;
        for (int Round = 0; Round < 5; ++Round) {
            MoveMs(Edit, static_cast<int>(Text.size()) / 2);
            Far[Side][0].push_back(MoveMs(Edit, 2));
            Far[Side][1].push_back(MoveMs(Edit, static_cast<int>(Text.lastIndexOf("</div>")) + 2));
            Far[Side][2].push_back(CloseMs(Edit, static_cast<int>(Text.lastIndexOf("</div>"))));
        }
    }

    std::printf("Page: %zu bytes, %d lines; the partner is looked for %zu lines away at most as the caret moves\n",
                Page.size(), On.document()->blockCount(), TPageTagHelp::MarkReach);
    std::printf("Milliseconds per %-17s %26s   | %26s\n", "action", "help with tags, completion", "neither");
    std::printf("%-34s %8s %8s %8s   | %8s %8s %8s\n", "", "median", "99%", "slowest", "median", "99%", "slowest");
    Report("caret moved into a tag", SpreadOf(Times[0][0]), SpreadOf(Times[1][0]));
    Report("caret moved into text", SpreadOf(Times[0][1]), SpreadOf(Times[1][1]));
    Report("\"</\" typed at a paragraph's end", SpreadOf(Times[0][2]), SpreadOf(Times[1][2]));
    Report("\" w\" typed at a paragraph's end", SpreadOf(Times[0][3]), SpreadOf(Times[1][3]));
    Report("\"<\" typed: 149 elements listed", SpreadOf(Times[0][4]), SpreadOf(Times[1][4]));
    Report("\"&\" typed: 2125 references listed", SpreadOf(Times[0][5]), SpreadOf(Times[1][5]));
    if (ListsShown[0] != static_cast<int>(Ends.size()))
        std::printf("(the list of elements showed %d times of %zu)\n", ListsShown[0], Ends.size());
    Report("caret into the page's first tag", SpreadOf(Far[0][0]), SpreadOf(Far[1][0]));
    Report("caret into the page's last tag", SpreadOf(Far[0][1]), SpreadOf(Far[1][1]));
    Report("\"</\" closing the page's <div>", SpreadOf(Far[0][2]), SpreadOf(Far[1][2]));
    std::printf("The marks alone, the help's own share of a move:\n");
    const TSpread Near = SpreadOf(Marks[0]), Farthest = SpreadOf(Marks[1]);
    std::printf("%-34s %8.3f %8.3f %8.3f\n", "  caret in a tag", Near.Median, Near.Percentile99, Near.Slowest);
    std::printf("%-34s %8.3f %8.3f %8.3f\n", "  caret in the page's first or last", Farthest.Median, Farthest.Percentile99,
                Farthest.Slowest);

    // A page written as one line: the caret's line is too long to be read at
    // every move, and gets no marks.
    std::string OneLine = MakeHtmlCorpus(2 << 20, TLineBreak::Lf);
    std::replace(OneLine.begin(), OneLine.end(), '\n', ' ');
    const QString OneLineName = Dir.filePath("one-line.htm");
    WriteFile(OneLineName, OneLine);
    LoadWhole(On, OneLineName);
    On.findChild<TPageColouring*>()->Finish();
    Settle();
    std::vector<double> LongLine;
    for (int I = 1; I < 20; ++I)
        LongLine.push_back(MarkMs(*Help, On, static_cast<int>(OneLine.find('<', OneLine.size() * I / 20)) + 2));
    const TSpread Long = SpreadOf(LongLine);
    std::printf("%-34s %8.3f %8.3f %8.3f\n", "  caret in a 2 MB line", Long.Median, Long.Percentile99, Long.Slowest);
    std::printf("(target: a caret move under 5 ms)\n");
    return 0;
}
