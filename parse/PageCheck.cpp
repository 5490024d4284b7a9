// The markup's mistakes in a page, through HTML Tidy's diagnostics.
#include "parse/PageCheck.h"

#include <algorithm>

#include <dlfcn.h>
#include <tidy/tidy.h>
#include <tidy/tidybuffio.h>

namespace {

// HTML Tidy's functions, read from its library when the first page is
// checked: without the library the editor still runs, and Check Page says
// why it cannot.
struct TTidyFunctions {
    decltype(&tidyBufAttach) BufAttach = nullptr;
    decltype(&tidyBufDetach) BufDetach = nullptr;
    decltype(&tidyBufInit) BufInit = nullptr;
    decltype(&tidyCleanAndRepair) CleanAndRepair = nullptr;
    decltype(&tidyCreate) Create = nullptr;
    decltype(&tidyGetAppData) GetAppData = nullptr;
    decltype(&tidyGetMessage) GetMessage = nullptr;
    decltype(&tidyGetMessageColumn) GetMessageColumn = nullptr;
    decltype(&tidyGetMessageDoc) GetMessageDoc = nullptr;
    decltype(&tidyGetMessageLevel) GetMessageLevel = nullptr;
    decltype(&tidyGetMessageLine) GetMessageLine = nullptr;
    decltype(&tidyOptSetBool) OptSetBool = nullptr;
    decltype(&tidyOptSetInt) OptSetInt = nullptr;
    decltype(&tidyParseBuffer) ParseBuffer = nullptr;
    decltype(&tidyRelease) Release = nullptr;
    decltype(&tidyRunDiagnostics) RunDiagnostics = nullptr;
    decltype(&tidySetAppData) SetAppData = nullptr;
    decltype(&tidySetCharEncoding) SetCharEncoding = nullptr;
    decltype(&tidySetMessageCallback) SetMessageCallback = nullptr;
};

template <typename TFunction>
void Find(void *Library, const char *Name, TFunction &Into, std::string &Missing)
{
    Into = reinterpret_cast<TFunction>(dlsym(Library, Name));
    if (!Into && Missing.empty())
        Missing = Name;
}

// Empty when the first of Names that opens has every function.
std::string LoadTidy(const std::vector<std::string> &Names, TTidyFunctions &Into)
{
    void *Library = nullptr;
    std::string Name;
    for (const std::string &Try : Names)
        if ((Library = dlopen(Try.c_str(), RTLD_NOW | RTLD_LOCAL)) != nullptr) {
            Name = Try;
            break;
        }
    if (!Library)
        return "Check Page needs HTML Tidy's library (" + (Names.empty() ? std::string("libtidy") : Names.front()) +
               "), which is not installed (Debian: libtidy5deb1)";
    std::string Missing;
    Find(Library, "tidyBufAttach", Into.BufAttach, Missing);
    Find(Library, "tidyBufDetach", Into.BufDetach, Missing);
    Find(Library, "tidyBufInit", Into.BufInit, Missing);
    Find(Library, "tidyCleanAndRepair", Into.CleanAndRepair, Missing);
    Find(Library, "tidyCreate", Into.Create, Missing);
    Find(Library, "tidyGetAppData", Into.GetAppData, Missing);
    Find(Library, "tidyGetMessage", Into.GetMessage, Missing);
    Find(Library, "tidyGetMessageColumn", Into.GetMessageColumn, Missing);
    Find(Library, "tidyGetMessageDoc", Into.GetMessageDoc, Missing);
    Find(Library, "tidyGetMessageLevel", Into.GetMessageLevel, Missing);
    Find(Library, "tidyGetMessageLine", Into.GetMessageLine, Missing);
    Find(Library, "tidyOptSetBool", Into.OptSetBool, Missing);
    Find(Library, "tidyOptSetInt", Into.OptSetInt, Missing);
    Find(Library, "tidyParseBuffer", Into.ParseBuffer, Missing);
    Find(Library, "tidyRelease", Into.Release, Missing);
    Find(Library, "tidyRunDiagnostics", Into.RunDiagnostics, Missing);
    Find(Library, "tidySetAppData", Into.SetAppData, Missing);
    Find(Library, "tidySetCharEncoding", Into.SetCharEncoding, Missing);
    Find(Library, "tidySetMessageCallback", Into.SetMessageCallback, Missing);
    if (!Missing.empty()) {
        dlclose(Library);
        Into = TTidyFunctions();
        return "Check Page needs HTML Tidy 5 or later: " + Name + " has no " + Missing;
    }
    return {};
}

struct TTidy {
    TTidyFunctions Functions;
    std::string Problem;
};

// Read once, by whichever thread checks first.
const TTidy &LoadedTidy()
{
    static const TTidy Loaded = [] {
        TTidy T;
        T.Problem = LoadTidy(TidyLibraryNames(), T.Functions);
        return T;
    }();
    return Loaded;
}

const TTidyFunctions &Tidy()
{
    return LoadedTidy().Functions;
}

}  // namespace

std::vector<std::string> TidyLibraryNames()
{
    // The library the build was made against, then the names other
    // systems give it.
    std::vector<std::string> Names = {MARKWRIGHT_TIDY_LIBRARY};
    for (const char *Other : {"libtidy.so.5deb1", "libtidy.so.58", "libtidy.so.5", "libtidy.so"})
        if (Names.front() != Other)
            Names.emplace_back(Other);
    return Names;
}

std::string TidyProblem()
{
    return LoadedTidy().Problem;
}

std::string TidyProblem(const std::vector<std::string> &Names)
{
    TTidyFunctions Functions;
    return LoadTidy(Names, Functions);
}

