// markwright-rtf: writes the coloured RTF document that the editor shows for
// a file, so that its colours can be pasted into a word processor.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "colour/RtfConv.h"
#include "base/Classes.h"

namespace {

const char* const Usage =
    "Usage: markwright-rtf [--as html|css|ff1] FILE\n"
    "\n"
    "Writes to standard output the coloured RTF document that Markwright shows\n"
    "for FILE, ready to be opened or pasted in a word processor.\n"
    "\n"
    "The colouring is chosen by the file's extension, in any case: .htm, .html\n"
    "and .tpl as HTML, .css as CSS, .ff1 as a formula file. --as chooses it\n"
    "instead. FILE \"-\" reads standard input and needs --as.\n"
    "\n"
    "Exit status 0 on success; 1 with a one-line message on standard error when\n"
    "the file cannot be read, its extension has no colouring, or its source\n"
    "cannot be tokenized (for example \"Line too long on line 7\"); 2 for a\n"
    "wrong command line.\n"
    "\n"
    "Options:\n"
    "  --as FORMAT   colour as html, css or ff1 whatever the extension\n"
    "  --help        show this help\n";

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

void WriteAll(const char* Data, size_t Count)
{
    if (std::fwrite(Data, 1, Count, stdout) != Count)
        throw Exception(std::string("Cannot write standard output: ") + std::strerror(errno));
}

// The bytes of the input: a regular file mapped into memory, so that a large
// one is neither copied nor held twice (mapped pages come from the page cache
// and cost next to nothing); anything else (standard input, a pipe, a device)
// read whole.
class TSourceBytes {
public:
    explicit TSourceBytes(const std::string& FileName)
    {
        if (FileName == "-") {
            ReadAll(stdin, "standard input");
            return;
        }
        const int Fd = open(FileName.c_str(), O_RDONLY | O_CLOEXEC);
        if (Fd < 0)
            throw EFOpenError("Cannot open file " + FileName);
        struct stat Status;
        if (fstat(Fd, &Status) == 0 && S_ISREG(Status.st_mode) && Status.st_size > 0) {
            void* Map = mmap(nullptr, static_cast<size_t>(Status.st_size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, Fd, 0);
            if (Map != MAP_FAILED) {
                FMap = Map;
                FSize = static_cast<size_t>(Status.st_size);
                close(Fd);
                return;
            }
        }
        std::FILE* File = fdopen(Fd, "rb");
        if (!File) {
            close(Fd);
            throw EFOpenError("Cannot open file " + FileName);
        }
        try {
            ReadAll(File, "file " + FileName);
        } catch (...) {
            std::fclose(File);
            throw;
        }
        std::fclose(File);
    }
    ~TSourceBytes()
    {
        if (FMap)
            munmap(FMap, FSize);
    }
    TSourceBytes(const TSourceBytes&) = delete;
    TSourceBytes& operator=(const TSourceBytes&) = delete;

    std::string_view View() const { return FMap ? std::string_view(static_cast<const char*>(FMap), FSize) : FRead; }

private:
    void ReadAll(std::FILE* File, const std::string& What)
    {
        char Chunk[1 << 16];
        for (size_t Got; (Got = std::fread(Chunk, 1, sizeof Chunk, File)) > 0;)
            FRead.append(Chunk, Got);
        if (std::ferror(File))
            throw EReadError("Cannot read " + What + ": " + std::strerror(errno));
    }

    void* FMap = nullptr;
    size_t FSize = 0;
    std::string FRead;
};

int Convert(const TOptions& Options)
{
    const std::string Extension = Options.Format.empty() ? ConversionExtension(Options.FileName) : Options.Format;
    const TConversionClass Class = FindConversionFormat(Extension);
    if (!Class)
        return Fail(Options.FileName, "no colouring for the extension \"" + Extension + "\" (use --as)");
    try {
        const TSourceBytes Source(Options.FileName);
        const std::unique_ptr<TConversion> Conversion = Class();
        const TRtfSink Write = [](std::string_view Piece) { WriteAll(Piece.data(), Piece.size()); };
        if (const auto* Syntax = dynamic_cast<const TSyntaxConversion*>(Conversion.get())) {
            Syntax->WriteDocument(Source.View(), Write);
        } else {
            TMemoryView Stream(Source.View().data(), static_cast<int64_t>(Source.View().size()));
            std::vector<char> Buffer(1 << 16);
            for (int N; (N = Conversion->ConvertReadStream(Stream, Buffer.data(), static_cast<int>(Buffer.size()))) > 0;)
                WriteAll(Buffer.data(), static_cast<size_t>(N));
        }
        if (std::fflush(stdout) != 0)
            throw Exception(std::string("Cannot write standard output: ") + std::strerror(errno));
    } catch (const Exception& E) {
        return Fail(Options.FileName, E.Message());
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    TOptions Options;
    for (int I = 1; I < argc; ++I) {
        const std::string Arg = argv[I];
        if (Arg == "--help" || Arg == "-h") {
            std::cout << Usage;
            return 0;
        }
        if (Arg == "--as") {
            if (++I == argc)
                return UsageError("--as needs a format: html, css or ff1");
            Options.Format = argv[I];
            if (!KnownFormat(Options.Format))
                return UsageError("unknown format \"" + Options.Format + "\": use html, css or ff1");
        } else if (Arg.size() > 1 && Arg[0] == '-') {
            return UsageError("unknown option " + Arg);
        } else if (!Options.FileName.empty()) {
            return UsageError("one FILE at a time");
        } else {
            Options.FileName = Arg;
        }
    }
    if (Options.FileName.empty())
        return UsageError("no FILE given");
    if (Options.FileName == "-" && Options.Format.empty())
        return UsageError("reading standard input needs --as html, css or ff1");
    RegisterConversionFormats();
    return Convert(Options);
}
