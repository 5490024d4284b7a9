// Find Next and Replace All where lines are long. Two tables:
//
// - A page of ordinary lines, searched whole for a text and a pattern it does
//   not hold, forward and backwards: FindMatch, which reads a long line's
//   pieces as one line, against QTextDocument::find, which goes block by
//   block. Both find the same there, and the line by line search must cost
//   no more.
// - A page that is one long line, held in pieces, against the same page with
//   ordinary lines (every line break a space, as LongLineBench makes it):
//   the same searches, and Replace All with the live colouring, which joins
//   the pieces, replaces and cuts them again.
//
//   FindBench [MEGABYTES LONG_MEGABYTES]   (default 10 and 2; runs on Qt's
//       offscreen platform unless QT_QPA_PLATFORM names another)
#include <QApplication>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cstdio>

#include "bench/Corpus.h"
#include "bench/QtBench.h"
#include "colour/RtfConv.h"
#include "editor/LiveColouring.h"
#include "editor/ReplaceAll.h"
#include "editor/TextSearch.h"
#include "platform/LongLines.h"
#include "platform/RichEdit.h"

namespace {

constexpr int Rounds = 5;

enum TFrom { fromStart, fromMiddle, fromEnd };

struct TCase {
    const char* Name;
    TSearchRequest Request;
    TFrom From;
};

const TCase Cases[] = {
    {"text, forward", {"zqxj", {}}, fromStart},
    {"text, backwards", {"zqxj", frBackwards}, fromEnd},
    {"whole word, match case", {"zqxj", frWholeWord | frMatchCase}, fromStart},
    {"pattern, forward", {"zq+xj", frRegularExpression}, fromStart},
    {"pattern, backwards", {"zq+xj", frRegularExpression | frBackwards}, fromEnd},
};

// Find Next in the middle of the page, the next match close by: one F3.
const TCase Near{"the next \"td\" (one F3)", {"td", {}}, fromMiddle};

int FromOf(const QTextDocument& Document, const TCase& Case)
{
    const int End = Document.characterCount() - 1;
    return Case.From == fromStart ? 0 : Case.From == fromEnd ? End : End / 2;
}

// The search as the editor made it before: QTextDocument::find, block by
// block.
bool FoundByQt(const QTextDocument& Document, const TSearchRequest& Request, int From)
{
    const QTextDocument::FindFlags Flags = FindFlagsOf(Request.Options);
    if (Request.Options.testFlag(frRegularExpression))
        return !Document.find(PatternOf(Request), From, Flags).isNull();
    return !Document.find(Request.Text, From, Flags).isNull();
}

// Two searches in turn, so that what else the machine does weighs on both;
// the faster of Rounds runs of each.
std::pair<TTime, TTime> InTurn(const std::function<void()>& First, const std::function<void()>& Second)
{
    TTime A, B;
    for (int Round = 0; Round < Rounds; ++Round) {
        A.KeepFaster(Timed(First));
        B.KeepFaster(Timed(Second));
    }
    return {A, B};
}

void SearchOrdinaryPage(TRichEdit& Edit, double Megabytes, const QString& Page)
{
    LoadWhole(Edit, Page);
    const QTextDocument& Document = *Edit.document();
    std::printf("Find Next of what a page of %.1f MB in %d blocks does not hold (processor time, best of %d)\n",
                Megabytes, Document.blockCount(), Rounds);
    std::printf("%-24s %14s %20s %8s\n", "search", "FindMatch", "QTextDocument::find", "ratio");
    for (const TCase& Case : Cases) {
        bool Found = false;
        const int From = FromOf(Document, Case);
        const auto [Ours, Qt] =
            InTurn([&] { Found |= FindMatch(Document, Case.Request, From).Found(); },
                   [&] { Found |= FoundByQt(Document, Case.Request, From); });
        std::printf("%-24s %11.1f ms %17.1f ms %8.2f%s\n", Case.Name, Ours.Cpu, Qt.Cpu, Ours.Cpu / Qt.Cpu,
                    Found ? "  FOUND: the page holds it" : "");
    }
}

// Replace All of "td" by "TD" in the page, coloured, as one undo step; taken
// back after.
TTime ReplaceAllOnce(TRichEdit& Edit, TLiveColouring& Colouring)
{
    const TTime Time = Timed([&] {
        QTextCursor Step = Edit.textCursor();
        Step.beginEditBlock();
        ReplaceAllIn(*Edit.document(), {0, "td", "TD", QTextDocument::FindCaseSensitively, {}, {}},
                     [&](const TTagEnds& Ends) { return Colouring.LookOf(Ends); });
        Step.endEditBlock();
    });
    Edit.document()->undo();
    Settle();
    return Time;
}

void SearchLongLine(TRichEdit& Lines, TRichEdit& OneLine, TLiveColouring& LinesColouring,
                    TLiveColouring& OneLineColouring, size_t Bytes)
{
    std::printf("\nA page of %zu bytes as ordinary lines (%d blocks) and as one line in %d pieces\n", Bytes,
                Lines.document()->blockCount(), OneLine.document()->blockCount());
    std::printf("%-24s %14s %14s %8s\n", "", "ordinary lines", "one line", "ratio");
    const auto Row = [](const char* Name, const TTime& Ordinary, const TTime& Long) {
        std::printf("%-24s %11.1f ms %11.1f ms %8.2f\n", Name, Ordinary.Cpu, Long.Cpu, Long.Cpu / Ordinary.Cpu);
    };
    const auto Search = [&](const TCase& Case) {
        const auto [Ordinary, Long] = InTurn(
            [&] { FindMatch(*Lines.document(), Case.Request, FromOf(*Lines.document(), Case)); },
            [&] { FindMatch(*OneLine.document(), Case.Request, FromOf(*OneLine.document(), Case)); });
        Row(Case.Name, Ordinary, Long);
    };
    for (const TCase& Case : Cases)
        Search(Case);
    Search(Near);
    TTime Ordinary, Long;
    for (int Round = 0; Round < Rounds; ++Round) {
        Ordinary.KeepFaster(ReplaceAllOnce(Lines, LinesColouring));
        Long.KeepFaster(ReplaceAllOnce(OneLine, OneLineColouring));
    }
    Row("Replace All td by TD", Ordinary, Long);
}

} // namespace

