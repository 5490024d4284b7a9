// markwright-corpus: writes one of the deterministic benchmark sources to
// standard output, for timing the command-line tools on the same bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/Corpus.h"

namespace {

int Usage()
{
    std::fputs("Usage: markwright-corpus html|css|ff1 BYTES [lf|crlf [SEED]]\n"
               "Writes at least BYTES bytes of generated source, the same on every run for one SEED.\n",
               stderr);
    // Exit status 2 means a wrong command line; a failed write returns 1 instead.
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || argc > 5)
        return Usage();
    const std::string Kind = argv[1];
    char* End = nullptr;
    const unsigned long long Size = std::strtoull(argv[2], &End, 10);
    // End must reach the argument's terminating zero, so "12k" stops on "k" and is refused; an
    // empty argument parses as 0 and is refused by the Size test.
    if (*End != 0 || Size == 0)
        return Usage();
    TLineBreak Break = TLineBreak::Lf;
    if (argc >= 4) {
        if (std::strcmp(argv[3], "crlf") == 0)
            Break = TLineBreak::CrLf;
        else if (std::strcmp(argv[3], "lf") != 0)
            return Usage();
    }
    // Without a SEED every run uses seed 1, so two runs with the same kind, size and break write
    // the same bytes.
    uint64_t Seed = 1;
    if (argc == 5) {
        // Unlike the size, a seed of 0 is accepted.
        Seed = std::strtoull(argv[4], &End, 10);
        if (*End != 0)
            return Usage();
    }
    std::string Text;
    if (Kind == "html")
        Text = MakeHtmlCorpus(Size, Break, Seed);
    else if (Kind == "css")
        Text = MakeCssCorpus(Size, Break, Seed);
    else if (Kind == "ff1")
        Text = MakeFormulaCorpus(Size, Break, Seed);
    else
        return Usage();
    // A short write or a failed flush of standard output gives exit status 1, with perror's
    // message for errno.
    if (std::fwrite(Text.data(), 1, Text.size(), stdout) != Text.size() || std::fflush(stdout) != 0) {
        std::perror("markwright-corpus");
        return 1;
    }
    return 0;
}
