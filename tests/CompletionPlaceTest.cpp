// What completion offers where: the place at the caret read through the page
// tokenizer, and the names that fit it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parse/CompletionPlace.h"

namespace {

using TKind = TCompletionPlace::TKind;

// The place at the "|" of Page, read from the page's start.
TCompletionPlace PlaceOf(std::string_view Page)
{
    // If the page has no "|", find gives npos and the whole page is read; a fresh TPageState means
    // reading starts outside any tag.
    return CompletionPlaceAt(Page.substr(0, Page.find('|')), TPageState());
}

std::vector<std::string> Names(std::string_view Page)
{
    // Each name is copied into a string so the list compares directly with a vector of expected
    // strings.
    std::vector<std::string> Out;
    for (std::string_view Name : CompletionsFor(PlaceOf(Page)))
        Out.emplace_back(Name);
    return Out;
}

bool Has(const std::vector<std::string>& List, std::string_view Name)
{
    return std::find(List.begin(), List.end(), Name) != List.end();
}

// Element and Attribute are expected in lower case, while Word keeps the case as typed.
struct TPlaceCase {
    const char* Page;
    TKind Kind;
    const char* Word;
    const char* Element;
    const char* Attribute;
};

TEST(CompletionPlace, WhatIsBeingTypedWhere)
{
    // Names are lower-cased but the word is not: "<ul>\n  <L" gives Word "L" and Element "l". In
    // an attribute value only the last space-separated token is the word, as "nor" after
    // "noopener". A reference inside a value keeps the element but has no attribute. A ";" ends a
    // reference, so "&amp;" offers nothing.
    const TPlaceCase Cases[] = {
        {"<|", TKind::Element, "", "", ""},
        {"<p>a <d|", TKind::Element, "d", "d", ""},
        {"<ul>\n  <L|", TKind::Element, "L", "l", ""},
        {"<div class=\"x\" |", TKind::Attribute, "", "div", ""},
        {"<input ty|", TKind::Attribute, "ty", "input", ""},
        {"<INPUT Value=3 TY|", TKind::Attribute, "TY", "input", ""},
        {"<img\n  src=x.png\n  lo|", TKind::Attribute, "lo", "img", ""},
        {"<input disabled |", TKind::Attribute, "", "input", ""},
        {"<input\n  type=\"che|", TKind::Value, "che", "input", "type"},
        {"<a target='_b|", TKind::Value, "_b", "a", "target"},
        {"<a rel=\"noopener nor|", TKind::Value, "nor", "a", "rel"},
        {"<form method=|", TKind::Value, "", "form", "method"},
        {"<form method=p|", TKind::Value, "p", "form", "method"},
        {"<FORM METHOD=\"|", TKind::Value, "", "form", "method"},
        {"<p>Tom &a|", TKind::Reference, "a", "", ""},
        {"<p>&|", TKind::Reference, "", "", ""},
        {"x &amp; y &|", TKind::Reference, "", "", ""},
        {"<a href=\"?x=1&am|", TKind::Reference, "am", "a", ""},
        // Nothing inside a script, a style sheet or a comment
        {"<script>var a = '<|", TKind::None, "", "", ""},
        {"<script>\nif (a &|", TKind::None, "", "", ""},
        {"<style>p { content: '<|", TKind::None, "", "", ""},
        {"<style>\np { content: '&am|", TKind::None, "", "", ""},
        {"<!-- <|", TKind::None, "", "", ""},
        {"<!--\n &am|", TKind::None, "", "", ""},
        // nor in an end tag, in text or after a tag
        {"<div></d|", TKind::None, "", "", ""},
        {"<div title=\"a\">text|", TKind::None, "", "", ""},
        {"<p>a|", TKind::None, "", "", ""},
        {"a & b|", TKind::None, "", "", ""},
        {"<p>&amp;|", TKind::None, "", "", ""},
        // but after a script or comment has ended
        {"<script>if (a < b) x();</script>\n<|", TKind::Element, "", "", ""},
        {"<!-- <b> -->&nb|", TKind::Reference, "nb", "", ""},
    };
    for (const TPlaceCase& Case : Cases) {
        SCOPED_TRACE(Case.Page);
        const TCompletionPlace Place = PlaceOf(Case.Page);
        EXPECT_EQ(Place.Kind, Case.Kind);
        EXPECT_EQ(Place.Word, Case.Word);
        EXPECT_EQ(Place.Element, Case.Element);
        EXPECT_EQ(Place.Attribute, Case.Attribute);
        // Start indexes the whole page, not the part cut at "|": for "<input ty|" it is 7, and the
        // word's length from there must give "ty".
        if (Place.Kind != TKind::None) {
            EXPECT_EQ(std::string_view(Case.Page).substr(Place.Start, Place.Word.size()), Case.Word);
        }
    }
}

TEST(CompletionPlace, AValueKnowsItsQuote)
{
    // Quote is the character that opened the value, and 0 where the value is unquoted or nothing
    // follows the "=".
    EXPECT_EQ(PlaceOf("<a target=\"|").Quote, '"');
    EXPECT_EQ(PlaceOf("<a target='_|").Quote, '\'');
    EXPECT_EQ(PlaceOf("<a target=_|").Quote, 0);
    EXPECT_EQ(PlaceOf("<a target=|").Quote, 0);
}

TEST(CompletionPlace, ATagBegunBeforeTheTextReadIsNotGuessedAt)
{
    // Read from the second line on, the tag's start unseen.
    const std::string Page = "<input\n type=\"che";
    // Scanning "<input\n" (the first 7 characters) leaves the state inside a tag whose name the
    // text read afterwards never sees.
    TPageState State;
    ScanPageLine(Page.substr(0, 7), State);
    ASSERT_TRUE(State.InTag());
    EXPECT_EQ(CompletionPlaceAt(std::string_view(Page).substr(7), State).Kind, TKind::None);
}

struct TNamesCase {
    const char* Page;
    // The expected list must match exactly, order included.
    std::vector<const char*> Expected;  // all of them, in order
};

TEST(CompletionPlace, TheNamesThatFit)
{
    // Element, attribute and value names match regardless of case ("TAB" gives "table", "P" gives
    // "post"). Reference names list those of the typed case first: "&Eac" gives "Eacute" before
    // "eacute", and "&eac" the other way round. Values free to be anything, unknown names and
    // anything inside a script give an empty list.
    const TNamesCase Cases[] = {
        {"<bl|", {"blink", "blockquote"}},
        {"<TAB|", {"table"}},
        {"<input ty|", {"type"}},
        {"<form me|", {"method"}},
        {"<input\n  type=\"che|", {"checkbox"}},
        {"<button type=\"|", {"button", "menu", "reset", "submit"}},
        {"<ol type=|", {"1", "A", "I", "a", "i"}},
        {"<a target='_|", {"_blank", "_parent", "_self", "_top"}},
        {"<a rel=\"noopener nor|", {"noreferrer"}},
        {"<form method=\"P|", {"post"}},
        {"<p dir=\"|", {"auto", "ltr", "rtl"}},
        {"<img loading=\"|", {"eager", "lazy"}},
        {"<script type=\"|", {"importmap", "module", "text/javascript"}},
        {"<p>&hel|", {"hellip"}},
        {"<p>&Eac|", {"Eacute", "eacute"}},
        {"<p>&eac|", {"eacute", "Eacute"}},
        {"<p>&amp|", {"amp", "AMP"}},
        // HTML 4's names before the others of the same case
        {"<p>&cop|", {"copy", "copf", "coprod", "copysr", "COPY", "Copf", "Coproduct"}},
        // Free values and names nobody has
        {"<a href=\"|", {}},
        {"<div class=\"|", {}},
        {"<qq|", {}},
        {"<p>&qq|", {}},
        {"<script>\n<b|", {}},
    };
    for (const TNamesCase& Case : Cases) {
        SCOPED_TRACE(Case.Page);
        const std::vector<std::string> Expected(Case.Expected.begin(), Case.Expected.end());
        EXPECT_EQ(Names(Case.Page), Expected);
    }
}

TEST(CompletionPlace, AnElementsAttributesWithTheGlobalOnes)
{
    // An element's list holds both its own attributes and the global ones, and no other element's.
    const std::vector<std::string> Input = Names("<input |");
    for (const char* Name : {"type", "value", "checked", "name", "class", "id", "style", "title"})
        EXPECT_TRUE(Has(Input, Name)) << Name;
    EXPECT_FALSE(Has(Input, "href"));
    const std::vector<std::string> A = Names("<a\n |");
    EXPECT_TRUE(Has(A, "href"));
    EXPECT_TRUE(Has(A, "class"));
    EXPECT_FALSE(Has(A, "checked"));
    const std::vector<std::string> Elements = Names("<|");
    for (const char* Name : {"a", "div", "img", "li", "p", "span", "table", "ul"})
        EXPECT_TRUE(Has(Elements, Name)) << Name;
    // With nothing typed after "&", every reference name is offered, which is well over 2000.
    EXPECT_GT(Names("<p>&|").size(), 2000u);
}

} // namespace
