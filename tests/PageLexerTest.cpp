// The page tokenizer: tables of (page, runs) for the markup a browser's
// tokenizer reads differently from a tag-by-tag scan, raw text and where it
// ends, script types; then the properties that the editor's colouring by
// line state rests on, over generated pages: a page read line by line from
// saved states is read as a whole, and recolouring from an edited line until
// a line ends in its old state gives what colouring the new page afresh
// gives.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "parse/PageLexer.h"

namespace {

// The letter that marks each kind in the expected strings. Text gives 0, so plain text is written
// bare. The '?' after the switch covers values outside the listed kinds.
char MarkOf(TPageToken Kind)
{
    switch (Kind) {
    case TPageToken::Text:
        return 0;
    case TPageToken::Tag:
        return 'T';
    case TPageToken::SpecialTag:
        return 'X';
    case TPageToken::Comment:
        return 'C';
    case TPageToken::Entity:
        return 'E';
    case TPageToken::CssWord:
        return 'W';
    case TPageToken::CssGroup:
        return 'G';
    case TPageToken::CssComment:
        return 'M';
    case TPageToken::ScriptComment:
        return 'J';
    case TPageToken::ScriptString:
        return 'S';
    case TPageToken::ScriptNumber:
        return 'N';
    case TPageToken::ScriptRegExp:
        return 'R';
    case TPageToken::ScriptKeyword:
        return 'K';
    }
    return '?';
}

// Records the runs and checks the sink's contract: no run is empty, and two runs in a row never
// share a kind, so the lexer must merge neighbours of one kind itself.
class TCollect : public TPageSink {
public:
    void Run(TPageToken Kind, std::string_view Text) override
    {
        EXPECT_FALSE(Text.empty());
        if (!FRuns.empty()) {
            EXPECT_NE(FRuns.back().first, Kind) << "two runs of one kind in a row";
        }
        FRuns.emplace_back(Kind, std::string(Text));
    }
    std::vector<std::pair<TPageToken, std::string>> FRuns;
};

// The page with each coloured run written as X(run).
std::string Marked(std::string_view Page)
{
    // Scans the whole page from the start state. For example, "<p>x" gives "T(<p>)x".
    TCollect Sink;
    TPageLexer().Scan(Page, Sink);
    std::string Out, Joined;
    for (const auto& [Kind, Text] : Sink.FRuns) {
        Joined += Text;
        if (const char Mark = MarkOf(Kind))
            Out += std::string(1, Mark) + "(" + Text + ")";
        else
            Out += Text;
    }
    // The runs, joined, must be the page exactly, with no byte dropped, repeated or reordered.
    EXPECT_EQ(Joined, Page);
    return Out;
}

struct TCase {
    const char* Page;
    const char* Runs;
};

// Each failing case is reported with its page.
void ExpectCases(std::initializer_list<TCase> Cases)
{
    for (const TCase& Case : Cases)
        EXPECT_EQ(Marked(Case.Page), Case.Runs) << Case.Page;
}

// The kind of every byte of Page, read whole.
std::vector<TPageToken> KindsWhole(std::string_view Page, TPageState& State)
{
    // Expands each run into one entry per byte. This lets the whole scan and the line-by-line scan
    // be compared byte for byte, even where they split their runs differently.
    class TKinds : public TPageSink {
    public:
        void Run(TPageToken Kind, std::string_view Text) override { FKinds.insert(FKinds.end(), Text.size(), Kind); }
        std::vector<TPageToken> FKinds;
    } Sink;
    // The lexer starts from State and hands its end state back through it, so that callers can
    // compare the state after a whole page.
    TPageLexer Lexer(State);
    Lexer.Scan(Page, Sink);
    State = Lexer.State();
    return Sink.FKinds;
}

// Splits after each '\n' and keeps it with its line. A last line without a line feed is kept, a
// "\r\n" line keeps its '\r', and an empty page gives no lines. For example, "a\nb" gives "a\n"
// and "b".
std::vector<std::string_view> LinesOf(std::string_view Page)
{
    std::vector<std::string_view> Lines;
    while (!Page.empty()) {
        const size_t Feed = Page.find('\n');
        const size_t Length = Feed == std::string_view::npos ? Page.size() : Feed + 1;
        Lines.push_back(Page.substr(0, Length));
        Page.remove_prefix(Length);
    }
    return Lines;
}

// Each line's byte kinds through ScanPageLine, from the state the line
// before ended in.
std::vector<TPageToken> KindsByLine(std::string_view Page, TPageState& State)
{
    std::vector<TPageToken> Kinds;
    for (const std::string_view Line : LinesOf(Page)) {
        // ScanPageLine leaves State at the line's end state, and that state starts the next line.
        const std::vector<TPageRun> Runs = ScanPageLine(Line, State);
        uint32_t At = 0;
        for (const TPageRun& Run : Runs) {
            // Start counts from the line's beginning, and runs must follow each other with no gap.
            EXPECT_EQ(Run.Start, At);
            Kinds.insert(Kinds.end(), Run.Length, Run.Kind);
            At += Run.Length;
        }
        // The runs must cover every byte of the line.
        EXPECT_EQ(At, Line.size());
    }
    return Kinds;
}

// Pieces of pages: every opening and closing of markup, raw text, style
// sheet and script token that changes what follows, in random order.
const std::vector<std::string> PagePieces = {
    "<p>", "</p>", "<P class=\"a>b\">", "<a href='", "'", "\"", ">", "<", "</", "/", "<!--", "-->", "--!>", "-",
    "<!DOCTYPE html>", "<?php ", "?>", "<#x a=\"", "<script>", "</script>", "</SCRIPT >", "<SCRIPT type=\"module\">",
    "<script type=\"text/template\">", "<script language=\"vbscript\">", "<script\ntype=\n\"text/java\nscript\">",
    "<script type = ' application/ld+json\n'>", "<style>", "</style>", "<textarea>", "</textarea>", "<title>",
    "</title>", "<xmp>", "</xmp>", "&amp;", "&", "text", " ", "\n", "\n", "\r\n", "\t", "/*", "*/", "{", "}", "`",
    "${", "'s'", "/re/", "//", "x = 1 / 2", "ul > li", "--", "<!--<script>", "=", "a=b", "\\", "\\\n", "return ",
    "é", "<script>x</script>", "<plaintext>", "x.", "catch", "...",
};

// Joins between 1 and 80 pieces, using the same draws as the Generated helper in the colouring
// tests.
std::string GeneratedPage(std::mt19937& Random)
{
    std::string Page;
    const size_t Count = 1 + Random() % 80;
    for (size_t I = 0; I < Count; ++I)
        Page += PagePieces[Random() % PagePieces.size()];
    return Page;
}

} // namespace

