// markwright-rtf, run as a user runs it: the built program on files in a
// temporary folder, its output, messages and exit status.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "colour/RtfConv.h"
#include "base/Classes.h"
#include "base/Codepage.h"
#include "base/Encoding.h"

#include "ExpectedDocuments.h"

namespace {

namespace fs = std::filesystem;


std::string ReadFile(const fs::path& Path)
{
    std::ifstream In(Path, std::ios::binary);
    // A file that cannot be opened reads as the empty string.
    return std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& Path, const std::string& Data)
{
    // The temporary stream closes at the end of the statement, so the whole file is on disk before
    // the program runs.
    std::ofstream(Path, std::ios::binary) << Data;
}

std::string Quoted(const std::string& Arg)
{
    // Single quotes for the shell. A quote inside is closed, escaped and reopened: it's becomes
    // 'it'\''s'.
    std::string Result = "'";
    for (const char C : Arg)
        Result += C == '\'' ? std::string("'\\''") : std::string(1, C);
    return Result + "'";
}

struct TRun {
    // Stays -1 when the shell could not run or the program ended by a signal.
    int Status = -1;
    std::string Out;
    std::string Err;
};

class MarkwrightRtf : public testing::Test {
protected:
    void SetUp() override
    {
        const auto* Info = testing::UnitTest::GetInstance()->current_test_info();
        // One folder per process and test, so parallel runs and different tests never share files.
        // It is removed first, so leftovers of an earlier run cannot count.
        FDir = fs::temp_directory_path() /
               ("markwright-rtf-" + std::to_string(getpid()) + "-" + Info->name());
        fs::remove_all(FDir);
        fs::create_directories(FDir);
    }

    void TearDown() override { fs::remove_all(FDir); }

    // Writes Data to a file of that name in the test's folder and returns its path.
    fs::path File(const std::string& Name, const std::string& Data)
    {
        const fs::path Path = FDir / Name;
        WriteFile(Path, Data);
        return Path;
    }

    // Runs the program with Args, standard input from StdinFile if given.
    TRun Run(const std::vector<std::string>& Args, const fs::path& StdinFile = {})
    {
        return RunInShell("", Args, StdinFile);
    }

    // The same behind Before, shell text such as "ulimit -v N;" or a pipe
    // into the program, and with standard output to OutFile if given.
    TRun RunInShell(const std::string& Before, const std::vector<std::string>& Args, const fs::path& StdinFile = {},
                    const fs::path& OutFile = {})
    {
        // MARKWRIGHT_RTF is the built program's path. The command is one line for the shell that
        // std::system runs, with every argument quoted.
        std::string Command = Before + Quoted(MARKWRIGHT_RTF);
        for (const std::string& Arg : Args)
            Command += " " + Quoted(Arg);
        if (!StdinFile.empty())
            Command += " < " + Quoted(StdinFile.string());
        // Standard error always goes to a file. Standard output goes to OutFile when one is given
        // (such as /dev/full), and is then not read back.
        const fs::path Out = OutFile.empty() ? FDir / "stdout" : OutFile, Err = FDir / "stderr";
        Command += " > " + Quoted(Out.string()) + " 2> " + Quoted(Err.string());
        TRun Result;
        // std::system returns a wait status. WIFEXITED is false when a signal ended the program,
        // and Status then stays -1.
        const int Raw = std::system(Command.c_str());
        if (Raw != -1 && WIFEXITED(Raw))
            Result.Status = WEXITSTATUS(Raw);
        if (OutFile.empty())
            Result.Out = ReadFile(Out);
        Result.Err = ReadFile(Err);
        return Result;
    }

