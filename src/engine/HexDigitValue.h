#pragma once
// The value of a character as a hexadecimal digit (either case), -1 for any other: one look-up
// per character, as every character of the image passes here during the download.

#include <array>
#include <cstdint>

inline constexpr std::array<int8_t, 256> kHexDigitValues = [] {
    std::array<int8_t, 256> values{};
    values.fill(-1);
    for (int i = 0; i < 10; ++i) values['0' + i] = static_cast<int8_t>(i);
    for (int i = 0; i < 6; ++i) {
        values['A' + i] = static_cast<int8_t>(10 + i);
        values['a' + i] = static_cast<int8_t>(10 + i);
    }
    return values;
}();

inline int HexDigitValue(char c) { return kHexDigitValues[static_cast<unsigned char>(c)]; }