TEST(PageLexer, EndsTagsWhereBrowsersDo)
{
    // A '>' inside a quoted value does not end a tag. "</" followed by a space or digit makes a
    // bogus comment, shown as C, while "</>" is a tag.
    ExpectCases({
        {"<p title=\"a>b\">x</p>", "T(<p title=\"a>b\">)xT(</p>)"},
        {"<a href='x>y' class=z>t", "T(<a href='x>y' class=z>)t"},
        // A quote starts a value only after "=".
        {"<a b\"c>d\">", "T(<a b\"c>)d\">"},
        {"<a b=c\"d>e\">", "T(<a b=c\"d>)e\">"},
        {"<a b = \"c>d\" e>f", "T(<a b = \"c>d\" e>)f"},
        {"<a\nhref=\"x\ny\">z", "T(<a\nhref=\"x\ny\">)z"},
        {"<p title=\"a>b\" />x", "T(<p title=\"a>b\" />)x"},
        {"</p title=\"a>b\">x", "T(</p title=\"a>b\">)x"},
        // A "<" that starts no tag is text.
        {"a < b and c<3 &amp; d<-e", "a < b and c<3 E(&amp;) d<-e"},
        {"x <= y, z < 1", "x <= y, z < 1"},
        {"</>x</ x>y</3>", "T(</>)xC(</ x>)yC(</3>)"},
        {"a</", "a</"},
        {"a<", "a<"},
    });
}

