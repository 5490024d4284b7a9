// The JavaScript tokenizer: tables of (script, tokens) for each kind it
// tells apart, regular expressions against division, templates nested in
// templates, the state that carries a script from one line to the next, and
// generated scripts read whole and line by line.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "parse/JsLexer.h"

namespace {

char MarkOf(TJsToken Kind)
{
    switch (Kind) {
    case TJsToken::Comment:
        return 'C';
    case TJsToken::String:
        return 'S';
    case TJsToken::Number:
        return 'N';
    case TJsToken::RegExp:
        return 'R';
    case TJsToken::Keyword:
        return 'K';
    default:
        return 0;
    }
}

// The script with each coloured token written as X(token), X its kind's
// letter; white space, names and punctuation as they are. The tokens laid
// end to end must be the script.
std::string Marked(std::string_view Script, TJsState State = {})
{
    std::string Out, Joined;
    TJsLexer Lexer(Script, State);
    while (Lexer.ReadToken()) {
        const std::string_view Token = Lexer.TokenText();
        EXPECT_FALSE(Token.empty());
        Joined += Token;
        if (const char Mark = MarkOf(Lexer.Kind()))
            Out += std::string(1, Mark) + "(" + std::string(Token) + ")";
        else
            Out += Token;
    }
    EXPECT_EQ(Joined, Script);
    return Out;
}

struct TCase {
    const char* Script;
    const char* Tokens;
};

void ExpectCases(std::initializer_list<TCase> Cases, bool Module = false)
{
    for (const TCase& Case : Cases) {
        TJsState State;
        State.Module = Module;
        EXPECT_EQ(Marked(Case.Script, State), Case.Tokens) << Case.Script;
    }
}

// The kind of every byte of Script read whole, and read line by line from
// the state each line ends in.
std::vector<TJsToken> KindsWhole(std::string_view Script, TJsState& State)
{
    std::vector<TJsToken> Kinds;
    TJsLexer Lexer(Script, State);
    while (Lexer.ReadToken())
        Kinds.insert(Kinds.end(), Lexer.TokenText().size(), Lexer.Kind());
    return Kinds;
}

std::vector<TJsToken> KindsByLine(std::string_view Script, TJsState& State)
{
    std::vector<TJsToken> Kinds;
    while (!Script.empty()) {
        const size_t Feed = Script.find('\n');
        const size_t Length = Feed == std::string_view::npos ? Script.size() : Feed + 1;
        TJsState Saved = State;  // what an editor keeps for the line's end
        std::vector<TJsToken> Line = KindsWhole(Script.substr(0, Length), Saved);
        Kinds.insert(Kinds.end(), Line.begin(), Line.end());
        State = Saved;
        Script.remove_prefix(Length);
    }
    return Kinds;
}

} // namespace

TEST(JsLexer, TellsRegularExpressionsFromDivisionByTheTokenBefore)
{
    ExpectCases({
        {"a = b / c / d", "a = b / c / d"},
        {"x = /re/g.test(s)", "x = R(/re/g).test(s)"},
        {"f(a) / 2 / 1", "f(a) / N(2) / N(1)"},
        {"a[0] / b / c", "a[N(0)] / b / c"},
        {"return /a+/.test(s)", "K(return) R(/a+/).test(s)"},
        {"if (/^a/.test(s)) x = 1", "K(if) (R(/^a/).test(s)) x = N(1)"},
        {"typeof /x/", "K(typeof) R(/x/)"},
        {"this / 2 / 1", "K(this) / N(2) / N(1)"},
        {"x++ / 2 / 1", "x++ / N(2) / N(1)"},
        {"y-- / 2 / 1", "y-- / N(2) / N(1)"},
        {"'s' / 2 / 1", "S('s') / N(2) / N(1)"},
        {"#p / 2 / 1", "#p / N(2) / N(1)"},
        {"a = [/x/, /y/]", "a = [R(/x/), R(/y/)]"},
        {"r = /[/]\\//i", "r = R(/[/]\\//i)"},
        {"r = /a\\/b/", "r = R(/a\\/b/)"},
        // No closing "/" on the line: a division sign after all.
        {"a = / b\nc", "a = / b\nc"},
        {"s = a.split(/,\\s*/); t = b / 2 / 3", "s = a.split(R(/,\\s*/)); t = b / N(2) / N(3)"},
    });
}

TEST(JsLexer, ReadsStringsTheirEscapesAndLineContinuations)
{
    ExpectCases({
        {"s = 'it\\'s' + \"<b>\"", "s = S('it\\'s') + S(\"<b>\")"},
        {"s = \"a\\\\\" + 'b'", "s = S(\"a\\\\\") + S('b')"},
        // A line break ends a string left open; a backslash before it carries it on.
        {"'abc\nd", "S('abc)\nd"},
        {"'a\\\nb' + 1", "S('a\\\nb') + N(1)"},
        {"'a\\\r\nb' + 1", "S('a\\\r\nb') + N(1)"},
        {"\"</script>\"", "S(\"</script>\")"},
    });
}

