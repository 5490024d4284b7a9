// Find Next through a whole page of ordinary lines, for a text and a pattern
// the page does not hold, forward and backwards: FindMatch, which reads a
// long line's pieces as one line, against QTextDocument::find, which goes
// block by block. On a page without long lines both find the same, and the
// line by line search must cost no more.
//
//   FindBench [MEGABYTES]   (default 10; runs on Qt's offscreen platform
//                            unless QT_QPA_PLATFORM names another)
#include <QApplication>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <cstdio>

#include "bench/Corpus.h"
#include "bench/QtBench.h"
#include "colour/RtfConv.h"
#include "editor/TextSearch.h"
#include "platform/RichEdit.h"

namespace {

constexpr int Rounds = 5;

// The search as the editor made it before: QTextDocument::find, block by
// block.
bool FoundByQt(const QTextDocument& Document, const TSearchRequest& Request, int From)
{
    const QTextDocument::FindFlags Flags = FindFlagsOf(Request.Options);
    if (Request.Options.testFlag(frRegularExpression))
        return !Document.find(PatternOf(Request), From, Flags).isNull();
    return !Document.find(Request.Text, From, Flags).isNull();
}

} // namespace

int main(int argc, char** argv)
{
    UseOffscreenPlatform();
    RegisterConversionFormats();
    QApplication Application(argc, argv);
    const double Megabytes = SizeArgument(argc, argv, 1, 10, "FindBench [MEGABYTES]");

    QTemporaryDir Dir;
    const QString Page = Dir.filePath("page.htm");
    WriteFile(Page, MakeHtmlCorpus(static_cast<size_t>(Megabytes * (1 << 20)), TLineBreak::CrLf));
    TRichEdit Edit;
    LoadWhole(Edit, Page);
    const QTextDocument& Document = *Edit.document();
    const int End = Document.characterCount() - 1;

    struct TCase {
        const char* Name;
        TSearchRequest Request;
        int From;
    } const Cases[] = {
        {"text, forward", {"zqxj", {}}, 0},
        {"text, backwards", {"zqxj", frBackwards}, End},
        {"whole word, match case", {"zqxj", frWholeWord | frMatchCase}, 0},
        {"pattern, forward", {"zq+xj", frRegularExpression}, 0},
        {"pattern, backwards", {"zq+xj", frRegularExpression | frBackwards}, End},
    };
    std::printf("Find Next of what a page of %.1f MB in %d blocks does not hold (processor time, best of %d)\n",
                Megabytes, Document.blockCount(), Rounds);
    std::printf("%-24s %14s %20s %8s\n", "search", "FindMatch", "QTextDocument::find", "ratio");
    for (const TCase& Case : Cases) {
        bool Found = false, FoundQt = false;
        // The two in turn, so that what else the machine does weighs on both.
        TTime Ours, Qt;
        for (int Round = 0; Round < Rounds; ++Round) {
            Qt.KeepFaster(Timed([&] { FoundQt = FoundByQt(Document, Case.Request, Case.From); }));
            Ours.KeepFaster(Timed([&] { Found = FindMatch(Document, Case.Request, Case.From).Found(); }));
        }
        std::printf("%-24s %11.1f ms %17.1f ms %8.2f%s\n", Case.Name, Ours.Cpu, Qt.Cpu, Ours.Cpu / Qt.Cpu,
                    Found || FoundQt ? "  FOUND: the page holds it" : "");
    }
    return 0;
}