TEST(PageLexer, KeepsTheLooksOfCommentsSpecialTagsAndEntities)
{
    // "<!-->" and "<!--->" end at once, and "--!>" also ends a comment. CDATA looks like a
    // comment, and "<?" and "<#" open special tags. Neighbouring entities merge into one E run,
    // and an entity inside a value stays part of its tag.
    ExpectCases({
        {"<!DOCTYPE html>x", "C(<!DOCTYPE html>)x"},
        {"<!-- a > b -->x", "C(<!-- a > b -->)x"},
        {"<!-->x", "C(<!-->)x"},
        {"<!--->x", "C(<!--->)x"},
        {"<!-- a --!> b", "C(<!-- a --!>) b"},
        {"<!--!> x -->y", "C(<!--!> x -->)y"},
        {"<!-- a\n--\n> b -->c", "C(<!-- a\n--\n> b -->)c"},
        {"<![CDATA[x]]>y", "C(<![CDATA[x]]>)y"},
        {"<?php echo \"a>b\"; ?>x", "X(<?php echo \"a>b\"; ?>)x"},
        {"<?xml version=\"1.0\"?>\n<a>", "X(<?xml version=\"1.0\"?>)\nT(<a>)"},
        {"<#include file=\"a>b\">x", "X(<#include file=\"a>b\">)x"},
        {"&amp;&#169;&x;& a&b c;", "E(&amp;&#169;&x;)& a&b c;"},
        {"<p a=\"&amp;\">", "T(<p a=\"&amp;\">)"},
    });
}

TEST(PageLexer, ReadsTheTextOfScriptsStylesTextareasAndTitlesToTheirOwnEndTag)
{
    // Only a matching end tag, in any case and followed by whitespace or '>', ends raw text; this
    // holds inside a script string or a style sheet comment too. Textareas and titles still show
    // entities, xmp shows none, and plaintext never ends. "<script/>" opens a script, while
    // "<scripts>" does not.
    ExpectCases({
        {"<script>for (i = 0; i < n; i++) { s += \"<b>\"; }</script>x",
         "T(<script>)K(for) (i = N(0); i < n; i++) { s += S(\"<b>\"); }T(</script>)x"},
        {"<SCRIPT>if (a<b) x=\"<b>\"</SCRIPT>", "T(<SCRIPT>)K(if) (a<b) x=S(\"<b>\")T(</SCRIPT>)"},
        // The end tag ends the script even inside a string.
        {"<script>s = \"</script>\"; t = 1</script>", "T(<script>)s = S(\")T(</script>)\"; t = 1T(</script>)"},
        {"<script>a</scriptx>b</script\t>", "T(<script>)a</scriptx>bT(</script\t>)"},
        {"<script>a</script", "T(<script>)a</script"},
        {"<!-- <script> -->x < y", "C(<!-- <script> -->)x < y"},
        {"<textarea><b>&lt;</b></textarea>", "T(<textarea>)<b>E(&lt;)</b>T(</textarea>)"},
        {"<title>A <i>b</i> &amp; c</TITLE >", "T(<title>)A <i>b</i> E(&amp;) cT(</TITLE >)"},
        {"<xmp><b>&amp;</xmp>", "T(<xmp>)<b>&amp;T(</xmp>)"},
        {"<plaintext><b>x</b></plaintext>&amp;\n<p>", "T(<plaintext>)<b>x</b></plaintext>&amp;\n<p>"},
        {"<script>var a = 1;\n", "T(<script>)K(var) a = N(1);\n"},
        {"<style>ul > li { color: red } /* note */</style>",
         "T(<style>)W(ul >) W(li )G({ color: red }) M(/* note */)T(</style>)"},
        {"<style>/* </style> */</style>", "T(<style>)M(/* )T(</style>) */T(</style>)"},
        {"<style>a { b: c }\n\\x }</style>", "T(<style>)W(a )G({ b: c })\n\\W(x )}T(</style>)"},
        {"<script/>x = 1</script>", "T(<script/>)x = N(1)T(</script>)"},
        {"<scripts>x = 1</scripts>", "T(<scripts>)x = 1T(</scripts>)"},
    });
}

