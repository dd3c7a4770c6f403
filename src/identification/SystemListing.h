#pragma once
// The instrument's system listing, "PS0": the command, the line limits and the entries the
// program reads from it (after CompactLine has reduced each line's blanks).

#include <cstdint>

inline constexpr const char* kSystemListingCommand = "PS0\n";
// The lines read at most (the prompt's line included), and the time the listing may take even
// at a slow rate; the entries found by then decide.
inline constexpr int kMaxListingLines = 40;
inline constexpr uint32_t kListingTimeLimitMs = 30000;
inline constexpr int kListingLineSize = 512;

inline constexpr const char* kFirmwareMark = "CPU Firmware:";
inline constexpr const char* kFirmwarePattern = "CPU Firmware: %d.%02d%s";   // a word must follow the version
inline constexpr int32_t kVersionPartMax = 255;                             // version parts are 8-bit
