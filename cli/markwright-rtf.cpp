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

#include "colour/ColouredLoad.h"
#include "colour/RtfConv.h"
#include "base/Classes.h"
#include "base/Encoding.h"

namespace {

const char* const Usage =
    "Usage: markwright-rtf [--as html|page|css|ff1] [--encoding ENCODING] [--no-line-limit]\n"
    "                      [--] FILE\n"
    "\n"
    "Writes to standard output the coloured RTF document that Markwright shows\n"
    "for FILE, ready to be opened or pasted in a word processor.\n"
    "\n"
    "The colouring is chosen by the file's extension, in any case: .htm, .html\n"
    "and .tpl as HTML, .css as CSS, .ff1 as a formula file. --as chooses it\n"
    "instead; --as page colours a page as browsers read it, the style sheets\n"
    "and scripts in it too. FILE \"-\" reads standard input and needs --as.\n"
    "The source ends at its first zero byte, and must end before 2 GiB.\n"
    "\n"
    "The source's encoding is found as a browser finds it: a byte order mark,\n"
    "a charset declared near the top, bytes that are valid UTF-8, otherwise\n"
    "code page 1252. In the RTF a code page 1252 source keeps its bytes; every\n"
    "other source has each character beyond ASCII written as \\uN?.\n"
    "\n"
    "Exit status 0 on success; 1 with a one-line message on standard error when\n"
    "the file cannot be read, its extension has no colouring, or its source\n"
    "cannot be tokenized (for example \"Line too long on line 7\": a line of\n"
    "4096 bytes or more); 2 for a wrong command line.\n"
    "\n"
    "Options:\n"
    "  --as FORMAT        colour as html, page, css or ff1 whatever the extension\n"
    "  --encoding ENCODING\n"
    "                     auto (the default), utf-8, utf-16 (little-endian\n"
    "                     unless the file starts with a big-endian byte order\n"
    "                     mark) or cp1252\n"
    "  --no-line-limit    take lines of any length, as the editor does\n"
    "  --help             show this help\n"
    "  --                 end the options: a FILE after it may start with \"-\"\n";

// An empty Format means the colouring is chosen by the file's extension; LineLimit stays llBuffer
// unless --no-line-limit sets llNone.
struct TOptions {
    std::string Format;
    std::string Encoding = "auto";
    std::string FileName;
    TLineLimit LineLimit = TLineLimit::llBuffer;
};

// Returns 2, the exit status for a wrong command line, while Fail returns 1 for a file that cannot
// be converted.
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
    return Format == "html" || Format == "page" || Format == "css" || Format == "ff1";
}

bool KnownEncoding(const std::string& Encoding)
{
    return Encoding == "auto" || Encoding == "utf-8" || Encoding == "utf-16" || Encoding == "cp1252";
}

// The encoding the source is read in: the one named, or the one detected,
// with the detection's note (if any) on standard error. Checked when the
// detection found that the bytes read in it.
TDetectedEncoding SourceEncoding(std::string_view Bytes, const TOptions& Options)
{
    // A named encoding skips detection; for utf-8 the only look at the bytes is whether they start
    // with a UTF-8 byte order mark.
    if (Options.Encoding == "utf-8")
        return {Utf8Encoding(Bytes.starts_with("\xEF\xBB\xBF")), {}};
    if (Options.Encoding == "utf-16")
        return {{Bytes.starts_with("\xFE\xFF") ? TEncodingKind::Utf16BE : TEncodingKind::Utf16LE, true, {}}, {}};
    if (Options.Encoding == "cp1252")
        return {Cp1252Encoding(), {}};
    TDetectedEncoding Detected = DetectEncoding(Bytes);
    // The detection's note is not an error: it is printed with the file name and the conversion
    // goes on.
    if (!Detected.Note.empty())
        std::cerr << "markwright-rtf: " << Options.FileName << ": " << Detected.Note << '\n';
    return Detected;
}

[[noreturn]] void CannotWrite()
{
    // errno is read right after the failing fwrite or fflush; the Exception is turned into a
    // one-line message by the catch in Convert or Help.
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
    // One byte past what the tokenizers take, so that a source longer than they accept is not cut
    // to a length they would take.
    constexpr size_t ReadLimit = TSyntaxConversion::MaxTextSize + 1;
    // Only "-" names standard input; main has already refused it without --as, since standard
    // input has no extension to choose a colouring.
    if (FileName == "-")
        return std::make_unique<TMappedFile>(STDIN_FILENO, "standard input", ReadLimit);
    return std::make_unique<TMappedFile>(FileName, ReadLimit);
}