TEST(PageLexer, ColoursOnlyScriptsOfJavaScriptOrJsonAsScripts)
{
    // Type and language are compared with case ignored and surrounding spaces trimmed. An empty
    // type gives way to the language, and anything after ';' or inside a space does not match.
    // "text/javascript1.5" is coloured but "1.6" is not. A type attribute with no value counts as
    // a script.
    ExpectCases({
        {"<script type=\"text/template\"><b>{{x}}</b></script>", "T(<script type=\"text/template\">)<b>{{x}}</b>T(</script>)"},
        {"<script type=\"module\"><!-- x</script>", "T(<script type=\"module\">)<!-- xT(</script>)"},
        {"<script type=\"application/ld+json\">{\"a\": 1}</script>",
         "T(<script type=\"application/ld+json\">){S(\"a\"): N(1)}T(</script>)"},
        {"<script type=importmap>{\"a\": 1}</script>", "T(<script type=importmap>){S(\"a\"): N(1)}T(</script>)"},
        {"<script language=\"JavaScript\">x = 1</script>", "T(<script language=\"JavaScript\">)x = N(1)T(</script>)"},
        {"<script language=\"VBScript\">x = 1</script>", "T(<script language=\"VBScript\">)x = 1T(</script>)"},
        {"<script language=\"\">x = 1</script>", "T(<script language=\"\">)x = N(1)T(</script>)"},
        {"<script type=\"\" language=\"vbscript\">x = 1</script>",
         "T(<script type=\"\" language=\"vbscript\">)x = N(1)T(</script>)"},
        {"<script type=\" TEXT/JavaScript \">x = 1</script>", "T(<script type=\" TEXT/JavaScript \">)x = N(1)T(</script>)"},
        {"<script type=\"text/javascript; charset=utf-8\">x = 1</script>",
         "T(<script type=\"text/javascript; charset=utf-8\">)x = 1T(</script>)"},
        {"<script type=\"text/java script\">x = 1</script>", "T(<script type=\"text/java script\">)x = 1T(</script>)"},
        {"<script type=\"text/javascript1.5\">x = 1</script>", "T(<script type=\"text/javascript1.5\">)x = N(1)T(</script>)"},
        {"<script type=\"text/javascript1.6\">x = 1</script>", "T(<script type=\"text/javascript1.6\">)x = 1T(</script>)"},
        // The first of two type attributes counts.
        {"<script type=module type=text/plain><!--x</script>", "T(<script type=module type=text/plain>)<!--xT(</script>)"},
        {"<script type>x = 1</script>", "T(<script type>)x = N(1)T(</script>)"},
        {"<div type=\"text/plain\">x = 1</div>", "T(<div type=\"text/plain\">)x = 1T(</div>)"},
    });
}

TEST(PageLexer, EndsAScriptInsideItsOwnCommentOnlyOutsideAScriptOpenedThere)
{
    // From these cases, "</script>" inside a "<!--" ends the script only when no "<script>" has
    // followed the "<!--" and the comment has not closed; "<!-->" closes it at once.
    ExpectCases({
        {"<script><!-- document.write(\"<script>x</script>\") --></script>y",
         "T(<script>)J(<!-- document.write(\"<script>x</script>\") -->)T(</script>)y"},
        {"<script>document.write(\"<script>x</script>\")</script>y",
         "T(<script>)document.write(S(\"<script>x)T(</script>)\")T(</script>)y"},
        {"<script><!--\n</script>x", "T(<script>)J(<!--)\nT(</script>)x"},
        {"<script><!--><script></script>x", "T(<script>)J(<!--><script>)T(</script>)x"},
        {"<script><!--<script>\n--></script>x", "T(<script>)J(<!--<script>)\nJ(-->)T(</script>)x"},
    });
}