TEST(JsLexer, ReadsTemplatesWithSubstitutionsNestedInThem)
{
    ExpectCases({
        {"`a${b}c`", "S(`a${)bS(}c`)"},
        {"`${ {a:1}.a }`", "S(`${) {a:N(1)}.a S(}`)"},
        {"`a${`b${c}d`}e`", "S(`a${)S(`b${)cS(}d`)S(}e`)"},
        {"`x\ny` / 2 / 1", "S(`x\ny`) / N(2) / N(1)"},
        {"`\\`${x}\\${y}`", "S(`\\`${)xS(}\\${y}`)"},
        {"f(`${a}`) / 2 / 1", "f(S(`${)aS(}`)) / N(2) / N(1)"},
        // After "${" a "/" starts a regular expression.
        {"`${/x/.source}`", "S(`${)R(/x/).sourceS(}`)"},
    });
}

TEST(JsLexer, ReadsNumbersInEveryNotation)
{
    ExpectCases({
        {"0x1F 0b101 0o17 017 1_000 10n 0xFFn", "N(0x1F) N(0b101) N(0o17) N(017) N(1_000) N(10n) N(0xFFn)"},
        {"1.5e-3 .5 2E+10 3e8 1.", "N(1.5e-3) N(.5) N(2E+10) N(3e8) N(1.)"},
        {"1..toString() a.b", "N(1.).toString() a.b"},
        {"x1 = 2e", "x1 = N(2)e"},
    });
}

TEST(JsLexer, ReadsCommentsAndTheHtmlLikeOnesOfClassicScripts)
{
    ExpectCases({
        {"a // b\nc", "a C(// b)\nc"},
        {"a // b\r\nc", "a C(// b)\r\nc"},
        {"/* a\nb */x", "C(/* a\nb */)x"},
        {"/*/ a */", "C(/*/ a */)"},
        {"<!-- hide\nx = 1\n--> shown", "C(<!-- hide)\nx = N(1)\nC(--> shown)"},
        {"  --> at the start", "  C(--> at the start)"},
        {"/* c */ --> after a comment", "C(/* c */) C(--> after a comment)"},
        {"x --> y", "x --> y"},
        {"a < !--b", "a < !--b"},
    });
    // Module scripts and data blocks have neither.
    ExpectCases({{"<!-- x\n--> y", "<!-- x\n--> y"}}, true);
}

TEST(JsLexer, ColoursKeywordsAndLeavesOtherNamesPlain)
{
    ExpectCases({
        {"const x = new Foo; let y = null", "K(const) x = K(new) Foo; K(let) y = K(null)"},
        {"async function* g() { yield await x }", "K(async) K(function)* g() { K(yield) K(await) x }"},
        {"a instanceof B && c in d", "a K(instanceof) B && c K(in) d"},
        {"iff constant $if _do do_ café", "iff constant $if _do do_ café"},
        // A keyword after "." names a property; after "..." it is a keyword.
        {"p.then(f).catch(g).finally(h)", "p.then(f).catch(g).finally(h)"},
        {"x.default / 2 / 1", "x.default / N(2) / N(1)"},
        {"a?.delete(k) + a . new", "a?.delete(k) + a . new"},
        {"[...this.items, ...new Set(a)]", "[...K(this).items, ...K(new) Set(a)]"},
    });
}

TEST(JsLexer, LeavesTheStateOfATokenThatGoesOnToTheNextLine)
{
    struct TRow {
        const char* Line;
        TJsState::TMode Mode;
        bool RegExpAllowed;
        size_t Substitutions;
    };
    const TRow Rows[] = {
        {"x = 1 /* open\n", TJsState::TMode::BlockComment, false, 0},
        {"s = 'a\\\n", TJsState::TMode::SingleQuoted, false, 0},
        {"s = \"a\\\r\n", TJsState::TMode::DoubleQuoted, false, 0},
        {"t = `a\n", TJsState::TMode::Template, false, 0},
        {"t = `a${ {\n", TJsState::TMode::Code, true, 1},
        {"t = `${`${x}`}${\n", TJsState::TMode::Code, true, 1},
        {"f(x)\n", TJsState::TMode::Code, false, 0},
        {"return\n", TJsState::TMode::Code, true, 0},
    };
    for (const TRow& Row : Rows) {
        TJsState State;
        KindsWhole(Row.Line, State);
        EXPECT_EQ(State.Mode, Row.Mode) << Row.Line;
        EXPECT_EQ(State.RegExpAllowed, Row.RegExpAllowed) << Row.Line;
        EXPECT_EQ(State.Substitutions.Size(), Row.Substitutions) << Row.Line;
    }
    // Where a template's substitution holds a brace of its own, "}" closes
    // that brace first.
    TJsState State;
    KindsWhole("t = `a${ {\n", State);
    EXPECT_EQ(Marked("b: 1 } }`/2/", State), "b: N(1) } S(}`)/N(2)/");
    // A string carried on to a line that is empty ends there, in no token
    // of its own.
    TJsState Carried;
    KindsWhole("s = 'a\\\n", Carried);
    EXPECT_EQ(Marked("\nx = /re/", Carried), "\nx = R(/re/)");
    // A "." at a line's end makes the next line's first name a property.
    TJsState Dotted;
    KindsWhole("promise\n  .then(f).\n", Dotted);
    EXPECT_EQ(Marked("  catch(e)", Dotted), "  catch(e)");
}

