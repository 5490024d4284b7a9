// The markup's mistakes in a page, as HTML Tidy's diagnostics report them.
//
// Tidy reads a copy of the text and writes nothing: no tidied page, no
// report on the standard streams. What it says about the page comes back as
// a list, in the order of the page (by line, then column); what it says about
// itself (the summary "Tidy found 2 warnings", the guess "looks like HTML5")
// is left out, so a page without mistakes gives an empty list.
//
// Lines are counted at "\n" only, as the editor counts them: a carriage
// return is read as a space, so that it neither ends a line nor moves a
// column. Columns count characters (code points) from 1, a tab as one, as
// the status bar shows them; Offset16 is the same place as UTF-16 code units
// from the start of the line, for putting the caret there.
//
// Runs on any thread: each check has a Tidy document of its own.
#pragma once

#include <string>
#include <string_view>
#include <vector>

enum class TPageSeverity {
    Info,
    Warning,
    Access,  // accessibility
    Error,
};

struct TPageMessage {
    int Line = 0;      // from 1; 0: the page as a whole
    int Column = 0;    // from 1; 0 where Line is 0
    int Offset16 = 0;  // from 0, UTF-16 code units into the line
    TPageSeverity Severity = TPageSeverity::Warning;
    std::string Text;  // UTF-8, one line, without the place
};

// Utf8: the page's text. Never throws for any input. Without HTML Tidy's
// library, one message about the whole page says what is missing.
std::vector<TPageMessage> CheckPage(std::string_view Utf8);

// HTML Tidy's library is read at run time, when the first page is checked,
// so that the editor runs without it. Why pages cannot be checked, empty
// when they can; and the same for a library of one of Names, the first that
// opens.
std::string TidyProblem();
std::string TidyProblem(const std::vector<std::string> &Names);
// Where the library is looked for: the name the build linked against first.
std::vector<std::string> TidyLibraryNames();

const char *SeverityName(TPageSeverity Severity);