    fs::path FDir;
};

// A failure is told in one line on standard error, and nothing goes to
// standard output.
void ExpectOneLineFailure(const TRun& Run, const std::vector<std::string>& Parts)
{
    EXPECT_EQ(Run.Status, 1);
    EXPECT_EQ(Run.Out, "");
    // Exactly one line break, and it must be the last byte.
    EXPECT_EQ(std::count(Run.Err.begin(), Run.Err.end(), '\n'), 1) << Run.Err;
    EXPECT_TRUE(!Run.Err.empty() && Run.Err.back() == '\n') << Run.Err;
    for (const std::string& Part : Parts)
        EXPECT_NE(Run.Err.find(Part), std::string::npos) << "\"" << Part << "\" not in: " << Run.Err;
}

TEST_F(MarkwrightRtf, WritesTheDocumentChosenByTheExtension)
{
    struct TCase {
        std::string Name;
        std::string Source;
        std::string Document;
    };
    // The extension chooses the format whatever its case, and ".tpl" takes the HTML document.
    // "\r\n" is written as "\par ". An empty source gives the head and the closing brace alone.
    const std::vector<TCase> Cases = {
        {"page.htm", "<b>x</b>\r\n", HtmlHead + R"x({\fs18\b<b>}x{\fs18\b</b>}\par })x"},
        {"PAGE.HTML", "&amp;", HtmlHead + R"x({\cf3&amp;}})x"},
        {"letter.tpl", "<#name>", HtmlHead + R"x({\fs18\cf2\b<#name>}})x"},
        {"Style.Css", "p {}", HtmlHead + R"x({\fs18\cf0\b p }{\fs18\cf2 \{\}}})x"},
        {"calc.ff1", "a+1\n", ExprHead + R"x({\cf4 a}{\cf3 +}{\cf0 1}\par })x"},
        {"empty.htm", "", HtmlHead + "}"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const TRun Result = Run({File(Case.Name, Case.Source).string()});
        EXPECT_EQ(Result.Status, 0);
        EXPECT_EQ(Result.Out, Case.Document);
        EXPECT_EQ(Result.Err, "");
    }
}

// A source whose document takes many reads: the program writes what the
// editor's load of the same file hands out, byte for byte.
TEST_F(MarkwrightRtf, WritesWhatTheEditorsLoadHandsOut)
{
    std::string Source;
    // 4000 lines of about 50 bytes give over 200 KB, so the load below takes many reads of 4096
    // bytes.
    for (int I = 0; I < 4000; ++I)
        Source += "  <li class=\"x\">Item " + std::to_string(I) + " &amp; {more}</li>\r\n";
    const fs::path Path = File("list.htm", Source);

    // The formats are registered before a conversion is looked up by the file's path.
    RegisterConversionFormats();
    const std::unique_ptr<TConversion> Conversion = CreateConversionFor(Path.string());
    TFileStream Stream(Path.string(), TFileMode::fmOpenRead);
    std::string Loaded;
    char Piece[4096];
    // Each pass appends the N bytes handed out, and a result of 0 or less ends the load.
    for (int N; (N = Conversion->ConvertReadStream(Stream, Piece, sizeof Piece)) > 0;)
        Loaded.append(Piece, static_cast<size_t>(N));
    ASSERT_GT(Loaded.size(), 200000u);

    const TRun Result = Run({Path.string()});
    EXPECT_EQ(Result.Status, 0);
    // EXPECT_TRUE with the sizes, so that a failure does not print two documents of 200 KB.
    EXPECT_TRUE(Result.Out == Loaded) << "output of " << Result.Out.size() << " bytes differs from the load of "
                                      << Loaded.size() << " bytes";
}

TEST_F(MarkwrightRtf, AsChoosesTheFormatWhateverTheExtension)
{
    // --as may stand before or after the file. As html, a ".ff1" source is written as plain text
    // with no colour.
    EXPECT_EQ(Run({"--as", "ff1", File("notes.txt", "a+1").string()}).Out, ExprHead + R"x({\cf4 a}{\cf3 +}{\cf0 1}})x");
    EXPECT_EQ(Run({File("rule.htm", "p {}").string(), "--as", "css"}).Out,
              HtmlHead + R"x({\fs18\cf0\b p }{\fs18\cf2 \{\}}})x");
    EXPECT_EQ(Run({"--as", "html", File("calc.ff1", "a+1").string()}).Out, HtmlHead + "a+1}");
}

// The page colouring only by name: an HTML file keeps the HTML format's
// document, so that scripts that call the program keep their output.
TEST_F(MarkwrightRtf, AsPageWritesThePageColouringAndHtmlFilesStayHtml)
{
    // Each golden page has its expected document beside it, with ".rtf" appended to its name.
    const fs::path Golden = fs::path(MARKWRIGHT_GOLDEN_DIR) / "page";
    for (const char* Name : {"markup.html", "script.html", "style.html"}) {
        SCOPED_TRACE(Name);
        const fs::path Source = FDir / Name;
        fs::copy_file(Golden / Name, Source);
        const TRun Page = Run({"--as", "page", Source.string()});
        EXPECT_EQ(Page.Status, 0);
        EXPECT_EQ(Page.Err, "");
        EXPECT_EQ(Page.Out, ReadFile(Golden / (std::string(Name) + ".rtf")));
        const TRun Html = Run({Source.string()});
        // Without --as, an ".html" file gives the same output as --as html, not the page
        // colouring.
        EXPECT_EQ(Html.Out, Run({"--as", "html", Source.string()}).Out);
        EXPECT_EQ(Html.Out.substr(0, HtmlHead.size()), HtmlHead);
    }
    const TRun Piped = Run({"--as", "page", "-"}, File("input", "<p a=\"x>y\">"));
    EXPECT_EQ(Piped.Status, 0);
    // The ">" inside the quoted value stays within the one tag group.
    EXPECT_NE(Piped.Out.find(R"x({\fs18\b<p a="x>y">})x"), std::string::npos) << Piped.Out;
}

TEST_F(MarkwrightRtf, DashReadsStandardInput)
{
    const fs::path Input = File("input", "<b>x</b>\n\t<i>");
    const TRun Result = Run({"--as", "html", "-"}, Input);
    EXPECT_EQ(Result.Status, 0);
    // The line break becomes "\par " and the tab "\tab ".
    EXPECT_EQ(Result.Out, HtmlHead + R"x({\fs18\b<b>}x{\fs18\b</b>}\par \tab {\fs18\b<i>}})x");
    EXPECT_EQ(Result.Err, "");
}

TEST_F(MarkwrightRtf, UnreadableFileFailsWithTheSystemsReason)
{
    struct TCase {
        fs::path Path;
        std::string Reason;
    };
    std::vector<TCase> Cases = {
        {FDir / "gone.htm", "No such file or directory"},
        {FDir / "folder.htm", "Is a directory"},
    };
    fs::create_directory(FDir / "folder.htm");
    // Root reads every file: the case exists only for others.
    if (geteuid() != 0) {
        Cases.push_back({File("secret.htm", "<p>"), "Permission denied"});
        fs::permissions(Cases.back().Path, fs::perms::none);
    }
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Path);
        // The message carries the path as given and the system's own reason.
        ExpectOneLineFailure(Run({Case.Path.string()}), {"Cannot open file " + Case.Path.string() + ": " + Case.Reason});
    }
}