TEST(PageLexer, ReadsGeneratedPagesLineByLineAsWhole)
{
    std::mt19937 Random(2023);
    int Cases = 0;
    for (; Cases < 5000; ++Cases) {
        const std::string Page = GeneratedPage(Random);
        // Both scans start from the default state, which is the state at the start of a page.
        TPageState Whole, ByLine;
        ASSERT_EQ(KindsWhole(Page, Whole), KindsByLine(Page, ByLine)) << Page;
        // The state after the last line must also match, not only the byte kinds.
        ASSERT_EQ(Whole, ByLine) << Page;
        // Runs the sink's checks and the covering check on the same page.
        Marked(Page);
    }
    EXPECT_EQ(Cases, 5000);
}

TEST(PageLexer, RecolouringFromAnEditedLineUntilALineEndsAsBeforeGivesAFreshColouring)
{
    // The editor's rule, kept here in its simplest form: a state per line
    // end; after an edit, recolour from the edited line and stop at the
    // first line behind the edit that ends in the state it ended in before.
    struct TColoured {
        // Lines are copies, not views, because Text is edited in place between colourings.
        std::vector<std::string> Lines;
        std::vector<std::vector<TPageRun>> Runs;
        std::vector<TPageState> Ends;
    };
    // Colours a page from scratch, each line from the state the line before ended in. This gives
    // both the expected result and the starting point.
    const auto Fresh = [](const std::string& Page) {
        TColoured C;
        TPageState State;
        for (const std::string_view Line : LinesOf(Page)) {
            C.Lines.emplace_back(Line);
            C.Runs.push_back(ScanPageLine(Line, State));
            C.Ends.push_back(State);
        }
        return C;
    };
    std::mt19937 Random(35);
    int Edits = 0;
    size_t Recoloured = 0, Total = 0;
    for (int Page = 0; Page < 100; ++Page) {
        std::string Text;
        // Eight generated pages, each ended by a line feed.
        for (int I = 0; I < 8; ++I)
            Text += GeneratedPage(Random) + "\n";
        TColoured Shown = Fresh(Text);
        for (int Edit = 0; Edit < 30; ++Edit, ++Edits) {
            // At may equal the size, so an edit can insert at the very end. Cut is at most 11
            // bytes and is clipped to the bytes left; for example, with a size of 100 and At 95,
            // Cut is at most 5.
            const size_t At = Random() % (Text.size() + 1);
            const size_t Cut = std::min<size_t>(Random() % 12, Text.size() - At);
            // Two edits in three insert one piece, and the rest only delete.
            const std::string Insert = Random() % 3 ? PagePieces[Random() % PagePieces.size()] : "";
            // Lines before the edit keep their colouring and states.
            const size_t FirstLine = static_cast<size_t>(std::count(Text.begin(), Text.begin() + At, '\n'));
            // The old line where the cut text ended.
            const size_t OldLastLine = FirstLine + static_cast<size_t>(std::count(Text.begin() + At, Text.begin() + At + Cut, '\n'));
            Text.replace(At, Cut, Insert);
            const std::vector<std::string_view> NewLines = LinesOf(Text);
            // The new line where the inserted text ends.
            const size_t NewLastLine = FirstLine + static_cast<size_t>(std::count(Insert.begin(), Insert.end(), '\n'));
            TColoured Next;
            Next.Lines.assign(NewLines.begin(), NewLines.end());
            Next.Runs.assign(Shown.Runs.begin(), Shown.Runs.begin() + std::min(FirstLine, Shown.Runs.size()));
            Next.Ends.assign(Shown.Ends.begin(), Shown.Ends.begin() + std::min(FirstLine, Shown.Ends.size()));
            // The first line starts from the default state, and any other line starts from the
            // kept end state of the line before it.
            TPageState State = FirstLine ? Next.Ends.back() : TPageState();
            size_t Line = FirstLine;
            for (; Line < NewLines.size(); ++Line) {
                Next.Runs.push_back(ScanPageLine(NewLines[Line], State));
                Next.Ends.push_back(State);
                ++Recoloured;
                // New lines after the edit sit OldLastLine - NewLastLine lines from their old
                // place. For example, deleting one line feed maps new line L to old line L + 1.
                // The value is only used once Line has reached NewLastLine.
                const size_t OldLine = Line - NewLastLine + OldLastLine;
                // Stopping needs four things: the line is at or past the edited text, the old line
                // exists, its old end state equals the new one, and as many lines follow it in the
                // old page as in the new, so the rest can be reused line for line.
                if (Line >= NewLastLine && OldLine < Shown.Ends.size() && Shown.Ends[OldLine] == State &&
                    Shown.Lines.size() - OldLine == NewLines.size() - Line)
                    break;
            }
            // After an early stop, the old runs and states behind the matching line are taken over
            // without rescanning.
            if (Line < NewLines.size()) {
                const size_t OldLine = Line - NewLastLine + OldLastLine;
                Next.Runs.insert(Next.Runs.end(), Shown.Runs.begin() + OldLine + 1, Shown.Runs.end());
                Next.Ends.insert(Next.Ends.end(), Shown.Ends.begin() + OldLine + 1, Shown.Ends.end());
            }
            // Total counts every line that a full recolouring would have scanned, for the bound
            // below.
            Total += NewLines.size();
            const TColoured Expected = Fresh(Text);
            ASSERT_EQ(Next.Runs, Expected.Runs) << "edit " << Edits << " of " << Text;
            ASSERT_EQ(Next.Ends, Expected.Ends) << "edit " << Edits;
            Shown = std::move(Next);
        }
    }
    // 100 pages, with 30 edits on each.
    EXPECT_EQ(Edits, 3000);
    // The rule recolours a small part of the page, or it would be no rule.
    EXPECT_LT(Recoloured, Total / 2);
}

