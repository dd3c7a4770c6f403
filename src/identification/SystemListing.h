#pragma once
// The instrument's system listing, "PS0": the command, the line limits and the entries the
// program reads from it (after CompactLine has reduced each line's blanks).

#include <cstdint>
#include <cstring>
#include <initializer_list>

inline constexpr const char* kSystemListingCommand = "PS0\n";
// The lines read at most (the prompt's line included), and the time the listing may take even
// at a slow rate; the entries found by then decide.
inline constexpr int kMaxListingLines = 40;
inline constexpr uint32_t kListingTimeLimitMs = 30000;
inline constexpr int kListingLineSize = 512;

inline constexpr const char* kFirmwareMark = "CPU Firmware:";
inline constexpr const char* kFirmwarePattern = "CPU Firmware: %d.%02d%s";   // a word must follow the version
inline constexpr int32_t kVersionPartMax = 255;                             // version parts are 8-bit

// The lines that belong to the listing and to no other reply: those of its three entries.
inline constexpr const char* kSerialNumberMark = "Instrument S/N:";
inline constexpr const char* kBootCodeMark = "Boot Code Ver:";
inline bool IsSystemListingLine(const char* pszLine)
{
    for (const char* pszMark : {kSerialNumberMark, kBootCodeMark, kFirmwareMark}) {
        if (std::strstr(pszLine, pszMark) != nullptr) return true;
    }
    return false;
}