// Whatever follows the zero byte, however much, is never read: standard
// input, a device without end and a sparse file of 3 GiB all give the text
// before it.
TEST_F(MarkwrightRtf, SourceEndsAtItsFirstZeroByte)
{
    // The explicit length keeps the zero byte and what follows it in the string.
    const std::string Source("<b>x</b>\0<i>", 12);
    const std::string Document = HtmlHead + R"x({\fs18\b<b>}x{\fs18\b</b>}})x";
    EXPECT_EQ(Run({File("zero.htm", Source).string()}).Out, Document);
    EXPECT_EQ(Run({"--as", "html", "-"}, File("input", Source)).Out, Document);

    const fs::path Sparse = File("sparse.htm", "<b>x</b>");
    // The file grows to 3 GiB of zeros after its text.
    fs::resize_file(Sparse, uintmax_t(3) << 30);
    // With the address space limited to about 500 MB, a run that took the whole 3 GiB into memory
    // would fail, so success shows that reading stopped at the zero.
    const TRun FromSparse = RunInShell("ulimit -v 500000; ", {Sparse.string()});
    EXPECT_EQ(FromSparse.Status, 0) << FromSparse.Err;
    EXPECT_EQ(FromSparse.Out, Document);

    const TRun FromDevice = RunInShell("ulimit -v 500000; ", {"--as", "html", "/dev/zero"});
    EXPECT_EQ(FromDevice.Status, 0) << FromDevice.Err;
    // The first byte of /dev/zero is zero, so the text is empty: the head and the closing brace
    // alone.
    EXPECT_EQ(FromDevice.Out, HtmlHead + "}");
}

TEST_F(MarkwrightRtf, RunningOutOfMemoryFailsWithAMessage)
{
    // About 200 MB on a pipe, under a limit of about 100 MB of address space. The message names
    // standard input as "-".
    const TRun Result = RunInShell("ulimit -v 100000; yes '<p>x</p>' | head -c 200000000 | ", {"--as", "html", "-"});
    ExpectOneLineFailure(Result, {"-: Out of memory"});
}

