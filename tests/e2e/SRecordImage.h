#pragma once
// A firmware image as the upgrade takes it: S0 header, S2 data records of 32 bytes, S8 end
// record naming the start address.

#include <cstdint>
#include <string>
#include <vector>

std::string MakeSRecordImage(uint32_t nBase, const std::vector<uint8_t>& data);

// Reproducible bytes that look like code (every value occurs, 0xFF included).
std::vector<uint8_t> TestFirmwareBytes(size_t nCount);