TEST(PageStates, NumberEqualStatesAlikeAndOthersApart)
{
    // A new table already holds the default state, as number 0.
    TPageStates States;
    EXPECT_EQ(States.Size(), 1u);
    EXPECT_EQ(States.NumberOf(TPageState()), 0);
    EXPECT_EQ(States[0], TPageState());
    // The end states of the lines of generated pages: a number names the
    // state it was given for, and states are equal exactly when numbers are.
    std::mt19937 Random(4);
    std::vector<TPageState> Seen;
    std::vector<int32_t> Numbers;
    for (int Page = 0; Page < 200; ++Page) {
        TPageState State;
        for (const std::string_view Line : LinesOf(GeneratedPage(Random))) {
            ScanPageLine(Line, State);
            Seen.push_back(State);
            // NumberOf gives an existing number to a state it has seen before and, judging by the
            // checks below, a new number to an unseen one.
            Numbers.push_back(States.NumberOf(State));
        }
    }
    for (size_t I = 0; I < Seen.size(); ++I) {
        ASSERT_EQ(States[Numbers[I]], Seen[I]);
        // Pairs are compared only within a window of 50 states, which keeps the check to about 50
        // comparisons per state.
        for (size_t J = I + 1; J < std::min(Seen.size(), I + 50); ++J)
            ASSERT_EQ(Numbers[I] == Numbers[J], Seen[I] == Seen[J]) << I << " " << J;
    }
    // More than 10 distinct states, but fewer than one per four line ends: line ends repeat
    // states, and equal states share one number.
    EXPECT_GT(States.Size(), 10u);
    EXPECT_LT(States.Size(), Seen.size() / 4);
}

TEST(PageLexer, BytesOfUtf16TextStandInOneForOne)
{
    std::string Bytes;
    // Each UTF-16 unit becomes one byte, and units outside ASCII become 0x81. So 'é' gives one
    // byte, and '€' together with the surrogate pair of the emoji gives three.
    PageBytesOf(u"<p a=\"é\">€\U0001F600</p>", Bytes);
    EXPECT_EQ(Bytes, "<p a=\"\x81\">\x81\x81\x81</p>");
}