TEST(JsLexer, HoldsTemplatesNestedDeeperThanItKeepsInPlace)
{
    // Forty templates, each in the substitution of the one before, each
    // substitution with braces of its own, opened and closed a line at a
    // time: the state at each line's end copies and compares whole.
    std::string Script;
    for (int I = 0; I < 40; ++I)
        Script += "`" + std::to_string(I) + "${ {{\n";
    for (int I = 0; I < 40; ++I)
        Script += "}} }`\n";
    Script += "x = /re/";
    TJsState Whole, ByLine;
    EXPECT_EQ(KindsWhole(Script, Whole), KindsByLine(Script, ByLine));
    EXPECT_EQ(Whole, ByLine);
    EXPECT_EQ(Whole.Substitutions.Size(), 0u);
    EXPECT_TRUE(Marked(Script).ends_with("}`)\nx = R(/re/)")) << Marked(Script);

    TJsState Deep;
    KindsWhole(Script.substr(0, Script.find("}}")), Deep);
    ASSERT_EQ(Deep.Substitutions.Size(), 40u);
    const TJsState Copy = Deep;
    EXPECT_EQ(Copy, Deep);
    TJsState Shallower = Deep;
    KindsWhole("}} }`\n", Shallower);
    EXPECT_NE(Shallower, Deep);
    EXPECT_EQ(Shallower.Substitutions.Size(), 39u);
}

TEST(JsLexer, BracesComparedByNestingNotByHowTheyAreHeld)
{
    // Three hundred braces no longer fit in place; closing them again must
    // give a state equal to one that never held them.
    TJsState Many, Few;
    KindsWhole("`${" + std::string(300, '{'), Many);
    KindsWhole(std::string(300, '}'), Many);
    KindsWhole("`${", Few);
    EXPECT_EQ(Many, Few);
    KindsWhole("{", Few);
    EXPECT_NE(Many, Few);
}

TEST(JsLexer, ReadsGeneratedScriptsLineByLineAsWhole)
{
    // Pieces that open and close every kind of token, and the ones that
    // decide what a "/" is, in random order.
    const std::vector<std::string> Pieces = {
        "a", "b1", " ", "  ", "\n", "\r\n", "\t", "/", "/", "/", "/re/g", "(", ")", "[", "]", "{", "}", "'", "\"",
        "`", "${", "\\", "\\\n", "'s'", "\"d\"", "/*", "*/", "//", "<!--", "-->", "--", "++", "0x1F", "1.5e3",
        ".5", "10n", "return ", "this", "typeof ", "=", "+", "<", ">", "#p", "*", "x.y", ";", ",", "é", ".", "...", "catch",
    };
    std::mt19937 Random(23);
    int Cases = 0;
    for (; Cases < 3000; ++Cases) {
        std::string Script;
        const size_t Count = 1 + Random() % 60;
        for (size_t I = 0; I < Count; ++I)
            Script += Pieces[Random() % Pieces.size()];
        TJsState Whole, ByLine;
        Whole.Module = ByLine.Module = Cases % 3 == 0;
        ASSERT_EQ(KindsWhole(Script, Whole), KindsByLine(Script, ByLine)) << Script;
        ASSERT_EQ(Whole, ByLine) << Script;
        // The tokens are the script, whatever it holds.
        TJsState Again;
        Marked(Script, Again);
    }
    EXPECT_EQ(Cases, 3000);
}

TEST(JsLexer, EveryByteLandsInOneTokenWhateverTheBytes)
{
    std::mt19937 Random(7);
    for (int Case = 0; Case < 2000; ++Case) {
        std::string Bytes(Random() % 200, '\0');
        for (char& C : Bytes)
            C = static_cast<char>(Random() % 4 == 0 ? "/\\'\"`${}*\n\r<!->"[Random() % 16] : Random() % 256);
        TJsState State;
        Marked(Bytes, State);
    }
}