namespace {

struct TCollect {
    std::vector<TPageMessage> Messages;
};

bool Reported(TidyReportLevel Level, TPageSeverity &Severity)
{
    switch (Level) {
    case TidyInfo: Severity = TPageSeverity::Info; return true;
    case TidyWarning: Severity = TPageSeverity::Warning; return true;
    case TidyAccess: Severity = TPageSeverity::Access; return true;
    case TidyConfig:
    case TidyError:
    case TidyBadDocument:
    case TidyFatal: Severity = TPageSeverity::Error; return true;
    default: return false;  // the summary and Tidy's notes about itself
    }
}

Bool TIDY_CALL OnMessage(TidyMessage Message)
{
    const TTidyFunctions &T = Tidy();
    TidyDoc Doc = T.GetMessageDoc(Message);
    auto *Into = static_cast<TCollect *>(T.GetAppData(Doc));
    TPageMessage M;
    if (Into && Reported(T.GetMessageLevel(Message), M.Severity)) {
        M.Line = std::max(0, T.GetMessageLine(Message));
        M.Column = M.Line > 0 ? std::max(1, T.GetMessageColumn(Message)) : 0;
        // Without a place only what is more than a remark about the page
        // as a whole is kept: "looks like HTML5" is said of every page.
        if (M.Line > 0 || M.Severity != TPageSeverity::Info) {
            ctmbstr Text = T.GetMessage(Message);
            M.Text = Text ? Text : "";
            std::replace(M.Text.begin(), M.Text.end(), '\n', ' ');
            while (!M.Text.empty() && M.Text.back() == ' ')
                M.Text.pop_back();
            Into->Messages.push_back(std::move(M));
        }
    }
    return no;  // nothing goes to Tidy's own output
}

// The code point in Utf8 at I, and where the next begins; a byte that begins
// no sequence counts as one character, as Tidy counts it.
char32_t NextCharacter(std::string_view Utf8, size_t &I)
{
    auto Lead = static_cast<unsigned char>(Utf8[I++]);
    int More = Lead >= 0xF0 ? 3 : Lead >= 0xE0 ? 2 : Lead >= 0xC0 ? 1 : 0;
    char32_t C = More == 3 ? Lead & 0x07 : More == 2 ? Lead & 0x0F : More == 1 ? Lead & 0x1F : Lead;
    for (; More > 0 && I < Utf8.size(); --More) {
        auto B = static_cast<unsigned char>(Utf8[I]);
        if ((B & 0xC0) != 0x80)
            break;
        C = (C << 6) | (B & 0x3F);
        ++I;
    }
    return C;
}

// Column (characters from 1) on each message's line as UTF-16 units from 0;
// a column past the end of its line stops at the end.
void PlaceInLines(std::string_view Utf8, std::vector<TPageMessage> &Messages)
{
    std::vector<size_t> Starts{0};
    for (size_t I = 0; I < Utf8.size(); ++I)
        if (Utf8[I] == '\n')
            Starts.push_back(I + 1);
    for (TPageMessage &M : Messages) {
        if (M.Line < 1)
            continue;
        size_t Line = std::min(static_cast<size_t>(M.Line), Starts.size()) - 1;
        size_t I = Starts[Line];
        int Units = 0;
        for (int Col = 1; Col < M.Column && I < Utf8.size() && Utf8[I] != '\n'; ++Col)
            Units += NextCharacter(Utf8, I) > 0xFFFF ? 2 : 1;
        M.Offset16 = Units;
    }
}

}  // namespace

std::vector<TPageMessage> CheckPage(std::string_view Utf8)
{
    if (const std::string Problem = TidyProblem(); !Problem.empty())
        return {TPageMessage{0, 0, 0, TPageSeverity::Error, Problem}};
    std::string Text(Utf8);
    std::replace(Text.begin(), Text.end(), '\r', ' ');

    const TTidyFunctions &T = Tidy();
    TCollect Into;
    TidyDoc Doc = T.Create();
    T.SetAppData(Doc, &Into);
    T.SetMessageCallback(Doc, OnMessage);
    T.SetCharEncoding(Doc, "utf8");
    T.OptSetBool(Doc, TidyQuiet, yes);
    T.OptSetBool(Doc, TidyShowInfo, yes);
    T.OptSetBool(Doc, TidyShowWarnings, yes);
    T.OptSetInt(Doc, TidyShowErrors, 1 << 30);  // every one, not the first six
    T.OptSetInt(Doc, TidyTabSize, 1);           // a tab is one column
    TidyBuffer In;
    T.BufInit(&In);
    T.BufAttach(&In, reinterpret_cast<byte *>(Text.data()), static_cast<uint>(Text.size()));
    // Attributes that no standard has are named only while Tidy mends its
    // own copy of the page; the page itself is never touched.
    if (T.ParseBuffer(Doc, &In) >= 0 && T.CleanAndRepair(Doc) >= 0)
        T.RunDiagnostics(Doc);
    T.BufDetach(&In);
    T.Release(Doc);

    std::stable_sort(Into.Messages.begin(), Into.Messages.end(),
                     [](const TPageMessage &A, const TPageMessage &B) {
                         return A.Line != B.Line ? A.Line < B.Line : A.Column < B.Column;
                     });
    PlaceInLines(Text, Into.Messages);
    return std::move(Into.Messages);
}

const char *SeverityName(TPageSeverity Severity)
{
    switch (Severity) {
    case TPageSeverity::Info: return "Info";
    case TPageSeverity::Warning: return "Warning";
    case TPageSeverity::Access: return "Access";
    case TPageSeverity::Error: return "Error";
    }
    return "";
}