TEST_F(MarkwrightRtf, OutputThatCannotBeWrittenFails)
{
    const std::string Page = File("page.htm", "<p>").string();
    for (const std::vector<std::string>& Args : {std::vector<std::string>{"--help"}, std::vector<std::string>{Page}}) {
        SCOPED_TRACE(Args[0]);
        // Every write to /dev/full fails with "No space left on device". Both the help text and a
        // document must report it and exit with 1.
        const TRun Result = RunInShell("", Args, {}, "/dev/full");
        EXPECT_EQ(Result.Status, 1);
        EXPECT_EQ(std::count(Result.Err.begin(), Result.Err.end(), '\n'), 1) << Result.Err;
        EXPECT_NE(Result.Err.find("Cannot write standard output: No space left on device"), std::string::npos)
            << Result.Err;
    }
}

TEST_F(MarkwrightRtf, DoubleDashEndsTheOptions)
{
    File("-page.htm", "<b>x</b>");
    const std::string Document = HtmlHead + R"x({\fs18\b<b>}x{\fs18\b</b>}})x";
    const fs::path Here = fs::current_path();
    // The working folder is changed so the name can be given without a leading "./", and it is
    // restored before any check.
    fs::current_path(FDir);
    const TRun Named = Run({"--", "-page.htm"});
    const TRun AsOption = Run({"-page.htm"});
    const TRun AsHtml = Run({"--as", "html", "--", "-page.htm"});
    fs::current_path(Here);
    EXPECT_EQ(Named.Status, 0) << Named.Err;
    EXPECT_EQ(Named.Out, Document);
    EXPECT_EQ(AsHtml.Out, Document);
    // Without "--", the name is read as an unknown option, which exits with 2.
    EXPECT_EQ(AsOption.Status, 2);
    EXPECT_NE(AsOption.Err.find("unknown option -page.htm"), std::string::npos) << AsOption.Err;

    // After "--", a lone "-" still means standard input.
    const TRun Input = Run({"--as", "html", "--", "-"}, File("input", "<b>x</b>"));
    EXPECT_EQ(Input.Out, Document);
}

TEST_F(MarkwrightRtf, ExtensionWithoutAFormatFailsNamingTheFile)
{
    const std::string Path = File("notes.txt", "<b>x</b>").string();
    // The message names both the file and its extension.
    ExpectOneLineFailure(Run({Path}), {Path, "txt"});
}

TEST_F(MarkwrightRtf, TokenizerErrorFailsWithItsLineNumber)
{
    const std::string Long(5000, 'x');
    // The 5000-character line is the third line, counted from 1 across "\r\n" breaks.
    const std::string Path = File("long.htm", "<p>\r\n<p>\r\n" + Long + "\r\n</p>\r\n").string();
    ExpectOneLineFailure(Run({Path}), {Path, "Line too long on line 3"});

    const fs::path Input = File("input", "a\n" + Long + "\n");
    ExpectOneLineFailure(Run({"--as", "css", "-"}, Input), {"Line too long on line 2"});
}

std::string Repeated(const std::string& Piece, size_t Times)
{
    std::string Out;
    for (size_t I = 0; I < Times; ++I)
        Out += Piece;
    return Out;
}

