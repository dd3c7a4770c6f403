#pragma once
// The rate table behind the rate lists of the connection and configuration pages: ten rates,
// of which the lists show the first eight.

#include <cstddef>
#include <cstdint>

inline constexpr int32_t kRateTable[] = {115200, 57600, 38400, 19200, 9600, 4800, 2400, 1200, 600, 300};
inline constexpr size_t kRateTableSize = sizeof(kRateTable) / sizeof(kRateTable[0]);
// Entries a rate list shows.
inline constexpr int kVisibleRates = 8;
// 9600: the rate of an index outside the table, and the index of a rate not in it.
inline constexpr int kFallbackRateIndex = 4;

// The rate at a list index; 9600 for an index outside 0..9 (no selection included).
int32_t RateAtIndex(int nIndex);

// The index of a rate in the table; 4 (9600) for a rate not in it.
int IndexOfRate(int32_t nRate);

// What a rate list with the first eight entries selects for a rate: its index, or -1 (no
// selection) for 600 and 300, whose indexes the list does not have.
int ListSelectionOfRate(int32_t nRate);
