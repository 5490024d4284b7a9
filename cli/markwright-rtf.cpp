// markwright-rtf: writes the coloured RTF document that the editor shows for
// a file, so that its colours can be pasted into a word processor.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "colour/RtfConv.h"
#include "base/Classes.h"

namespace {

const char* const Usage =
    "Usage: markwright-rtf [--as html|css|ff1] [--] FILE\n"
    "\n"
    "Writes to standard output the coloured RTF document that Markwright shows\n"
    "for FILE, ready to be opened or pasted in a word processor.\n"
    "\n"
    "The colouring is chosen by the file's extension, in any case: .htm, .html\n"
    "and .tpl as HTML, .css as CSS, .ff1 as a formula file. --as chooses it\n"
    "instead. FILE \"-\" reads standard input and needs --as. The source ends\n"
    "at its first zero byte, and must end before 2 GiB.\n"
    "\n"
    "Exit status 0 on success; 1 with a one-line message on standard error when\n"
    "the file cannot be read, its extension has no colouring, or its source\n"
    "cannot be tokenized (for example \"Line too long on line 7\"); 2 for a\n"
    "wrong command line.\n"
    "\n"
    "Options:\n"
    "  --as FORMAT   colour as html, css or ff1 whatever the extension\n"
    "  --help        show this help\n"
    "  --            ends the options: a FILE after it may start with \"-\"\n";

struct TOptions {
    std::string Format;
    std::string FileName;
};

int UsageError(const std::string& Message)
{
    std::cerr << "markwright-rtf: " << Message << "\nTry 'markwright-rtf --help'.\n";
    return 2;
}

int Fail(const std::string& FileName, const std::string& Message)
{
    std::cerr << "markwright-rtf: " << FileName << ": " << Message << '\n';
    return 1;
}

bool KnownFormat(const std::string& Format)
{
    return Format == "html" || Format == "css" || Format == "ff1";
}

[[noreturn]] void CannotWrite()
{
    throw Exception(std::string("Cannot write standard output: ") + std::strerror(errno));
}

void WriteAll(const char* Data, size_t Count)
{
    if (std::fwrite(Data, 1, Count, stdout) != Count)
        CannotWrite();
}

void FlushOutput()
{
    if (std::fflush(stdout) != 0)
        CannotWrite();
}

// The source's bytes: the file, or standard input read up to where the
// tokenizers stop taking text.
std::unique_ptr<TMappedFile> OpenSource(const std::string& FileName)
{
    constexpr size_t ReadLimit = TSyntaxConversion::MaxTextSize + 1;
    if (FileName == "-")
        return std::make_unique<TMappedFile>(STDIN_FILENO, "standard input", ReadLimit);
    return std::make_unique<TMappedFile>(FileName, ReadLimit);
}

void WriteDocument(TConversion& Conversion, std::string_view Source)
{
    const TRtfSink Write = [](std::string_view Piece) { WriteAll(Piece.data(), Piece.size()); };
    if (const auto* Syntax = dynamic_cast<const TSyntaxConversion*>(&Conversion)) {
        Syntax->WriteDocument(Source, Write);
        return;
    }
    TMemoryView Stream(Source.data(), static_cast<int64_t>(Source.size()));
    std::vector<char> Buffer(1 << 16);
    for (int N; (N = Conversion.ConvertReadStream(Stream, Buffer.data(), static_cast<int>(Buffer.size()))) > 0;)
        WriteAll(Buffer.data(), static_cast<size_t>(N));
}

int Convert(const TOptions& Options)
{
    const std::string Extension = Options.Format.empty() ? ConversionExtension(Options.FileName) : Options.Format;
    const TConversionClass Class = FindConversionFormat(Extension);
    if (!Class)
        return Fail(Options.FileName, "no colouring for the extension \"" + Extension + "\" (use --as)");
    try {
        const std::unique_ptr<TMappedFile> Source = OpenSource(Options.FileName);
        try {
            WriteDocument(*Class(), Source->View());
        } catch (...) {
            // A file cut short while it was read fails for that reason,
            // whatever its missing bytes made the conversion say.
            Source->CheckUncut();
            throw;
        }
        Source->CheckUncut();
        FlushOutput();
    } catch (const Exception& E) {
        return Fail(Options.FileName, E.Message());
    } catch (const std::bad_alloc&) {
        return Fail(Options.FileName, "Out of memory");
    }
    return 0;
}

int Help()
{
    try {
        WriteAll(Usage, std::strlen(Usage));
        FlushOutput();
    } catch (const Exception& E) {
        std::cerr << "markwright-rtf: " << E.Message() << '\n';
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    TOptions Options;
    bool OptionsEnded = false;
    for (int I = 1; I < argc; ++I) {
        const std::string Arg = argv[I];
        const bool IsOption = !OptionsEnded && Arg.size() > 1 && Arg[0] == '-';
        if (!IsOption) {
            if (!Options.FileName.empty())
                return UsageError("one FILE at a time");
            Options.FileName = Arg;
        } else if (Arg == "--") {
            OptionsEnded = true;
        } else if (Arg == "--help" || Arg == "-h") {
            return Help();
        } else if (Arg == "--as") {
            if (++I == argc)
                return UsageError("--as needs a format: html, css or ff1");
            Options.Format = argv[I];
            if (!KnownFormat(Options.Format))
                return UsageError("unknown format \"" + Options.Format + "\": use html, css or ff1");
        } else {
            return UsageError("unknown option " + Arg);
        }
    }
    if (Options.FileName.empty())
        return UsageError("no FILE given");
    if (Options.FileName == "-" && Options.Format.empty())
        return UsageError("reading standard input needs --as html, css or ff1");
    RegisterConversionFormats();
    return Convert(Options);
}
