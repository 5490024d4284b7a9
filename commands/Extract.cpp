/*
 * Walks the HTML tokenizer over the stream to its end and adds each special tag, rebuilt as
 * "<#text>", that the list does not already hold.
 */
#include "commands/Extract.h"

#include "parse/Newparse.h"

void ExtractSpecialTags(TStream& Stream, TTagList& Tags, TLineLimit Limit)
{
    const auto Parser = TEnhHtmlParser::Create(Stream, Limit);
    while (Parser->FTokenKind != tkEnd) {
        if (Parser->FTokenKind == tkSpecialTag) {
            const std::string Tag = "<#" + Parser->TokenText() + ">";
            if (Tags.IndexOf(Tag) == -1)
                Tags.Add(Tag);
        }
        Parser->ReadToken();
    }
}
