#pragma once
// The connection page's lists and the values behind their entries.

#include <cstdint>

// The parity list shows "None", "Even", "Odd", "Mark", "Space"; the serial port's parity
// codes are 0 none, 1 odd, 2 even, 3 mark, 4 space.
inline constexpr const char* kParityNames[] = {"None", "Even", "Odd", "Mark", "Space"};
inline constexpr int kParityEntries = 5;
inline constexpr int32_t kParityCodeOfEntry[] = {0, 2, 1, 3, 4};

// The stop-bits list shows "1" and "2/1.5"; the codes are 0 one and 2 two stop bits.
inline constexpr const char* kStopBitsNames[] = {"1", "2/1.5"};
inline constexpr int kStopBitsEntries = 2;

// The data-bits list shows "8" only.
inline constexpr const char* kDataBitsNames[] = {"8"};
inline constexpr int kDataBitsEntries = 1;

// The port name of a list change with no port selected.
inline constexpr const char* kNoPortName = "None";

// Parity code of a list entry; any other entry (no selection included) gives 0, none.
int32_t ParityCodeOfEntry(int nEntry);
// List entry of a parity code; any other code gives entry 0.
int ParityEntryOfCode(int32_t nCode);
// Stop-bits code of a list entry: entry 1 gives 2, every other 0.
int32_t StopBitsCodeOfEntry(int nEntry);
// List entry of a stop-bits code: code 2 gives 1, every other 0.
int StopBitsEntryOfCode(int32_t nCode);
// List entry of a data-bits value: 7 would be entry 1, every other value entry 0.
int DataBitsEntryOfValue(int32_t nDataBits);
