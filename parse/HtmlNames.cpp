/*
 * Answers questions about HTML names from the static arrays of HtmlNameTables. It returns spans
 * over whole tables, and finds rows with binary searches over tables sorted by their key. An
 * element's attributes are the global list merged with that element's slice of the shared
 * Attributes array. Keyword lists are slices of Keywords found through a row, and references are
 * rows found by name or by characters. Each lookup depends on its table being sorted by the key it
 * compares.
 */
#include "parse/HtmlNames.h"

#include <algorithm>
#include <iterator>

#include "parse/HtmlNameTables.h"

namespace {

using namespace HtmlNameTables;

template <typename T, size_t N>
std::span<const T> Span(const T (&Array)[N])
{
    // Views the whole array without copying it.
    return {Array, N};
}

} // namespace

std::span<const std::string_view> HtmlElementNames()
{
    return Span(ElementNames);
}

std::span<const std::string_view> HtmlGlobalAttributes()
{
    return Span(GlobalAttributes);
}

std::vector<std::string_view> HtmlAttributesOf(std::string_view Element)
{
    std::vector<std::string_view> Names(std::begin(GlobalAttributes), std::end(GlobalAttributes));
    // Needs ElementAttributes sorted by Element; a row's First and Count select its slice of
    // Attributes.
    const auto Row = std::lower_bound(std::begin(ElementAttributes), std::end(ElementAttributes), Element,
                                      [](const TElementAttributes& R, std::string_view E) { return R.Element < E; });
    if (Row != std::end(ElementAttributes) && Row->Element == Element) {
        const std::span<const std::string_view> Own(Attributes + Row->First, Row->Count);
        Names.insert(Names.end(), Own.begin(), Own.end());
        // Sorting and removing duplicates lists an attribute that is both global and the element's
        // own only once; for an unknown element the global list is returned in table order.
        std::sort(Names.begin(), Names.end());
        Names.erase(std::unique(Names.begin(), Names.end()), Names.end());
    }
    return Names;
}

std::span<const std::string_view> HtmlValueKeywords(std::string_view Element, std::string_view Attribute)
{
    const auto Find = [&](std::string_view E) -> const TValueKeywords* {
        // The key is the (Element, Attribute) pair, so the table must be sorted by that pair.
        const auto Row = std::lower_bound(std::begin(ValueKeywords), std::end(ValueKeywords), std::pair(E, Attribute),
                                          [](const TValueKeywords& R, const std::pair<std::string_view, std::string_view>& Key) {
                                              return std::pair(R.Element, R.Attribute) < Key;
                                          });
        return Row != std::end(ValueKeywords) && Row->Element == E && Row->Attribute == Attribute ? &*Row : nullptr;
    };
    // An element's own list before the one for any element.
    const TValueKeywords* Row = Find(Element);
    if (!Row)
        Row = Find("*");
    if (!Row)
        return {};
    return {Keywords + Row->First, Row->Count};
}

bool IsBooleanAttribute(std::string_view Attribute)
{
    return std::binary_search(std::begin(BooleanAttributes), std::end(BooleanAttributes), Attribute);
}

std::span<const THtmlReference> HtmlReferences()
{
    return Span(References);
}

bool IsHtml4ReferenceName(std::string_view Name)
{
    return std::binary_search(std::begin(Html4ReferenceNames), std::end(Html4ReferenceNames), Name);
}

std::u16string_view HtmlReferenceCharacters(std::string_view Name)
{
    const auto Row = std::lower_bound(std::begin(References), std::end(References), Name,
                                      [](const TReference& R, std::string_view N) { return R.Name < N; });
    return Row != std::end(References) && Row->Name == Name ? Row->Characters : std::u16string_view();
}

THtmlReference HtmlReferenceFor(std::u16string_view Text)
{
    // The pairs that have names begin with a character that may have one of
    // its own: look for the longer first.
    for (size_t Length : {size_t(4), size_t(3), size_t(2), size_t(1)}) {
        if (Length > Text.size())
            continue;
        const std::u16string_view Key = Text.substr(0, Length);
        const auto Row = std::lower_bound(std::begin(PreferredReferences), std::end(PreferredReferences), Key,
                                          [](const TReference& R, std::u16string_view K) { return R.Characters < K; });
        if (Row != std::end(PreferredReferences) && Row->Characters == Key)
            return {Row->Name, Row->Characters};
    }
    return {};
}
