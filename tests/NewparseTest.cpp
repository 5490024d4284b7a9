#include <gtest/gtest.h>

#include "parse/Newparse.h"

TEST(Smoke, HtmlTokens)
{
    auto P = THtmlParser::CreateFromText("<b>x</b>");
    EXPECT_EQ(P->FTokenKind, tkTag);
    EXPECT_EQ(P->TokenText(), "b");
}
