// The one mapping between the bytes of a file and the Unicode text of the edit
// control: code page 1252, with its five undefined bytes carried through as the
// C1 controls of the same number, so that every byte comes back as it went in.
#pragma once

#include <string>
#include <string_view>

char16_t Cp1252ToUnicode(unsigned char Byte);
// False when code page 1252 has no byte for Char.
bool UnicodeToCp1252(char16_t Char, unsigned char& Byte);

std::u16string DecodeCp1252(std::string_view Bytes);
// Replaces Bytes with the encoding of Text. On the first character that has no
// byte, returns false with BadIndex at that character and Bytes holding the
// encoding of the characters before it.
bool EncodeCp1252(std::u16string_view Text, std::string& Bytes, size_t& BadIndex);
