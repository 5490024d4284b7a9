// The cost of one typed character in the main window, live colouring
// included, in the middle of a large page against a 1 KB page, in one run;
// beside it the same keys in a bare edit control, which no colouring
// answers: Qt's own share.
//
//   TypingBench [MEGABYTES]   (default 10; runs on Qt's offscreen platform
//                              unless QT_QPA_PLATFORM names another)
//
// A line of tags, words, an entity and a special tag is typed, key by key,
// behind a ">" in the middle of the page, the screen brought up to date after
// every key. The pages take turns; each reports its best round.
#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <cstdio>
#include <string>

#include "bench/Corpus.h"
#include "bench/QtBench.h"
#include "colour/RtfConv.h"
#include "editor/Markwright.h"

namespace {

constexpr int Rounds = 5;
constexpr int Lines = 20;
const QString Typed = "<b>word</b> &amp; more <#tag>\n";

// Loads Page and puts the caret behind the first ">" from its middle on.
void Open(TRichEdit& Edit, const QString& Page)
{
    LoadWhole(Edit, Page);
    const QTextCursor Close = Edit.document()->find(">", Edit.TextLength() / 2);
    Edit.SetSelStart(Close.isNull() ? Edit.TextLength() : Close.selectionEnd());
    Settle();
}

void Press(TRichEdit& Edit, QChar C)
{
    if (C == u'\n')
        QTest::keyClick(&Edit, Qt::Key_Return);
    else
        QTest::keyClicks(&Edit, QString(C));
}

// One round: Typed, Lines times, at the caret.
TTime TypeRound(TRichEdit& Edit)
{
    return Timed([&] {
        for (int Line = 0; Line < Lines; ++Line) {
            for (const QChar C : Typed) {
                Press(Edit, C);
                Settle();
            }
        }
    });
}

// Microseconds on the clock per key of a round.
double KeyMicroseconds(const TTime& Round)
{
    return Round.Wall * 1e3 / (Lines * static_cast<double>(Typed.size()));
}

} // namespace

int main(int argc, char** argv)
{
    PrepareWindowBenchmark();
    RegisterConversionFormats();
    QApplication Application(argc, argv);
    const double Megabytes = SizeArgument(argc, argv, 1, 10.0, "TypingBench [MEGABYTES]");

    QTemporaryDir Dir;
    const QString Large = Dir.filePath("large.htm"), Small = Dir.filePath("small.htm");
    const std::string LargePage = MakeHtmlCorpus(static_cast<size_t>(Megabytes * (1 << 20)), TLineBreak::CrLf);
    WriteFile(Large, LargePage);
    // The first whole lines of a page, up to 1 KB.
    std::string SmallPage = MakeHtmlCorpus(1 << 10, TLineBreak::CrLf);
    SmallPage.resize(SmallPage.rfind("\r\n", 1 << 10) + 2);
    WriteFile(Small, SmallPage);

    // The windows as the program makes them, one main window per page, and
    // a bare edit control per page.
    THtmlForm LargeForm({}), SmallForm({});
    TRichEdit LargeBare, SmallBare;
    for (QWidget* Window : std::initializer_list<QWidget*>{&LargeForm, &SmallForm, &LargeBare, &SmallBare}) {
        Window->resize(1000, 700);
        Window->show();
    }
    Settle();
    TRichEdit* const Edits[] = {&LargeForm.Editor(), &SmallForm.Editor(), &LargeBare, &SmallBare};
    const QString Pages[] = {Large, Small, Large, Small};
    for (int I = 0; I < 4; ++I)
        Open(*Edits[I], Pages[I]);
    TTime Best[4];
    for (int Round = 0; Round < Rounds; ++Round)
        for (int I = 0; I < 4; ++I)
            Best[I].KeepFaster(TypeRound(*Edits[I]));
    double Costs[4];
    for (int I = 0; I < 4; ++I)
        Costs[I] = KeyMicroseconds(Best[I]);

    std::printf("Large page: %zu bytes, small page: %zu bytes, before the typing\n", LargePage.size(),
                SmallPage.size());
    std::printf("%-28s %12s %12s %8s\n", "One typed key", "large page", "small page", "ratio");
    std::printf("%-28s %9.1f us %9.1f us %8.2f   (target <= 2)\n", "  main window, live colouring", Costs[0],
                Costs[1], Costs[0] / Costs[1]);
    std::printf("%-28s %9.1f us %9.1f us %8.2f\n", "  bare edit control", Costs[2], Costs[3], Costs[2] / Costs[3]);
    return 0;
}
