/*
 * Translates between command digits and numeric line settings by scanning one small constant table
 * for each setting. Both directions read the same rows, so a digit turned into a value turns back
 * into that digit. Nothing is kept between calls.
 */
#include "sim/SimLineDigits.h"

#include <cstddef>

namespace {

struct DigitValue {
    char cDigit;
    int nValue;
};

// Rate digits of "CB%c%c%c" and of the boot code's "B%c".
constexpr DigitValue kRateDigits[] = {
    {'1', 1200}, {'2', 2400}, {'3', 4800}, {'4', 9600},
    {'5', 19200}, {'6', 38400}, {'7', 57600}, {'8', 115200},
};

// Parity digits: the instrument counts none, even, odd, space, mark.
constexpr DigitValue kParityDigits[] = {
    {'1', 0}, {'2', 2}, {'3', 1}, {'4', 4}, {'5', 3},
};

constexpr DigitValue kStopBitsDigits[] = {
    {'1', 0}, {'2', 2},
};

// An unlisted character gives nullopt and not 0, because 0 is a real result: '1' means parity 0
// and also stop bits 0.
template <size_t N>
std::optional<int> ValueOf(const DigitValue (&table)[N], char c)
{
    for (const DigitValue& row : table) {
        if (row.cDigit == c) return row.nValue;
    }
    return std::nullopt;
}

// The '\0' for an unlisted value ends a C string early, so a caller that builds text has to reckon
// with it; 300 baud has no row, for example.
template <size_t N>
char DigitOf(const DigitValue (&table)[N], int nValue)
{
    for (const DigitValue& row : table) {
        if (row.nValue == nValue) return row.cDigit;
    }
    return '\0';
}

} // namespace

std::optional<int> SimBaudRateFromDigit(char c) { return ValueOf(kRateDigits, c); }
char SimDigitFromBaudRate(int nBaudRate) { return DigitOf(kRateDigits, nBaudRate); }
std::optional<int> SimParityFromDigit(char c) { return ValueOf(kParityDigits, c); }
char SimDigitFromParity(int nParity) { return DigitOf(kParityDigits, nParity); }
std::optional<int> SimStopBitsFromDigit(char c) { return ValueOf(kStopBitsDigits, c); }
char SimDigitFromStopBits(int nStopBits) { return DigitOf(kStopBitsDigits, nStopBits); }