int main(int argc, char** argv)
{
    UseOffscreenPlatform();
    RegisterConversionFormats();
    QApplication Application(argc, argv);
    const char* const Usage = "FindBench [MEGABYTES LONG_MEGABYTES]";
    const double Megabytes = SizeArgument(argc, argv, 1, 10, Usage);
    const double LongMegabytes = SizeArgument(argc, argv, 2, 2, Usage);

    QTemporaryDir Dir;
    const QString Page = Dir.filePath("page.htm");
    WriteFile(Page, MakeHtmlCorpus(static_cast<size_t>(Megabytes * (1 << 20)), TLineBreak::CrLf));
    {
        TRichEdit Edit;
        SearchOrdinaryPage(Edit, Megabytes, Page);
    }

    const std::string Lines = MakeHtmlCorpus(static_cast<size_t>(LongMegabytes * (1 << 20)), TLineBreak::Lf);
    std::string OneLine = Lines;
    std::replace(OneLine.begin(), OneLine.end(), '\n', ' ');
    const QString LinesPage = Dir.filePath("lines.htm"), OneLinePage = Dir.filePath("one-line.htm");
    WriteFile(LinesPage, Lines);
    WriteFile(OneLinePage, OneLine);
    TRichEdit LinesEdit, OneLineEdit;
    auto* LinesColouring = new TLiveColouring(LinesEdit);
    auto* OneLineColouring = new TLiveColouring(OneLineEdit);
    // Shown, so that the times take in what the editor lays out again.
    for (TRichEdit* Edit : {&LinesEdit, &OneLineEdit}) {
        Edit->resize(1000, 700);
        Edit->show();
    }
    LoadWhole(LinesEdit, LinesPage);
    LoadWhole(OneLineEdit, OneLinePage);
    SearchLongLine(LinesEdit, OneLineEdit, *LinesColouring, *OneLineColouring, Lines.size());
    return 0;
}