// A source read into memory of the program's own is coloured in place.
void WriteDocument(const TSyntaxConversion& Colouring, TMappedFile& File, const TDetectedEncoding& Read)
{
    TColourSource Source{File.View(), Read.Encoding, Read.Checked};
    // For an encoding IsUnicode accepts, the loader gets the writable copy and colours it in
    // place. Bytes is pointed at that copy too, because WritableText in the loader takes the byte
    // order mark's length from Bytes and applies it to Writable.
    if (Read.Encoding.IsUnicode()) {
        Source.Writable = File.Writable();
        Source.Bytes = {Source.Writable.data(), Source.Writable.size()};
    }
    // Each RTF piece goes straight to standard output; a failed write throws out of the colouring
    // and ends in Convert's catch.
    WriteColouredDocument(Colouring, Source, [](std::string_view Piece) { WriteAll(Piece.data(), Piece.size()); });
}

int Convert(const TOptions& Options)
{
    // --as takes precedence over the extension, so "--as page" looks up "page", which no extension
    // selects.
    const std::string Extension = Options.Format.empty() ? ConversionExtension(Options.FileName) : Options.Format;
    const TColouringClass Class = FindColouringFormat(Extension);
    // Checked before the file is opened, so an unknown extension fails without reading anything.
    if (!Class)
        return Fail(Options.FileName, "no colouring for the extension \"" + Extension + "\" (use --as)");
    try {
        const std::unique_ptr<TMappedFile> Source = OpenSource(Options.FileName);
        // The inner try lets CheckUncut run on the failure path as well before the error is passed
        // on.
        try {
            const std::unique_ptr<TSyntaxConversion> Colouring = Class();
            Colouring->SetLineLimit(Options.LineLimit);
            WriteDocument(*Colouring, *Source, SourceEncoding(Source->View(), Options));
        } catch (...) {
            // A file cut short while it was read fails for that reason,
            // whatever its missing bytes made the conversion say.
            Source->CheckUncut();
            throw;
        }
        // On success the source is checked for having been cut short before the output is flushed,
        // so a source that shrank while it was read still ends with status 1.
        Source->CheckUncut();
        FlushOutput();
    } catch (const Exception& E) {
        return Fail(Options.FileName, E.Message());
    } catch (const std::bad_alloc&) {
        return Fail(Options.FileName, "Out of memory");
    }
    return 0;
}

// Help goes to standard output with status 0; only a failed write turns it into status 1.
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
        // A lone "-" is one byte long and so is a FILE, not an option; after "--" every argument
        // is a FILE.
        const bool IsOption = !OptionsEnded && Arg.size() > 1 && Arg[0] == '-';
        if (!IsOption) {
            // A second FILE is refused instead of replacing the first.
            if (!Options.FileName.empty())
                return UsageError("one FILE at a time");
            Options.FileName = Arg;
        } else if (Arg == "--") {
            OptionsEnded = true;
        } else if (Arg == "--help" || Arg == "-h") {
            // Arguments after --help are not looked at.
            return Help();
        } else if (Arg == "--no-line-limit") {
            Options.LineLimit = TLineLimit::llNone;
        } else if (Arg == "--as") {
            // The next argument is taken as the value whatever it is, so "--as --help" is refused
            // as the unknown format "--help".
            if (++I == argc)
                return UsageError("--as needs a format: html, page, css or ff1");
            Options.Format = argv[I];
            if (!KnownFormat(Options.Format))
                return UsageError("unknown format \"" + Options.Format + "\": use html, page, css or ff1");
        } else if (Arg == "--encoding") {
            if (++I == argc)
                return UsageError("--encoding needs an encoding: auto, utf-8, utf-16 or cp1252");
            Options.Encoding = argv[I];
            if (!KnownEncoding(Options.Encoding))
                return UsageError("unknown encoding \"" + Options.Encoding + "\": use auto, utf-8, utf-16 or cp1252");
        } else {
            return UsageError("unknown option " + Arg);
        }
    }
    if (Options.FileName.empty())
        return UsageError("no FILE given");
    if (Options.FileName == "-" && Options.Format.empty())
        return UsageError("reading standard input needs --as html, page, css or ff1");
    // Formats are registered only once the command line is valid, and before Convert looks one up.
    RegisterConversionFormats();
    return Convert(Options);
}
