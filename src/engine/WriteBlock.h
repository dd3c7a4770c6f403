#pragma once
// Writes one parameter block into the instrument's NVRAM in the engineering sub-mode "E", on
// m_serial:
//   "W" -> a line (read to its line feed, then the input is drained);
//   the block number (1 byte) -> 0x06;
//   the n data bytes, then their 16-bit sum (each byte unsigned, modulo 65536), high byte
//   first -> 0x06.
// When an acknowledge does not come, four carriage returns end the exchange (wait "%", drain)
// and the block counts as not written. On success the activity text gets the line
// "    <name> restored to NVRAM.\n".

#include <cstddef>
#include <cstdint>

#include "engine/NvramBlockTable.h"

bool WriteBlock(const NvramBlock& block, const uint8_t* pData, size_t n);
