// The special tags "<#...>" that a document uses, found by the HTML tokenizer.
#pragma once

#include <string>

#include "parse/Newparse.h"

// What the special tags are collected into. The special tag editor's list box
// is one: its IndexOf compares without regard to case.
class TTagList {
public:
    virtual ~TTagList() = default;
    // The index of Tag, or -1 when the list does not hold it.
    virtual int IndexOf(const std::string& Tag) const = 0;
    virtual void Add(const std::string& Tag) = 0;
};

// Adds "<#" + text + ">" of every special tag in Stream, read from its current
// position, that Tags does not hold yet, in the order of the document. Tags is
// not cleared. A tokenizer error (EParserError) goes to the caller.
void ExtractSpecialTags(TStream& Stream, TTagList& Tags, TLineLimit Limit = TLineLimit::llBuffer);
