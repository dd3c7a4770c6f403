#pragma once
// The rates the engine can move the instrument to, with the digit that names each in the
// serial-parameter command ("CB%c11") and in the boot code's rate command ("B%c"). The
// instrument knows these eight; any other session rate has no code, and the engine must not
// send a command for it.

#include <cstdint>

struct EngineRate {
    int32_t nBaudRate;
    char cDigit;
};

constexpr EngineRate kEngineRates[] = {
    {1200, '1'}, {2400, '2'}, {4800, '3'}, {9600, '4'},
    {19200, '5'}, {38400, '6'}, {57600, '7'}, {115200, '8'},
};

// The digit for a rate of the table; 0 when the rate is not in it.
char EngineRateDigit(int32_t nBaudRate);
