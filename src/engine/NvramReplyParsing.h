#pragma once
// The two ways the instrument's engineering sub-modes print NVRAM bytes:
// - a memory page line ("G"): 16 hexadecimal values separated by blanks;
// - a numbered block ("R"): one line of hexadecimal digit pairs without separators.
// A line that does not hold what the instrument prints for a whole read is refused, so a
// time-out, a short line or line noise never becomes calibration data.

#include <cstddef>
#include <cstdint>
#include <vector>

// Values on one memory page line.
constexpr size_t kPageLineValues = 16;

// Reads the 16 values of a memory page line; each is a hexadecimal number of which the low
// 8 bits are kept. False when fewer than 16 values stand at the start of the line or one of
// them holds a character that is not a hexadecimal digit. What follows the 16th value is not
// used.
bool ParseMemoryPageLine(const char* pszLine, uint8_t (&values)[kPageLineValues]);

// Takes hexadecimal digit pairs (either case) from the start of the line until a pair cannot
// be read; the bytes read.
std::vector<uint8_t> ParseHexPairs(const char* pszLine);