// One rule for a long line, wherever it stands: a minified page, a style
// sheet's line outside a rule block and one inside it are all refused by
// default, and all coloured with --no-line-limit.
TEST_F(MarkwrightRtf, NoLineLimitColoursLinesOfAnyLength)
{
    struct TCase {
        std::string Name;
        std::string Source;
        std::string Body;
    };
    // Lines of 25000, 8400 and 20000 characters. The last stands inside a rule block, where the
    // break after "{" and the one before "}" stay as "\par ". The style sheets are expected with
    // the HTML head as well.
    const std::vector<TCase> Cases = {
        {"minified.htm", Repeated("<p>x</p>", 3125) + "\n", Repeated(R"x({\fs18\b<p>}x{\fs18\b</p>})x", 3125) + "\\par "},
        {"outside.css", Repeated("p{}", 2800) + "\n", Repeated(R"x({\fs18\cf0\b p}{\fs18\cf2 \{\}})x", 2800) + "\\par "},
        {"inside.css", "a {\n" + Repeated("b:c;", 5000) + "\n}\n",
         R"x({\fs18\cf0\b a }{\fs18\cf2 \{\par )x" + Repeated("b:c;", 5000) + R"x(\par \}}\par )x"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const std::string Path = File(Case.Name, Case.Source).string();
        ExpectOneLineFailure(Run({Path}), {Path, "Line too long on line 1"});
        const TRun Lifted = Run({"--no-line-limit", Path});
        EXPECT_EQ(Lifted.Status, 0) << Lifted.Err;
        // Only the first 400 bytes are shown on failure.
        EXPECT_TRUE(Lifted.Out == HtmlHead + Case.Body + "}") << Lifted.Out.substr(0, 400);
    }
}

TEST_F(MarkwrightRtf, WrongCommandLineExitsWithTwo)
{
    const std::string Page = File("page.htm", "<p>").string();
    // A lone "-" with no --as, nothing at all, --as without a value or with an unknown format,
    // --encoding that swallows the path or names no known encoding, an unknown option, two files
    // with or without "--", and "--" alone.
    const std::vector<std::vector<std::string>> Lines = {
        {"-"},
        {},
        {"--as"},
        {"--as", "rtf", Page},
        {"--encoding", Page},
        {"--encoding", "latin9", Page},
        {"--bogus", Page},
        {Page, Page},
        {"--", Page, Page},
        {"--"},
    };
    for (const std::vector<std::string>& Args : Lines) {
        std::string Shown;
        for (const std::string& Arg : Args)
            Shown += " " + Arg;
        SCOPED_TRACE("markwright-rtf" + Shown);
        const TRun Result = Run(Args);
        EXPECT_EQ(Result.Status, 2);
        EXPECT_EQ(Result.Out, "");
        // The reason goes to standard error, and standard output stays empty.
        EXPECT_NE(Result.Err, "");
    }
}

std::string Encoded(std::u16string_view Text, const TEncoding& Encoding)
{
    std::string Bytes;
    size_t BadIndex = 0;
    // The index of a character the encoding cannot hold is not used here; a failure shows only
    // through the expectation.
    EXPECT_TRUE(EncodeText(Text, Encoding, Bytes, BadIndex)) << Encoding.DisplayName();
    return Bytes;
}

// The document for a code page 1252 source with each letter from 128 up
// named as the character it is: what the same text read as Unicode gives.
std::string WithLettersNamed(const std::string& Document)
{
    std::string Result;
    for (const char C : Document) {
        const auto Byte = static_cast<unsigned char>(C);
        if (Byte < 0x80)
            Result += C;
        else
            Result += "\\u" + std::to_string(static_cast<int16_t>(Cp1252ToUnicode(Byte))) + "?";
    }
    return Result;
}

// The golden sources, code page 1252 letters and all, written as UTF-8 and
// UTF-16: the same colours, sizes and layout, every letter named.
TEST_F(MarkwrightRtf, UnicodeSourceColoursAsItsCodePageTwin)
{
    const fs::path Golden = MARKWRIGHT_GOLDEN_DIR;
    // This case and the ones without options leave the program to recognise the encoding itself;
    // the others name it with --encoding.
    const TEncoding Utf16BE{TEncodingKind::Utf16BE, true, {}};
    for (const char* Name : {"latin.htm", "page.htm", "style.css", "calc.ff1"}) {
        const std::string Source = ReadFile(Golden / Name);
        const std::string Expected = WithLettersNamed(ReadFile(Golden / (std::string(Name) + ".rtf")));
        // The golden bytes as text, read as code page 1252, to be encoded afresh for each case.
        const std::u16string Text = DecodeCp1252(Source);
        const struct {
            TEncoding Encoding;
            std::vector<std::string> Options;
        } Cases[] = {
            {Utf8Encoding(), {"--encoding", "utf-8"}},
            {Utf8Encoding(true), {}},
            {Utf16BE, {}},
            {Utf16BE, {"--encoding", "utf-16"}},
        };
        for (const auto& Case : Cases) {
            SCOPED_TRACE(std::string(Name) + " as " + Case.Encoding.DisplayName());
            std::vector<std::string> Args = Case.Options;
            // The same name is written over for each case, so the extension still chooses the
            // format.
            Args.push_back(File(Name, Encoded(Text, Case.Encoding)).string());
            const TRun Result = Run(Args);
            EXPECT_EQ(Result.Status, 0);
            EXPECT_EQ(Result.Out, Expected);
            EXPECT_EQ(Result.Err, "");
        }
    }
}

TEST_F(MarkwrightRtf, NamesEveryCharacterBeyondAsciiWhole)
{
    const std::string Page = "<p title=\"\xD0\x97\">\xC2\xA7 \xF0\x9F\x98\x80&amp;\xE2\x80\x99</p>\n";
    const TRun Result = Run({File("page.htm", Page).string()});
    EXPECT_EQ(Result.Status, 0);
    // Characters above the 16-bit range are named as two surrogates, each as a signed number:
    // -10179 + 65536 is 0xD83D and -8704 + 65536 is 0xDE00. No character is ever split into bytes.
    EXPECT_EQ(Result.Out, HtmlHead + R"x({\fs18\b<p title="\u1047?">}\u167? \u-10179?\u-8704?{\cf3&amp;}\u8217?)x"
                                     R"x({\fs18\b</p>}\par })x");
    // Code page 1252 by choice: the bytes as they are.
    EXPECT_EQ(Run({"--encoding", "cp1252", File("page.htm", "\xC2\xA7").string()}).Out, HtmlHead + "\xC2\xA7}");
}

TEST_F(MarkwrightRtf, DeclarationTheBytesBreakIsToldAndReadAsCodePage1252)
{
    const std::string Page = "<meta charset=utf-8>caf\xE9";
    const TRun Result = Run({File("page.htm", Page).string()});
    EXPECT_EQ(Result.Status, 0);
    EXPECT_EQ(Result.Out, HtmlHead + R"x({\fs18\b<meta charset=utf-8>}caf)x" "\xE9}");
    // The declaration says UTF-8, but byte 23 (20 of the tag, then 3 of "caf") is not. This is
    // only a warning: the status stays 0 and the byte goes out raw.
    EXPECT_NE(Result.Err.find("not valid UTF-8 (byte 23)"), std::string::npos) << Result.Err;
}

TEST_F(MarkwrightRtf, Utf8OnStandardInputIsReadAsFromAFile)
{
    // The UTF-8 mark is recognised on standard input just as at the start of a file.
    const std::string Page = "\xEF\xBB\xBF<p title=\"\xD0\x97\">\xC2\xA7</p>\r\n";
    const TRun FromFile = Run({File("page.htm", Page).string()});
    const TRun FromInput = Run({"--as", "html", "-"}, File("input", Page));
    EXPECT_EQ(FromInput.Status, 0);
    EXPECT_EQ(FromInput.Out, HtmlHead + R"x({\fs18\b<p title="\u1047?">}\u167?{\fs18\b</p>}\par })x");
    EXPECT_EQ(FromFile.Out, FromInput.Out);
}

TEST_F(MarkwrightRtf, Utf16OnStandardInputIsReadPastItsZeroBytes)
{
    // A little-endian mark and four UTF-16 units. The zero bytes belong to the characters, so the
    // text does not end there; the units 0x17 0x04 form 0x0417, which is 1047.
    const fs::path Input = File("input", std::string("\xFF\xFE<\0b\0>\0\x17\x04", 10));
    const TRun Result = Run({"--as", "html", "-"}, Input);
    EXPECT_EQ(Result.Status, 0);
    EXPECT_EQ(Result.Out, HtmlHead + R"x({\fs18\b<b>}\u1047?})x");
}

TEST_F(MarkwrightRtf, SourceThatIsNotTheEncodingChosenFails)
{
    const std::string Path = File("page.htm", "caf\xE9").string();
    // When the encoding is named, the same bad byte is a failure, unlike a page's own declaration.
    ExpectOneLineFailure(Run({"--encoding", "utf-8", Path}), {Path, "not valid UTF-8 at byte 3"});
    // Five bytes: the mark, one unit and a lone byte at offset 4.
    const std::string Odd = File("odd.htm", std::string("\xFF\xFE<\0p", 5)).string();
    ExpectOneLineFailure(Run({Odd}), {Odd, "not valid UTF-16 LE at byte 4"});
}

TEST_F(MarkwrightRtf, HelpExplainsTheCommandAndExitsWithZero)
{
    const TRun Result = Run({"--help"});
    EXPECT_EQ(Result.Status, 0);
    EXPECT_EQ(Result.Err, "");
    // The help names the formats, the encodings, standard input and the exit statuses.
    for (const char* Part : {"Usage: markwright-rtf", "--as", "html", "css", "ff1", "standard input", "Exit status", "--encoding", "utf-16"})
        EXPECT_NE(Result.Out.find(Part), std::string::npos) << Part;
}

// What the program stands on: the mapped file and the text's size limit.

// The sum of every byte, so that the reading cannot be left out.
unsigned SumOfBytes(std::string_view Bytes)
{
    // Unsigned, so a large sum wraps around and does not overflow.
    unsigned Sum = 0;
    for (const char C : Bytes)
        Sum += static_cast<unsigned char>(C);
    return Sum;
}

// A file cut short by another program after it was mapped: what was cut
// reads as zeros instead of killing the process, and the cut is told,
// whether whole pages went or only the end of one.
TEST_F(MarkwrightRtf, MappedFileCutShortIsToldNotFatal)
{
    // The file is four pages of 65536 bytes. It is cut to nothing, to part of the first page, and
    // to a point inside the last page.
    for (const uintmax_t CutTo : {uintmax_t(0), uintmax_t(100), uintmax_t(65536 * 3 + 7)}) {
        SCOPED_TRACE(CutTo);
        const std::string Source(65536 * 4, 'x');
        const fs::path Path = File("cut.htm", Source);
        TMappedFile Mapped(Path.string());
        // The size is taken when the file is mapped; cutting the file later does not change it.
        ASSERT_EQ(Mapped.View().size(), Source.size());
        EXPECT_NO_THROW(Mapped.CheckUncut());

        fs::resize_file(Path, CutTo);
        // Reading the cut part must not end the process. The cut bytes read as zeros, so the sum
        // can only fall.
        const unsigned Sum = SumOfBytes(Mapped.View());
        EXPECT_LE(Sum, SumOfBytes(Source));
        try {
            Mapped.CheckUncut();
            ADD_FAILURE() << "no failure";
        } catch (const EReadError& E) {
            EXPECT_EQ(E.Message(), "Cannot read file " + Path.string() + ": it was cut short while it was read");
        }
    }
}

// The bytes the UTF-8 path writes its stand-ins over are the process's own:
// the file keeps its bytes, and a file cut short before they are taken says
// so.
TEST_F(MarkwrightRtf, WritableBytesNeverReachTheFile)
{
    const std::string Source = "<p>\xC3\xA9t\xC3\xA9</p>" + std::string(65536 * 2, 'x');
    const fs::path Path = File("page.htm", Source);
    {
        TMappedFile Mapped(Path.string());
        // The span shows the file's bytes, and the writes below are seen through View.
        const std::span<char> Bytes = Mapped.Writable();
        ASSERT_EQ(std::string_view(Bytes.data(), Bytes.size()), Source);
        Bytes[0] = '[';
        Bytes[Bytes.size() - 1] = ']';
        EXPECT_EQ(Mapped.View().front(), '[');
        EXPECT_EQ(Mapped.View().back(), ']');
        EXPECT_NO_THROW(Mapped.CheckUncut());
    }
    // Once the mapping is gone, the file still holds every byte it had.
    EXPECT_EQ(ReadFile(Path), Source);

    TMappedFile Mapped(Path.string());
    fs::resize_file(Path, 100);
    try {
        // The file was cut before Writable was taken, so it throws at once.
        Mapped.Writable();
        ADD_FAILURE() << "no failure";
    } catch (const EReadError& E) {
        EXPECT_EQ(E.Message(), "Cannot read file " + Path.string() + ": it was cut short while it was read");
    }
}

// The bus error of any other mapping still ends the process as it would.
TEST_F(MarkwrightRtf, OtherBusErrorsStayFatal)
{
    const std::string Source(65536, 'x');
    const fs::path Guarded = File("guarded.htm", Source), Other = File("other.htm", Source);
    const TMappedFile Mapped(Guarded.string());
    // EXPECT_EXIT runs the block in a child process. A mapping made there without TMappedFile,
    // read past its cut, must still end the child with SIGBUS; the exit call is never reached.
    EXPECT_EXIT(
        {
            const int Fd = open(Other.c_str(), O_RDONLY);
            const auto* Map =
                static_cast<const volatile char*>(mmap(nullptr, Source.size(), PROT_READ, MAP_PRIVATE, Fd, 0));
            fs::resize_file(Other, 0);
            std::exit(Map[Source.size() - 1]);
        },
        testing::KilledBySignal(SIGBUS), "");
}

// A view of Chunks times the same MiB of text, but for the chunk at Other,
// mapped again and again from one memory file: gigabytes to read that cost a
// few megabytes.
class TRepeatedText {
public:
    TRepeatedText(const std::string& Chunk, size_t Chunks, size_t Other, const std::string& OtherChunk)
        : FSize(Chunk.size() * Chunks)
    {
        // The whole size is reserved as address space first, without memory behind it. Each chunk
        // is then mapped over its slot with MAP_FIXED, and the chunk size must be a whole number
        // of pages for this.
        FBase = static_cast<char*>(mmap(nullptr, FSize, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0));
        const int Fd = MemoryFile(Chunk), OtherFd = MemoryFile(OtherChunk);
        for (size_t I = 0; I < Chunks; ++I)
            mmap(FBase + I * Chunk.size(), Chunk.size(), PROT_READ, MAP_SHARED | MAP_FIXED | MAP_POPULATE,
                 I == Other ? OtherFd : Fd, 0);
        // The mappings keep the memory files, so their descriptors can be closed at once.
        close(Fd);
        close(OtherFd);
    }
    ~TRepeatedText() { munmap(FBase, FSize); }
    TRepeatedText(const TRepeatedText&) = delete;
    TRepeatedText& operator=(const TRepeatedText&) = delete;
    std::string_view View() const { return {FBase, FSize}; }

private:
    static int MemoryFile(const std::string& Data)
    {
        // A file that lives only in memory. Its one copy of the chunk stands behind every slot
        // that maps it.
        const int Fd = memfd_create("text", 0);
        EXPECT_EQ(write(Fd, Data.data(), Data.size()), static_cast<ssize_t>(Data.size()));
        return Fd;
    }

    char* FBase = nullptr;
    size_t FSize;
};

std::string MiBOfLines()
{
    std::string Chunk;
    // Exactly 1 MiB. The cut may fall inside a line, so the last byte is made a line break and
    // copies join as whole lines.
    while (Chunk.size() < (1 << 20))
        Chunk += "<p>x</p>\n";
    Chunk.resize(1 << 20);
    Chunk.back() = '\n';
    return Chunk;
}

// The tokenizers count offsets in 32 bits: a text of 2 GiB fails before a
// byte is written, while a larger file whose text ends sooner, at a zero
// byte, is coloured.
TEST_F(MarkwrightRtf, TextOf2GiBFailsBeforeWriting)
{
    const std::string Chunk = MiBOfLines();
    std::string Ending = Chunk;
    // The zero byte at 100 ends any text that reaches this chunk.
    Ending[100] = '\0';
    RegisterConversionFormats();
    const std::unique_ptr<TConversion> Conversion = CreateConversionFor("big.htm");
    const auto& Syntax = dynamic_cast<const TSyntaxConversion&>(*Conversion);
    std::string Written;
    const TRtfSink Keep = [&](std::string_view Piece) { Written += Piece; };

    // 2048 copies of 1 MiB make 2 GiB, one byte more than the largest text allowed.
    const TRepeatedText TooLong(Chunk, 2048, 0, Chunk);
    ASSERT_EQ(TooLong.View().size(), TSyntaxConversion::MaxTextSize + 1);
    try {
        Syntax.WriteDocument(TooLong.View(), Keep);
        ADD_FAILURE() << "no failure";
    } catch (const EParserError& E) {
        EXPECT_EQ(E.Message(), "File too large: 2 GiB or more");
    }
    // Nothing may reach the sink before the refusal.
    EXPECT_EQ(Written, "");

    // 2049 chunks with the second ending early: the text is 1 MiB and 100 bytes, and it must give
    // the same document as those bytes written out directly.
    const TRepeatedText EndsSooner(Chunk, 2049, 1, Ending);
    Syntax.WriteDocument(EndsSooner.View(), Keep);
    const std::string Document = Written;
    Written.clear();
    Syntax.WriteDocument(Chunk + Ending.substr(0, 100), Keep);
    EXPECT_TRUE(Document == Written) << Document.size() << " bytes, not " << Written.size();
}

} // namespace
