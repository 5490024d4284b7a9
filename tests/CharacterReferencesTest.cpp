// Characters to character references and back.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "parse/CharacterReferences.h"
#include "parse/HtmlNames.h"

namespace {

std::string Utf8(std::u16string_view Text)
{
    std::string Out;
    for (char16_t C : Text) {
        if (C < 0x80 && C >= 0x20)
            Out += static_cast<char>(C);
        else {
            char Hex[12];
            std::snprintf(Hex, sizeof Hex, "\\u%04X", static_cast<unsigned>(C));
            Out += Hex;
        }
    }
    return Out;
}

struct TCase {
    std::u16string_view Text;
    std::u16string_view Expected;
};

TEST(CharacterReferences, ToNamedReferences)
{
    const TCase Cases[] = {
        {u"café", u"caf&eacute;"},
        {u"a < b & c > \"d\" 'e'", u"a &lt; b &amp; c &gt; &quot;d&quot; 'e'"},
        {u"&amp;", u"&amp;amp;"},
        {u"\u00A0\u00A9\u2014\u2026", u"&nbsp;&copy;&mdash;&hellip;"},
        {u"\U0001D504", u"&Afr;"},
        // A pair with a name of its own
        {u"\u2242\u0338", u"&nesim;"},
        // No name: a number
        {u"\U0001F600", u"&#x1F600;"},
        {u"\u4E2D", u"&#x4E2D;"},
        // Left alone: ASCII, tabs and line breaks, C1 controls, a lone surrogate
        {u"fj =\t\n\r'#;", u"fj =\t\n\r'#;"},
        {u"\u0080\u009F", u"\u0080\u009F"},
        {u"a\xD800" u"b\xDC00", u"a\xD800" u"b\xDC00"},
        {u"", u""},
    };
    for (const TCase& Case : Cases)
        EXPECT_EQ(Utf8(ToReferences(Case.Text, TReferenceStyle::Named)), Utf8(Case.Expected)) << Utf8(Case.Text);
}

TEST(CharacterReferences, ToNumericReferences)
{
    const TCase Cases[] = {
        {u"café", u"caf&#xE9;"},
        {u"<&>\"'", u"&#x3C;&#x26;&#x3E;&#x22;'"},
        {u"\U0001F600!", u"&#x1F600;!"},
        {u"\u2242\u0338", u"&#x2242;&#x338;"},
        {u"\u00A0", u"&#xA0;"},
        {u"\uFFFF\U0010FFFF", u"&#xFFFF;&#x10FFFF;"},
        {u"\u0085 \xDBFF", u"\u0085 \xDBFF"},
    };
    for (const TCase& Case : Cases)
        EXPECT_EQ(Utf8(ToReferences(Case.Text, TReferenceStyle::Numeric)), Utf8(Case.Expected)) << Utf8(Case.Text);
}

TEST(CharacterReferences, FromReferences)
{
    const TCase Cases[] = {
        {u"caf&eacute;", u"café"},
        {u"&#xE9;&#XE9;&#233;&#x0000E9;", u"éééé"},
        {u"&#x1F600; &#128512;", u"\U0001F600 \U0001F600"},
        {u"&lt;p&gt; &amp; &quot;", u"<p> & \""},
        {u"&AMP;&Eacute;&eacute;", u"&Éé"},
        {u"&nesim;&NotEqualTilde;", u"\u2242\u0338\u2242\u0338"},
        // Read once
        {u"&amp;lt;", u"&lt;"},
        {u"&&amp;", u"&&"},
        // Unknown names, names without ";" and what is no reference: left alone
        {u"&foo; &Copy; &copy &copyx; &amp", u"&foo; &Copy; &copy &copyx; &amp"},
        {u"& amp; &; &#; &#x; &#xG; &#65 &#x41", u"& amp; &; &#; &#x; &#xG; &#65 &#x41"},
        {u"&#65;&#x62;", u"Ab"},
        // Numbers that are no character of a page: left as written
        {u"&#0;&#xD800;&#xDFFF;&#x110000;&#99999999999999999999;", u"&#0;&#xD800;&#xDFFF;&#x110000;&#99999999999999999999;"},
        {u"&#1;&#x7F;&#13;&#x1B;", u"&#1;&#x7F;&#13;&#x1B;"},
        {u"&#9;&#10;", u"\t\n"},
        // As browsers read the numbers of Windows-1252
        {u"&#x80;&#150;&#x9F;", u"\u20AC\u2013\u0178"},
        {u"&#x81;&#x8D;", u"&#x81;&#x8D;"},
        {u"&#x10FFFF;", u"\U0010FFFF"},
    };
    for (const TCase& Case : Cases)
        EXPECT_EQ(Utf8(FromReferences(Case.Text)), Utf8(Case.Expected)) << Utf8(Case.Text);
}

// Random texts of the characters that matter here: markup characters,
// references already written, characters with names and pairs, characters
// with none, C1 controls, lone surrogates, ASCII.
std::u16string RandomText(std::mt19937& Random)
{
    static const std::u16string_view Pieces[] = {
        u"&", u"<", u">", u"\"", u"'", u";", u"#", u"x", u"a", u" ", u"\n", u"\t", u"1",
        u"&amp;", u"&lt", u"&#x41;", u"&#65", u"&copy", u"&eacute;", u"&#0;", u"&foo;",
        u"\u00A0", u"\u00E9", u"\u2242", u"\u0338", u"\u2242\u0338", u"\u20D2", u"\u0080", u"\u009F",
        u"\U0001F600", u"\U0001D504", u"\xD800", u"\xDC00", u"\uFFFD", u"\uFFFF",
    };
    const auto& References = HtmlReferences();
    std::u16string Text;
    const int Length = std::uniform_int_distribution<int>(0, 24)(Random);
    for (int I = 0; I < Length; ++I) {
        switch (std::uniform_int_distribution<int>(0, 3)(Random)) {
        case 0:
            Text += References[std::uniform_int_distribution<size_t>(0, References.size() - 1)(Random)].Characters;
            break;
        case 1:
            Text += static_cast<char16_t>(std::uniform_int_distribution<int>(0, 0xFFFF)(Random));
            break;
        default:
            Text += Pieces[std::uniform_int_distribution<size_t>(0, std::size(Pieces) - 1)(Random)];
        }
    }
    return Text;
}

TEST(CharacterReferences, EveryTextComesBackExactlyFromItsReferences)
{
    std::mt19937 Random(24);
    constexpr int Texts = 20000;
    int Checked = 0;
    for (int I = 0; I < Texts; ++I) {
        const std::u16string Text = RandomText(Random);
        for (TReferenceStyle Style : {TReferenceStyle::Named, TReferenceStyle::Numeric}) {
            const std::u16string Written = ToReferences(Text, Style);
            ASSERT_EQ(Utf8(FromReferences(Written)), Utf8(Text)) << Utf8(Written);
            // What is written holds no markup character but the "&" of a
            // reference, and nothing from U+00A0 up but a lone surrogate.
            for (size_t J = 0; J < Written.size(); ++J) {
                const char16_t C = Written[J];
                ASSERT_TRUE(C != u'<' && C != u'>' && C != u'"') << Utf8(Written);
                ASSERT_TRUE(C < 0xA0 || (C >= 0xD800 && C <= 0xDFFF)) << Utf8(Written);
            }
            ++Checked;
        }
    }
    EXPECT_EQ(Checked, 2 * Texts);
}

} // namespace
