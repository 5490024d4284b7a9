// markwright-rtf, run as a user runs it: the built program on files in a
// temporary folder, its output, messages and exit status.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "colour/RtfConv.h"
#include "base/Classes.h"

#include "ExpectedDocuments.h"

namespace {

namespace fs = std::filesystem;


std::string ReadFile(const fs::path& Path)
{
    std::ifstream In(Path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& Path, const std::string& Data)
{
    std::ofstream(Path, std::ios::binary) << Data;
}

std::string Quoted(const std::string& Arg)
{
    std::string Result = "'";
    for (const char C : Arg)
        Result += C == '\'' ? std::string("'\\''") : std::string(1, C);
    return Result + "'";
}

struct TRun {
    int Status = -1;
    std::string Out;
    std::string Err;
};

class MarkwrightRtf : public testing::Test {
protected:
    void SetUp() override
    {
        const auto* Info = testing::UnitTest::GetInstance()->current_test_info();
        FDir = fs::temp_directory_path() /
               ("markwright-rtf-" + std::to_string(getpid()) + "-" + Info->name());
        fs::remove_all(FDir);
        fs::create_directories(FDir);
    }

    void TearDown() override { fs::remove_all(FDir); }

    fs::path File(const std::string& Name, const std::string& Data)
    {
        const fs::path Path = FDir / Name;
        WriteFile(Path, Data);
        return Path;
    }

    // Runs the program with Args, standard input from StdinFile if given.
    TRun Run(const std::vector<std::string>& Args, const fs::path& StdinFile = {})
    {
        std::string Command = Quoted(MARKWRIGHT_RTF);
        for (const std::string& Arg : Args)
            Command += " " + Quoted(Arg);
        if (!StdinFile.empty())
            Command += " < " + Quoted(StdinFile.string());
        const fs::path Out = FDir / "stdout", Err = FDir / "stderr";
        Command += " > " + Quoted(Out.string()) + " 2> " + Quoted(Err.string());
        TRun Result;
        const int Raw = std::system(Command.c_str());
        if (Raw != -1 && WIFEXITED(Raw))
            Result.Status = WEXITSTATUS(Raw);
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
    for (int I = 0; I < 4000; ++I)
        Source += "  <li class=\"x\">Item " + std::to_string(I) + " &amp; {more}</li>\r\n";
    const fs::path Path = File("list.htm", Source);

    RegisterConversionFormats();
    const std::unique_ptr<TConversion> Conversion = CreateConversionFor(Path.string());
    TFileStream Stream(Path.string(), TFileMode::fmOpenRead);
    std::string Loaded;
    char Piece[4096];
    for (int N; (N = Conversion->ConvertReadStream(Stream, Piece, sizeof Piece)) > 0;)
        Loaded.append(Piece, static_cast<size_t>(N));
    ASSERT_GT(Loaded.size(), 200000u);

    const TRun Result = Run({Path.string()});
    EXPECT_EQ(Result.Status, 0);
    EXPECT_TRUE(Result.Out == Loaded) << "output of " << Result.Out.size() << " bytes differs from the load of "
                                      << Loaded.size() << " bytes";
}

TEST_F(MarkwrightRtf, AsChoosesTheFormatWhateverTheExtension)
{
    EXPECT_EQ(Run({"--as", "ff1", File("notes.txt", "a+1").string()}).Out, ExprHead + R"x({\cf4 a}{\cf3 +}{\cf0 1}})x");
    EXPECT_EQ(Run({File("rule.htm", "p {}").string(), "--as", "css"}).Out,
              HtmlHead + R"x({\fs18\cf0\b p }{\fs18\cf2 \{\}}})x");
    EXPECT_EQ(Run({"--as", "html", File("calc.ff1", "a+1").string()}).Out, HtmlHead + "a+1}");
}

TEST_F(MarkwrightRtf, DashReadsStandardInput)
{
    const fs::path Input = File("input", "<b>x</b>\n\t<i>");
    const TRun Result = Run({"--as", "html", "-"}, Input);
    EXPECT_EQ(Result.Status, 0);
    EXPECT_EQ(Result.Out, HtmlHead + R"x({\fs18\b<b>}x{\fs18\b</b>}\par \tab {\fs18\b<i>}})x");
    EXPECT_EQ(Result.Err, "");
}

TEST_F(MarkwrightRtf, MissingFileFailsNamingIt)
{
    const std::string Path = (FDir / "gone.htm").string();
    ExpectOneLineFailure(Run({Path}), {Path});
}

TEST_F(MarkwrightRtf, ExtensionWithoutAFormatFailsNamingTheFile)
{
    const std::string Path = File("notes.txt", "<b>x</b>").string();
    ExpectOneLineFailure(Run({Path}), {Path, "txt"});
}

TEST_F(MarkwrightRtf, TokenizerErrorFailsWithItsLineNumber)
{
    const std::string Long(5000, 'x');
    const std::string Path = File("long.htm", "<p>\r\n<p>\r\n" + Long + "\r\n</p>\r\n").string();
    ExpectOneLineFailure(Run({Path}), {Path, "Line too long on line 3"});

    const fs::path Input = File("input", "a\n" + Long + "\n");
    ExpectOneLineFailure(Run({"--as", "css", "-"}, Input), {"Line too long on line 2"});
}

TEST_F(MarkwrightRtf, WrongCommandLineExitsWithTwo)
{
    const std::string Page = File("page.htm", "<p>").string();
    const std::vector<std::vector<std::string>> Lines = {
        {"-"},
        {},
        {"--as"},
        {"--as", "rtf", Page},
        {"--bogus", Page},
        {Page, Page},
    };
    for (const std::vector<std::string>& Args : Lines) {
        std::string Shown;
        for (const std::string& Arg : Args)
            Shown += " " + Arg;
        SCOPED_TRACE("markwright-rtf" + Shown);
        const TRun Result = Run(Args);
        EXPECT_EQ(Result.Status, 2);
        EXPECT_EQ(Result.Out, "");
        EXPECT_NE(Result.Err, "");
    }
}

TEST_F(MarkwrightRtf, HelpExplainsTheCommandAndExitsWithZero)
{
    const TRun Result = Run({"--help"});
    EXPECT_EQ(Result.Status, 0);
    EXPECT_EQ(Result.Err, "");
    for (const char* Part : {"Usage: markwright-rtf", "--as", "html", "css", "ff1", "standard input", "Exit status"})
        EXPECT_NE(Result.Out.find(Part), std::string::npos) << Part;
}

} // namespace
