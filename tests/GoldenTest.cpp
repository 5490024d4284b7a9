// Golden files: each source in tests/golden is loaded the way the editor
// loads it (the conversion registered for its extension, pulled until it
// returns 0) and must give its ".rtf" file byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "colour/RtfConv.h"
#include "base/Classes.h"
#include "DocumentLooks.h"
#include "base/Rtf.h"

namespace {

namespace fs = std::filesystem;

const fs::path GoldenDir = MARKWRIGHT_GOLDEN_DIR;

std::string ReadFile(const fs::path& Path)
{
    std::ifstream In(Path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

// The whole document, pulled in pieces of an odd size so that the pieces
// never line up with anything in the document.
std::string Load(const fs::path& Path, std::unique_ptr<TConversion> Conversion = nullptr)
{
    if (!Conversion)
        Conversion = CreateConversionFor(Path.string());
    TFileStream Stream(Path.string(), TFileMode::fmOpenRead);
    std::string Document;
    char Piece[97];
    for (int N; (N = Conversion->ConvertReadStream(Stream, Piece, sizeof Piece)) > 0;)
        Document.append(Piece, static_cast<size_t>(N));
    return Document;
}

std::vector<fs::path> Sources()
{
    std::vector<fs::path> Result;
    for (const fs::directory_entry& Entry : fs::directory_iterator(GoldenDir)) {
        const fs::path& Path = Entry.path();
        if (Entry.is_regular_file() && Path.extension() != ".rtf" && Path.filename().string()[0] != '.')
            Result.push_back(Path);
    }
    std::sort(Result.begin(), Result.end());
    return Result;
}

class GoldenFile : public testing::TestWithParam<fs::path> {};

TEST_P(GoldenFile, LoadsAsItsExpectedDocument)
{
    RegisterConversionFormats();
    const fs::path& Source = GetParam();
    fs::path Expected = Source;
    Expected += ".rtf";
    ASSERT_TRUE(fs::exists(Expected)) << "no expected document " << Expected;
    EXPECT_EQ(Load(Source), ReadFile(Expected));
}

INSTANTIATE_TEST_SUITE_P(Sources, GoldenFile, testing::ValuesIn(Sources()),
                         [](const testing::TestParamInfo<fs::path>& Info) {
                             std::string Name = Info.param.filename().string();
                             std::replace_if(Name.begin(), Name.end(), [](char C) { return !std::isalnum(static_cast<unsigned char>(C)); }, '_');
                             return Name;
                         });

// Guards against an empty or misplaced golden folder passing silently.
TEST(GoldenFiles, FolderHoldsTheSources)
{
    std::vector<std::string> Names;
    for (const fs::path& Source : Sources())
        Names.push_back(Source.filename().string());
    EXPECT_EQ(Names, (std::vector<std::string>{"calc.ff1", "latin.htm", "list-lf.htm", "page.htm", "style.css"}));
}

// The page colouring, chosen by name: pages in tests/golden/page, each
// with its ".rtf", coloured as "markwright-rtf --as page" colours them.
const fs::path PageGoldenDir = GoldenDir / "page";

std::vector<fs::path> PageSources()
{
    std::vector<fs::path> Result;
    for (const fs::directory_entry& Entry : fs::directory_iterator(PageGoldenDir))
        if (Entry.path().extension() == ".html")
            Result.push_back(Entry.path());
    std::sort(Result.begin(), Result.end());
    return Result;
}

std::string LoadAsPage(const fs::path& Path)
{
    RegisterConversionFormats();
    return Load(Path, FindConversionFormat("page")());
}

class PageGoldenFile : public testing::TestWithParam<fs::path> {};

TEST_P(PageGoldenFile, ColoursAsItsExpectedDocumentWhoseTextIsTheSource)
{
    const fs::path& Source = GetParam();
    fs::path Expected = Source;
    Expected += ".rtf";
    ASSERT_TRUE(fs::exists(Expected)) << "no expected document " << Expected;
    const std::string Document = LoadAsPage(Source);
    EXPECT_EQ(Document, ReadFile(Expected));
    EXPECT_EQ(LooksOf(Document).Text, Shown(ReadFile(Source)));
}

INSTANTIATE_TEST_SUITE_P(Pages, PageGoldenFile, testing::ValuesIn(PageSources()),
                         [](const testing::TestParamInfo<fs::path>& Info) {
                             std::string Name = Info.param.filename().string();
                             std::replace_if(Name.begin(), Name.end(), [](char C) { return !std::isalnum(static_cast<unsigned char>(C)); }, '_');
                             return Name;
                         });

TEST(PageGoldenFiles, FolderHoldsTheSources)
{
    std::vector<std::string> Names;
    for (const fs::path& Source : PageSources())
        Names.push_back(Source.filename().string());
    EXPECT_EQ(Names, (std::vector<std::string>{"crlf.html", "markup.html", "script.html", "style.html", "unclosed.html"}));
}

// style.html holds style.css in its <style> element: every character of it
// looks as in the style sheet's own golden document.
TEST(PageGoldenFiles, TheStyleSheetInAPageLooksAsTheStyleSheetDoes)
{
    const TLooks Page = LooksOf(ReadFile(PageGoldenDir / "style.html.rtf"));
    const TLooks Sheet = LooksOf(ReadFile(GoldenDir / "style.css.rtf"));
    const size_t At = Page.Text.find(Sheet.Text);
    ASSERT_NE(At, std::u16string::npos);
    ASSERT_GT(Sheet.Text.size(), 100u);
    for (size_t I = 0; I < Sheet.Text.size(); ++I)
        EXPECT_EQ(Page.Formats[At + I], Sheet.Formats[I]) << "character " << I;
}

} // namespace
