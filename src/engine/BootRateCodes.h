#pragma once
// The rate codes of the session's baud rate: the digit of the boot code's rate command
// ("B4" for 9600) and the same digit as the rate of the serial-parameter command ("CB411").

#include <optional>

struct BootRateCode {
    int nBaudRate;
    char cDigit;
};

inline constexpr BootRateCode kBootRateCodes[] = {
    {1200, '1'}, {2400, '2'}, {4800, '3'}, {9600, '4'},
    {19200, '5'}, {38400, '6'}, {57600, '7'}, {115200, '8'},
};

// The rate the engine moves the instrument to for the boot code and after it, and where the
// instrument keeps its rate: it always has a code.
inline constexpr int kEngineBaseRate = 9600;

// The digit for nBaudRate; none for a rate outside the table.
constexpr std::optional<char> BootRateDigit(int nBaudRate)
{
    for (const BootRateCode& code : kBootRateCodes) {
        if (code.nBaudRate == nBaudRate) return code.cDigit;
    }
    return std::nullopt;
}
