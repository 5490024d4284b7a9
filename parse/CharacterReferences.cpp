/*
 * Converts UTF-16 text to character references and back. ToReferences walks the text one code
 * point at a time and copies characters that need no reference. It writes the rest as a name from
 * HtmlReferenceFor when the Named style finds one, else as a hexadecimal "&#x…;". FromReferences
 * copies the text unit by unit, and at each "&" asks ReadReference to decode a numeric or named
 * reference. A reference that fails any check is copied unchanged. The two directions share only
 * the name lookups of HtmlNames.
 */
#include "parse/CharacterReferences.h"

#include <cstdint>

#include "parse/HtmlNames.h"

namespace {

bool IsHigh(char16_t C)
{
    return C >= 0xD800 && C <= 0xDBFF;
}

bool IsLow(char16_t C)
{
    return C >= 0xDC00 && C <= 0xDFFF;
}

bool IsAsciiAlphanumeric(char16_t C)
{
    return (C >= u'a' && C <= u'z') || (C >= u'A' && C <= u'Z') || (C >= u'0' && C <= u'9');
}

// The character at I, and how many units it takes; a lone surrogate is
// itself.
char32_t CodePointAt(std::u16string_view Text, size_t I, size_t& Units)
{
    if (IsHigh(Text[I]) && I + 1 < Text.size() && IsLow(Text[I + 1])) {
        Units = 2;
        // A high and a low half join into one code point: D83D DE00 gives ((0x3D) << 10) + 0x200 +
        // 0x10000 = 0x1F600.
        return 0x10000 + ((static_cast<char32_t>(Text[I]) - 0xD800) << 10) + (Text[I + 1] - 0xDC00);
    }
    Units = 1;
    return Text[I];
}

bool WrittenAsReference(char32_t C)
{
    // Only lone halves reach this check, since CodePointAt joins valid pairs; they are left as
    // written.
    if (C >= 0xD800 && C <= 0xDFFF)
        return false;
    return C >= 0xA0 || C == u'<' || C == u'>' || C == u'&' || C == u'"';
}

void AppendHex(std::u16string& Out, char32_t C)
{
    Out += u"&#x";
    const char* const Digits = "0123456789ABCDEF";
    std::u16string Hex;
    // The digits come out lowest first, so each one is inserted at the front: 0xE9 yields "9",
    // then "E9", giving "&#xE9;".
    do {
        Hex.insert(Hex.begin(), static_cast<char16_t>(Digits[C % 16]));
        C /= 16;
    } while (C);
    Out += Hex;
    Out += u';';
}

void AppendCodePoint(std::u16string& Out, char32_t C)
{
    // This is the inverse of CodePointAt: 0x1F600 - 0x10000 = 0xF600; 0xF600 >> 10 = 0x3D gives
    // 0xD83D, and 0xF600 & 0x3FF = 0x200 gives 0xDE00.
    if (C >= 0x10000) {
        C -= 0x10000;
        Out += static_cast<char16_t>(0xD800 + (C >> 10));
        Out += static_cast<char16_t>(0xDC00 + (C & 0x3FF));
    } else
        Out += static_cast<char16_t>(C);
}

// What a browser reads a number from 0x80 to 0x9F as: the character that
// Windows-1252 has at that byte; 0 for the five bytes it leaves undefined.
char32_t Windows1252Reading(char32_t C)
{
    static const char16_t Table[32] = {
        0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
    };
    // The caller passes only 0x80 to 0x9F, so the index runs from 0 to 31.
    return Table[C - 0x80];
}

// The character that the number of a numeric reference stands for, 0 where
// it is left as written.
char32_t CharacterOfNumber(char32_t C)
{
    if (C == 0 || C > 0x10FFFF || (C >= 0xD800 && C <= 0xDFFF))
        return 0;
    // This remap comes before the control check, so a zero entry in the table is what rejects an
    // undefined byte.
    if (C >= 0x80 && C <= 0x9F)
        return Windows1252Reading(C);
    if ((C < 0x20 && C != u'\t' && C != u'\n') || C == 0x7F)
        return 0;
    return C;
}

// The reference that begins at Text[I] ("&"): its characters into Out and
// its length, or 0 where none begins there.
size_t ReadReference(std::u16string_view Text, size_t I, std::u16string& Out)
{
    size_t J = I + 1;
    if (J < Text.size() && Text[J] == u'#') {
        ++J;
        const bool Hex = J < Text.size() && (Text[J] == u'x' || Text[J] == u'X');
        if (Hex)
            ++J;
        const size_t Digits = J;
        uint64_t Value = 0;
        for (; J < Text.size(); ++J) {
            const char16_t C = Text[J];
            int Digit = -1;
            if (C >= u'0' && C <= u'9')
                Digit = C - u'0';
            else if (Hex && C >= u'a' && C <= u'f')
                Digit = C - u'a' + 10;
            else if (Hex && C >= u'A' && C <= u'F')
                Digit = C - u'A' + 10;
            if (Digit < 0)
                break;
            // Past any character: stays past it however long it goes on.
            Value = std::min<uint64_t>(Value * (Hex ? 16 : 10) + static_cast<uint64_t>(Digit), 0x110000);
        }
        // Not a reference: no digits ("&#;", "&#x;"), the text ends, or the digits are not
        // followed by ";".
        if (J == Digits || J >= Text.size() || Text[J] != u';')
            return 0;
        const char32_t Character = CharacterOfNumber(static_cast<char32_t>(Value));
        if (!Character)
            return 0;
        AppendCodePoint(Out, Character);
        return J + 1 - I;
    }
    // The longest name is 31 characters ("CounterClockwiseContourIntegral").
    constexpr size_t LongestName = 32;
    std::string Name;
    // Collection stops after 33 characters, one more than any name has, so an overlong run fails
    // the lookup without being read to its end.
    for (; J < Text.size() && IsAsciiAlphanumeric(Text[J]) && Name.size() <= LongestName; ++J)
        Name += static_cast<char>(Text[J]);
    if (Name.empty() || J >= Text.size() || Text[J] != u';')
        return 0;
    const std::u16string_view Characters = HtmlReferenceCharacters(Name);
    if (Characters.empty())
        return 0;
    // A named reference may stand for two characters; both are appended.
    Out += Characters;
    return J + 1 - I;
}

} // namespace

std::u16string ToReferences(std::u16string_view Text, TReferenceStyle Style)
{
    std::u16string Out;
    Out.reserve(Text.size());
    for (size_t I = 0; I < Text.size();) {
        size_t Units = 1;
        const char32_t C = CodePointAt(Text, I, Units);
        if (!WrittenAsReference(C)) {
            // Appends the whole pair, or the single unit.
            Out.append(Text.substr(I, Units));
            I += Units;
            continue;
        }
        if (Style == TReferenceStyle::Named)
            if (const THtmlReference Named = HtmlReferenceFor(Text.substr(I)); !Named.Name.empty()) {
                Out += u'&';
                Out.append(Named.Name.begin(), Named.Name.end());
                Out += u';';
                I += Named.Characters.size();
                continue;
            }
        AppendHex(Out, C);
        I += Units;
    }
    return Out;
}

std::u16string FromReferences(std::u16string_view Text)
{
    std::u16string Out;
    Out.reserve(Text.size());
    for (size_t I = 0; I < Text.size();) {
        if (Text[I] == u'&')
            if (const size_t Length = ReadReference(Text, I, Out)) {
                I += Length;
                continue;
            }
        Out += Text[I++];
    }
    return Out;
}
