// What of a page is spelled: the words of its text, comments and the
// attribute values a reader is shown, and nothing of its markup, scripts,
// style sheets, references or addresses; as a table of small pages, and as
// generated pages whose every piece is known to be spelled or not.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "parse/SpellingStretches.h"

namespace {

std::u16string Utf16OfAscii(std::string_view Text)
{
    // Each byte is widened to one UTF-16 unit, which is right only for ASCII. That keeps positions
    // in the UTF-16 line equal to byte positions, so words can be cut straight out of the bytes.
    return {Text.begin(), Text.end()};
}

// The words offered on the lines First..Last of an ASCII page, in order,
// separated by spaces.
std::string WordsOf(const std::string& Page, size_t First = 0, size_t Last = SIZE_MAX)
{
    const TStringPageLines Lines(Page);
    std::string Words;
    std::string Bytes;
    for (const TSpellingStretch& Stretch : SpellingStretchesOf(Lines, First, Last)) {
        Lines.LineBytes(Stretch.Line, Bytes);
        const std::u16string Line = Utf16OfAscii(Bytes);
        // The stretch gives the line and the part of it to look in, and SpellingWordsOf splits
        // that part into words.
        for (const TSpellingWord& Word : SpellingWordsOf(Line, Stretch)) {
            if (!Words.empty())
                Words += ' ';
            Words.append(Bytes, Word.Start, Word.Length);
        }
    }
    return Words;
}

struct TCase {
    const char* Page;
    const char* Words;
};

// Each row of the table below runs as its own test case.
class Spelled : public testing::TestWithParam<TCase> {};

TEST_P(Spelled, AreTheWordsAReaderReads)
{
    EXPECT_EQ(WordsOf(GetParam().Page), GetParam().Words) << GetParam().Page;
}

// The rows also fix what counts as a word. Single letters, words all in capitals, and words with
// digits or underscores are dropped. A hyphen splits a word, quotes around a word are dropped, and
// an apostrophe inside a word is kept. A meta content is spelled only on a meta tag whose name is
// description, in either order and any case. A placeholder is spelled but an input value is not,
// and attributes on an end tag are never spelled.
const TCase Cases[] = {
    // Text and comments
    {"<p>Helo wrold</p>", "Helo wrold"},
    {"plain text only", "plain text only"},
    {"<!-- a coment here -->", "coment here"},
    {"<!-- frist\nsecnod -->after", "frist secnod after"},
    {"<!DOCTYPE html>\n<html>", ""},
    {"<!DOCTYPE html PUBLIC\n \"-//W3C//DTD XHTML\">text", "text"},
    {"<!DOCTYPE html><!-- notte -->", "notte"},
    {"<title>Teh page</title><textarea>sommething</textarea>", "Teh page sommething"},
    // Tag and attribute names, other values
    {"<dvi clas=\"mispeled\">ok</dvi>", "ok"},
    {"<img src=\"fotograph.png\" alt=\"A fotograph\">", "fotograph"},
    {"<a href=\"pagge.html\" title=\"Teh link\">", "Teh link"},
    {"<input placeholder='Yuor name' value='Yuor value'>", "Yuor name"},
    {"<button aria-label=\"Clsoe dialog\" class=\"clsoe\">", "Clsoe dialog"},
    {"<img alt=unquoted src=x>", "unquoted"},
    {"<IMG ALT=\"Uppercase names\">", "Uppercase names"},
    {"</p title=\"enddd tag\">", ""},
    {"<img\n  alt=\"over\n  lines\"\n  src=\"x.png\">", "over lines"},
    // The description of a page, but not other <meta> contents
    {"<meta name=\"description\" content=\"A descripton\">", "descripton"},
    {"<meta content=\"Befor its name\" name=\"Description\">", "Befor its name"},
    {"<meta name=\"keywords\" content=\"kewords here\">", ""},
    {"<div content=\"nott meta\" name=\"description\">", ""},
    // References, special tags, scripts and style sheets
    {"caf&eacute; is tasty", "is tasty"},
    {"Tom &amp; Jerry", "Tom Jerry"},
    {"<img alt=\"caf&eacute; Tom &amp; Jerry\">", "Tom Jerry"},
    {"<#speshul tag> text", "text"},
    {"<script>var mispeled = 'strnig';</script>after", "after"},
    {"<script type=\"text/x-template\">templat wrods</script>", ""},
    {"<script>\nlet a = 'multi';\n// coment\n</script>\nafter", "after"},
    {"<style>.clas { colr: red }</style>tail", "tail"},
    {"<style>\np { colr: red }\n</style>", ""},
    {"<?php ehco 'x'; ?>text", "text"},
    // Words that are not words
    {"visit http://exmaple.com/pagge or www.exmaple.org now", "visit or now"},
    {"mail joe@exmaple.com or see index.htm", "mail or see"},
    {"HTML and CSS", "and"},
    {"mp3 h2o foo_bar words", "words"},
    {"a I x ab", "ab"},
    {"don't 'quoted' it's", "don't quoted it's"},
    {"well-known, end.", "well known end"},
};

INSTANTIATE_TEST_SUITE_P(Table, Spelled, testing::ValuesIn(Cases));

TEST(SpellingWords, TakeLettersBeyondAscii)
{
    // "ï" and "é" count as letters, while "¿", the curly double quotes and "×" do not. A curly
    // apostrophe inside a word stays in the word.
    const std::u16string Line = u"na\u00EFve \u00BFqu\u00E9? \u201Cword\u201D it\u2019s \u00D7";
    const TSpellingStretch Stretch{0, 0, Line.size()};
    std::vector<std::u16string> Words;
    for (const TSpellingWord& Word : SpellingWordsOf(Line, Stretch))
        Words.push_back(Line.substr(Word.Start, Word.Length));
    EXPECT_EQ(Words, (std::vector<std::u16string>{u"na\u00EFve", u"qu\u00E9", u"word", u"it\u2019s"}));
}

TEST(SpellingStretches, OfSomeLinesAreThoseOfTheWholePageOnThem)
{
    const std::string Page = "<p>one</p>\n<img alt=\"twoo\n three\"\n src=x>\n<!-- four\nfive -->\n<script>\nsix\n</script>seven";
    EXPECT_EQ(WordsOf(Page), "one twoo three four five seven");
    EXPECT_EQ(WordsOf(Page, 2, 3), "three");  // begun inside the tag
    EXPECT_EQ(WordsOf(Page, 5, 6), "five");   // begun inside the comment
    EXPECT_EQ(WordsOf(Page, 7, 8), "");       // inside the script
    EXPECT_EQ(WordsOf(Page, 8, 9), "seven");
}

// Generated pages: pieces that are spelled hold words beginning "yes", the
// others words beginning "no"; each piece stands between spaces or line
// breaks. Every "yes" word is offered, and nothing else is.
TEST(SpellingStretches, OfGeneratedPagesAreTheSpelledPieces)
{
    // A fixed seed makes every run build the same pages.
    std::mt19937 Random(2602);
    auto Pick = [&](size_t N) { return static_cast<size_t>(Random() % N); };
    // A word is its prefix followed by one to five random lowercase letters, so no "no" word can
    // begin with "yes".
    auto Word = [&](const char* Prefix) {
        std::string W = Prefix;
        for (size_t I = 0, N = 1 + Pick(5); I < N; ++I)
            W += static_cast<char>('a' + Pick(26));
        return W;
    };
    // A line break comes one time in three, or else a space, so pieces spread over lines and
    // stretches can begin in the middle of a tag, comment or script.
    auto Gap = [&] { return std::string(Pick(3) == 0 ? "\n" : " "); };
    size_t Cases = 0;
    size_t Offered = 0;
    for (int Round = 0; Round < 3000; ++Round) {
        std::string Page;
        std::vector<std::string> Expected;
        // Each page gets one to twelve pieces, each of one of the fourteen kinds below, and each
        // followed by a gap.
        for (size_t Piece = 0, N = 1 + Pick(12); Piece < N; ++Piece) {
            const std::string Yes = Word("yes");
            const std::string No = Word("no");
            switch (Pick(14)) {
            case 0:
                Page += Yes + Gap();
                Expected.push_back(Yes);
                break;
            case 1:
                Page += "<!--" + Gap() + Yes + Gap() + "-->";
                Expected.push_back(Yes);
                break;
            case 2: {
                const char* Names[] = {"alt", "title", "placeholder", "aria-label", "ALT"};
                // The tag and its class are "no" words. One of the attribute names a reader is
                // shown holds the "yes" word, with gaps inside the quotes.
                Page += "<" + No + Gap() + "class=\"" + No + "\"" + Gap() + Names[Pick(5)] + "=\"" + Gap() + Yes +
                        Gap() + "\"" + Gap() + No + "=" + No + ">";
                Expected.push_back(Yes);
                break;
            }
            case 3:
                Page += "<meta" + Gap() + "content=\"" + Yes + "\"" + Gap() + "name=\"description\">";
                Expected.push_back(Yes);
                break;
            case 4:
                Page += "<meta name=\"" + No + "\" content=\"" + No + "\">";
                break;
            case 5:
                Page += "<script>" + Gap() + "var " + No + " = '" + No + "'; //" + No + Gap() + "</script>";
                break;
            case 6:
                Page += "<style>" + Gap() + "." + No + " { " + No + ": " + No + " }" + Gap() + "</style>";
                break;
            case 7:
                Page += "&" + No + ";";
                break;
            case 8:
                Page += "<#" + No + Gap() + No + ">";
                break;
            case 9:
                Page += "http://" + No + ".com/" + No + Gap();
                break;
            case 10:
                Page += "<!DOCTYPE" + Gap() + No + ">";
                break;
            case 11:
                Page += "</" + No + ">";
                break;
            case 12:
                Page += "<a href='" + No + "'" + Gap() + "title='" + Yes + "'>";
                Expected.push_back(Yes);
                break;
            case 13:
                Page += Gap();
                break;
            }
            Page += Gap();
        }
        std::string ExpectedWords;
        for (const std::string& W : Expected)
            ExpectedWords += (ExpectedWords.empty() ? "" : " ") + W;
        ASSERT_EQ(WordsOf(Page), ExpectedWords) << Page;
        // Read from any line, the words of a stretch of lines are the same.
        const size_t LineCount = std::count(Page.begin(), Page.end(), '\n') + 1;
        const size_t First = Pick(LineCount);
        const size_t Last = First + Pick(LineCount - First + 1);
        std::string Bytes;
        const TStringPageLines Lines(Page);
        std::string Whole;
        for (const TSpellingStretch& S : SpellingStretchesOf(Lines, 0, LineCount))
            if (S.Line >= First && S.Line < Last) {
                Lines.LineBytes(S.Line, Bytes);
                for (const TSpellingWord& W : SpellingWordsOf(Utf16OfAscii(Bytes), S))
                    Whole += (Whole.empty() ? "" : " ") + Bytes.substr(W.Start, W.Length);
            }
        ASSERT_EQ(WordsOf(Page, First, Last), Whole) << Page << "\nlines " << First << ".." << Last;
        ++Cases;
        Offered += Expected.size();
    }
    // The counts show that the generator did offer words.
    std::printf("%zu generated pages, %zu words offered\n", Cases, Offered);
}

// Random bytes never crash the reader, and every word offered is letters.
TEST(SpellingStretches, OfRandomBytesHoldOnlyLetters)
{
    std::mt19937 Random(26);
    // Markup signs, carriage returns, tabs, letters, digits and address signs together make
    // unfinished tags, comments, references and addresses likely.
    const std::string Alphabet = "<>/=\"'!-&;#? \n\r\tabcXYZ19.@:_{}";
    for (int Round = 0; Round < 5000; ++Round) {
        std::string Page;
        // The page holds 0 to 79 characters, so an empty page is tried too.
        for (size_t I = 0, N = Random() % 80; I < N; ++I)
            Page += Alphabet[Random() % Alphabet.size()];
        const TStringPageLines Lines(Page);
        std::string Bytes;
        for (const TSpellingStretch& S : SpellingStretchesOf(Lines, 0, Lines.LineCount())) {
            Lines.LineBytes(S.Line, Bytes);
            // Every stretch must lie inside its line. Every character of every word must be a
            // letter or an apostrophe.
            ASSERT_LE(S.Start + S.Length, Bytes.size()) << Page;
            for (const TSpellingWord& W : SpellingWordsOf(Utf16OfAscii(Bytes), S))
                for (size_t I = W.Start; I < W.Start + W.Length; ++I)
                    ASSERT_TRUE(IsSpellingLetter(Bytes[I]) || Bytes[I] == '\'') << Page;
        }
    }
}

}  // namespace
