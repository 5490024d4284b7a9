// The extraction of the special tags a document uses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "commands/Extract.h"
#include "parse/Newparse.h"
#include "base/Classes.h"

namespace {

// A list that, like the dialog's list box, finds a tag without regard to case.
class TCaselessList : public TTagList {
public:
    // Lowers both the held item and Tag, then returns the position of the first match, so
    // "<#Title>" finds "<#title>". Returns -1 when nothing matches; the third row of Extractions
    // expects only the first spelling of a tag to be kept.
    int IndexOf(const std::string& Tag) const override
    {
        for (size_t I = 0; I < FItems.size(); ++I)
            if (Lower(FItems[I]) == Lower(Tag))
                return static_cast<int>(I);
        return -1;
    }
    void Add(const std::string& Tag) override { FItems.push_back(Tag); }

    // Public so that each test can compare the collected tags, in their order, with the expected
    // vector.
    std::vector<std::string> FItems;

private:
    static std::string Lower(std::string S)
    {
        // The lambda takes an unsigned char because std::tolower is undefined for negative char
        // values, which bytes above 127 would give.
        std::transform(S.begin(), S.end(), S.begin(), [](unsigned char C) { return std::tolower(C); });
        return S;
    }
};

struct TExtraction {
    const char* Name;
    std::string Html;
    std::vector<std::string> Tags;
};

const TExtraction Extractions[] = {
    {"a document without special tags", "<html><b>x</b> &amp; <!-- c --></html>", {}},
    {"in the order of the document", "<#b> <p> <#a>x</p>", {"<#b>", "<#a>"}},
    {"a tag met again in another case is left out", "<#title> <#Title>\r\n<#TITLE> <#Title>", {"<#title>"}},
    {"attributes, spaces and line breaks are kept", "<#link href=\"a\"> <#link href=\"b\">\r\n<# x\r\n y >",
     {"<#link href=\"a\">", "<#link href=\"b\">", "<# x\r\n y >"}},
    {"an empty special tag", "<#>", {"<#>"}},
    {"a special tag inside a comment is part of the comment", "<!-- <#hidden> --><#shown>", {"<#shown>"}},
    {"an unclosed special tag runs to the end", "x <#open", {"<#open>"}},
};

TEST(ExtractSpecialTags, ListsEachSpecialTagOnce)
{
    for (const TExtraction& Row : Extractions) {
        SCOPED_TRACE(Row.Name);
        TStringStream Stream(Row.Html);
        TCaselessList Tags;
        ExtractSpecialTags(Stream, Tags);
        EXPECT_EQ(Tags.FItems, Row.Tags);
    }
}

TEST(ExtractSpecialTags, ReadsFromTheStreamsPositionAndAddsToWhatTheListHolds)
{
    TStringStream Stream("<#skipped> <#Kept> <#new>");
    // "<#skipped>" is 10 bytes and a space follows it, so position 11 is the "<" of "<#Kept>". The
    // list already holds that tag as "<#kept>", so only "<#new>" is added.
    Stream.SetPosition(11);
    TCaselessList Tags;
    Tags.Add("<#kept>");
    ExtractSpecialTags(Stream, Tags);
    EXPECT_EQ(Tags.FItems, (std::vector<std::string>{"<#kept>", "<#new>"}));
}

TEST(ExtractSpecialTags, PassesATokenizerErrorOnWithTheTagsFoundBeforeIt)
{
    std::string Html = "<#first>\r\n";
    // 1500 copies of "ab " make a second line of 4500 bytes. The tokenizer fails on that line
    // before "<#after>" is reached.
    for (int I = 0; I < 1500; ++I)
        Html += "ab ";
    Html += "<#after>";
    TStringStream Stream(Html);
    TCaselessList Tags;
    try {
        ExtractSpecialTags(Stream, Tags);
        ADD_FAILURE() << "no error";
    } catch (const EParserError& E) {
        EXPECT_STREQ(E.what(), "Line too long on line 2");
    }
    EXPECT_EQ(Tags.FItems, std::vector<std::string>{"<#first>"});
}

} // namespace
