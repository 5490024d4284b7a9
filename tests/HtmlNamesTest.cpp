// The table of HTML's names: the elements, their attributes, the value
// keywords, and the named character references both ways.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "parse/HtmlNames.h"

namespace {

// Tells whether List holds Name by comparing each entry with it through ==, so it serves any list
// whose entries compare with a string_view.
template <typename TList>
bool Has(const TList& List, std::string_view Name)
{
    return std::find(List.begin(), List.end(), Name) != List.end();
}

// True when the list rises strictly: adjacent_find stops at the first pair where A is not below B,
// so {"a", "a"} and {"b", "a"} both fail, while an empty or one-entry list passes.
template <typename TList>
bool SortedOnce(const TList& List)
{
    return std::adjacent_find(List.begin(), List.end(), [](auto A, auto B) { return !(A < B); }) == List.end();
}

TEST(HtmlNames, ElementNamesAreSortedOnceAndHoldTheCommonOnes)
{
    const auto Names = HtmlElementNames();
    EXPECT_TRUE(SortedOnce(Names));
    for (const char* Name : {"a", "div", "img", "li", "p", "script", "section", "template", "ul"})
        EXPECT_TRUE(Has(Names, Name)) << Name;
    // Names are held only in lower case, so the upper-case spelling of a known element is not
    // found.
    EXPECT_FALSE(Has(Names, "DIV"));
}

// One element with the attribute names its list must hold and the ones it must not.
struct TAttributeCase {
    const char* Element;
    std::vector<const char*> Present;
    std::vector<const char*> Absent;
};

TEST(HtmlNames, AnElementTakesItsOwnAttributesAndTheGlobalOnes)
{
    const TAttributeCase Cases[] = {
        {"input", {"type", "value", "checked", "placeholder", "class", "id", "style"}, {"href", "colspan"}},
        {"a", {"href", "target", "rel", "download", "title"}, {"src", "checked"}},
        {"img", {"src", "alt", "loading", "srcset", "lang"}, {"href", "action"}},
        {"form", {"action", "method", "enctype", "novalidate"}, {"src"}},
        // An element the table does not know: the global ones.
        {"my-widget", {"class", "id", "hidden"}, {"href", "src"}},
    };
    for (const TAttributeCase& Case : Cases) {
        SCOPED_TRACE(Case.Element);
        // The element's own attributes and the global ones come back as one list, which must
        // itself be sorted with no repeats.
        const std::vector<std::string_view> Names = HtmlAttributesOf(Case.Element);
        EXPECT_TRUE(SortedOnce(Names));
        for (const char* Name : Case.Present)
            EXPECT_TRUE(Has(Names, Name)) << Name;
        for (const char* Name : Case.Absent)
            EXPECT_FALSE(Has(Names, Name)) << Name;
    }
    // An element the table does not know gets exactly the global attributes, so both lists have
    // the same size.
    EXPECT_EQ(HtmlAttributesOf("my-widget").size(), HtmlGlobalAttributes().size());
}

// Keywords are looked up by element and attribute together, so the same attribute can have
// different keywords on different elements.
struct TKeywordCase {
    const char* Element;
    const char* Attribute;
    std::vector<const char*> Present;
    std::vector<const char*> Absent;
};

TEST(HtmlNames, SomeValuesHaveKeywordsByElementAndAttribute)
{
    // An empty string among the absent words checks that an empty value is never offered as a
    // keyword.
    const TKeywordCase Cases[] = {
        {"input", "type", {"checkbox", "text", "email", "submit", "datetime-local"}, {"module", "menu"}},
        {"button", "type", {"button", "reset", "submit"}, {"checkbox"}},
        {"script", "type", {"module", "importmap"}, {"checkbox"}},
        {"ol", "type", {"1", "a", "A", "i", "I"}, {"disc"}},
        {"a", "target", {"_blank", "_self", "_parent", "_top"}, {""}},
        {"a", "rel", {"noopener", "nofollow"}, {}},
        {"link", "rel", {"stylesheet", "icon", "preload"}, {}},
        {"form", "method", {"get", "post", "dialog"}, {}},
        {"div", "dir", {"ltr", "rtl", "auto"}, {""}},
        {"img", "loading", {"lazy", "eager"}, {}},
        {"img", "crossorigin", {"anonymous", "use-credentials"}, {}},
        {"input", "autocomplete", {"off", "email", "current-password"}, {}},
    };
    for (const TKeywordCase& Case : Cases) {
        SCOPED_TRACE(std::string(Case.Element) + " " + Case.Attribute);
        const auto Keywords = HtmlValueKeywords(Case.Element, Case.Attribute);
        EXPECT_FALSE(Keywords.empty());
        for (const char* Word : Case.Present)
            EXPECT_TRUE(Has(Keywords, Word)) << Word;
        for (const char* Word : Case.Absent)
            EXPECT_FALSE(Has(Keywords, Word)) << Word;
    }
    // Free text has none.
    EXPECT_TRUE(HtmlValueKeywords("a", "href").empty());
    EXPECT_TRUE(HtmlValueKeywords("div", "class").empty());
    // "type" has keywords on input, button, script and ol, but none on div, so the element
    // decides.
    EXPECT_TRUE(HtmlValueKeywords("div", "type").empty());
}

TEST(HtmlNames, BooleanAttributes)
{
    for (const char* Name : {"disabled", "checked", "async", "defer", "hidden", "required", "selected"})
        EXPECT_TRUE(IsBooleanAttribute(Name)) << Name;
    // "Disabled" fails because the check is case-sensitive.
    for (const char* Name : {"href", "type", "class", "Disabled"})
        EXPECT_FALSE(IsBooleanAttribute(Name)) << Name;
}

TEST(HtmlNames, NamedReferencesByName)
{
    // 2125 is the count the test expects, so adding or losing any entry shows here.
    EXPECT_EQ(HtmlReferences().size(), 2125u) << "the standard's named character references";
    EXPECT_EQ(HtmlReferenceCharacters("amp"), u"&");
    // "AMP" is a listed name of its own, whereas "EACUTE" below is not, so lookup is by exact
    // spelling.
    EXPECT_EQ(HtmlReferenceCharacters("AMP"), u"&");
    EXPECT_EQ(HtmlReferenceCharacters("nbsp"), u"\u00A0");
    EXPECT_EQ(HtmlReferenceCharacters("eacute"), u"\u00E9");
    EXPECT_EQ(HtmlReferenceCharacters("Eacute"), u"\u00C9");
    // A character beyond U+FFFF comes back as two UTF-16 units.
    EXPECT_EQ(HtmlReferenceCharacters("Afr"), u"\U0001D504");
    EXPECT_EQ(HtmlReferenceCharacters("NotEqualTilde"), u"\u2242\u0338");
    // The name is looked up bare, so "amp;" and "&amp" with their delimiters are unknown.
    for (const char* Unknown : {"", "ampx", "EACUTE", "amp;", "&amp"})
        EXPECT_TRUE(HtmlReferenceCharacters(Unknown).empty()) << Unknown;
}

TEST(HtmlNames, TheNamesOfHtml4)
{
    size_t Count = 0;
    // Adding the bool counts one for each name that passes.
    for (const THtmlReference& Reference : HtmlReferences())
        Count += IsHtml4ReferenceName(Reference.Name);
    EXPECT_EQ(Count, 252u);
    for (const char* Name : {"amp", "nbsp", "eacute", "copy", "hellip", "rarr", "euro"})
        EXPECT_TRUE(IsHtml4ReferenceName(Name)) << Name;
    // "AMP" and "apos" resolve as references but are not counted among these names.
    for (const char* Name : {"copf", "AMP", "NewLine", "apos", "mldr", ""})
        EXPECT_FALSE(IsHtml4ReferenceName(Name)) << Name;
}

TEST(HtmlNames, TheNameWrittenForCharactersIsTheOnePeopleKnow)
{
    const std::pair<std::u16string_view, const char*> Cases[] = {
        {u"&", "amp"},          {u"<", "lt"},           {u"\"", "quot"},     {u"\u00A0", "nbsp"},
        {u"\u00B1", "plusmn"},  {u"\u00F7", "divide"},  {u"\u2026", "hellip"}, {u"\u03B5", "epsilon"},
        {u"\u2192", "rarr"},    {u"\u00E9x", "eacute"}, {u"\u2014", "mdash"}, {u"\U0001D504", "Afr"},
        // A pair with a name before its first character's own.
        {u"\u2242\u0338", "nesim"}, {u"\u2242x", "esim"},
    };
    for (const auto& [Text, Name] : Cases)
        EXPECT_EQ(HtmlReferenceFor(Text).Name, Name);
    // An empty text, an emoji with no reference, U+0080 followed by "1", and a lone high surrogate
    // each give an empty name.
    for (std::u16string_view None : {u"", u"\U0001F600", u"\u00801", u"\xD800"})
        EXPECT_TRUE(HtmlReferenceFor(None).Name.empty());
}

TEST(HtmlNames, EveryReferencesCharactersHaveANameThatStandsForThem)
{
    size_t Checked = 0;
    for (const THtmlReference& Reference : HtmlReferences()) {
        // Written may be another name for the same characters, for example amp for AMP, so the
        // round trip compares characters rather than names.
        const THtmlReference Written = HtmlReferenceFor(Reference.Characters);
        EXPECT_EQ(Written.Characters, Reference.Characters) << Reference.Name;
        EXPECT_EQ(HtmlReferenceCharacters(Written.Name), Reference.Characters) << Reference.Name;
        ++Checked;
    }
    // Shows that the loop visited every reference.
    EXPECT_EQ(Checked, 2125u);
}

} // namespace
