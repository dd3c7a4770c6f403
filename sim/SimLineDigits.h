#pragma once
// The digits by which the instrument's serial-parameter commands name a rate, a parity and a
// number of stop bits ("CB%c%c%c" of the application firmware, "B%c" of the boot code), and the
// line settings they stand for. Parity and stop bits are in the session's codes
// (parity 0 none, 1 odd, 2 even, 3 mark, 4 space; stop bits 0 one, 2 two).

#include <optional>

// The rate a digit '1'..'8' selects (1200 .. 115200); nothing for any other character.
std::optional<int> SimBaudRateFromDigit(char c);
// The digit of a rate, or '\0' when the instrument has no digit for it.
char SimDigitFromBaudRate(int nBaudRate);

// The parity code a digit '1'..'5' selects (1 none, 2 even, 3 odd, 4 space, 5 mark).
std::optional<int> SimParityFromDigit(char c);
char SimDigitFromParity(int nParity);

// The stop-bits code a digit '1' or '2' selects.
std::optional<int> SimStopBitsFromDigit(char c);
char SimDigitFromStopBits(int nStopBits);
