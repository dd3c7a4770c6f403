#pragma once
// Reads 256 bytes of the instrument's parameter memory in the engineering sub-mode "F":
// "G" (wait ":"), the address as "%04X\r" (wait for the line feed of its echo), 16 lines of
// 16 hexadecimal values, one closing line. False when any of the 16 lines did not come whole
// (time-out, fewer than 16 values, a value that is not hexadecimal): such a page must never
// become backup data.

#include <cstdint>

#include "engine/CParameterBlockSearch.h"

bool ReadMemoryPage(uint32_t nAddress, uint8_t (&page)[kMemoryPageSize]);
