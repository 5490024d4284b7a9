// UTF-16 text as its bytes hold it, read a unit at a time where it lies, so
// that a large page need not be decoded before its text is scanned.
#pragma once

#include <cstddef>
#include <string_view>

class TUtf16Bytes {
public:
    using value_type = char16_t;
    static constexpr size_t npos = std::string_view::npos;

    // Bytes without the byte order mark; a last odd byte is no unit.
    TUtf16Bytes(std::string_view Bytes, bool BigEndian) : FBytes(Bytes), FLowByte(BigEndian ? 1 : 0) {}

    size_t size() const { return FBytes.size() / 2; }

    char16_t operator[](size_t I) const
    {
        const auto Low = static_cast<unsigned char>(FBytes[2 * I + FLowByte]);
        const auto High = static_cast<unsigned char>(FBytes[2 * I + 1 - FLowByte]);
        return static_cast<char16_t>(High << 8 | Low);
    }

    // The first unit Unit, which is below U+0100, at or after From: its low
    // byte found among the bytes, where it is a unit's low byte and the
    // unit's high byte is zero.
    size_t find(char16_t Unit, size_t From = 0) const
    {
        for (size_t At = FBytes.find(static_cast<char>(Unit), 2 * From); At != npos;
             At = FBytes.find(static_cast<char>(Unit), At + 1)) {
            const size_t Pair = At ^ 1;  // the other byte of the unit
            if (At % 2 == FLowByte && Pair < FBytes.size() && FBytes[Pair] == 0)
                return At / 2;
        }
        return npos;
    }

private:
    std::string_view FBytes;
    size_t FLowByte;
};
