// The markup's mistakes in a page, through HTML Tidy's diagnostics.
#include "parse/PageCheck.h"

#include <algorithm>

#include <tidy/tidy.h>
#include <tidy/tidybuffio.h>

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
    TidyDoc Doc = tidyGetMessageDoc(Message);
    auto *Into = static_cast<TCollect *>(tidyGetAppData(Doc));
    TPageMessage M;
    if (Into && Reported(tidyGetMessageLevel(Message), M.Severity)) {
        M.Line = std::max(0, tidyGetMessageLine(Message));
        M.Column = M.Line > 0 ? std::max(1, tidyGetMessageColumn(Message)) : 0;
        // Without a place only what is more than a remark about the page
        // as a whole is kept: "looks like HTML5" is said of every page.
        if (M.Line > 0 || M.Severity != TPageSeverity::Info) {
            ctmbstr Text = tidyGetMessage(Message);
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
    std::string Text(Utf8);
    std::replace(Text.begin(), Text.end(), '\r', ' ');

    TCollect Into;
    TidyDoc Doc = tidyCreate();
    tidySetAppData(Doc, &Into);
    tidySetMessageCallback(Doc, OnMessage);
    tidySetCharEncoding(Doc, "utf8");
    tidyOptSetBool(Doc, TidyQuiet, yes);
    tidyOptSetBool(Doc, TidyShowInfo, yes);
    tidyOptSetBool(Doc, TidyShowWarnings, yes);
    tidyOptSetInt(Doc, TidyShowErrors, 1 << 30);  // every one, not the first six
    tidyOptSetInt(Doc, TidyTabSize, 1);           // a tab is one column
    TidyBuffer In;
    tidyBufInit(&In);
    tidyBufAttach(&In, reinterpret_cast<byte *>(Text.data()), static_cast<uint>(Text.size()));
    if (tidyParseBuffer(Doc, &In) >= 0)
        tidyRunDiagnostics(Doc);
    tidyBufDetach(&In);
    tidyRelease(Doc);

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
