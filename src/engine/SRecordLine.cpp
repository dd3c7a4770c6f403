#include "engine/SRecordLine.h"

#include <cstdint>

namespace {

// "S", the type digit and the two count digits come before the address.
constexpr size_t kHeaderChars = 4;

int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The byte of the two hexadecimal digits at nAt; -1 when either is not a digit.
int HexByte(std::string_view line, size_t nAt)
{
    const int nHigh = HexValue(line[nAt]);
    const int nLow = HexValue(line[nAt + 1]);
    return nHigh < 0 || nLow < 0 ? -1 : nHigh * 16 + nLow;
}

} // namespace

bool ParseSRecordLine(std::string_view line, CDownloadRecord& record)
{
    // 1. The line end: a line feed, with or without a carriage return before it (the last line
    //    of a file may have neither).
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    // 2. "S", the type digit and the count; the count must cover the rest of the line exactly
    //    and hold at least the checksum.
    if (line.size() < kHeaderChars || line[0] != 'S') return false;
    const int nType = HexValue(line[1]);
    const int nCount = HexByte(line, 2);
    if (nType < 0 || nCount < 1) return false;
    if (line.size() != kHeaderChars + 2 * static_cast<size_t>(nCount)) return false;

    // 3. The address and data bytes, summed with the count for the checksum.
    uint8_t* pRecord = record.Bytes();
    pRecord[0] = CDownloadRecord::kStartMark;
    pRecord[1] = static_cast<uint8_t>(nType);
    pRecord[2] = static_cast<uint8_t>(nCount);
    unsigned nSum = static_cast<unsigned>(nCount);
    for (int i = 0; i < nCount - 1; ++i) {
        const int nByte = HexByte(line, kHeaderChars + 2 * static_cast<size_t>(i));
        if (nByte < 0) return false;
        pRecord[3 + i] = static_cast<uint8_t>(nByte);
        nSum += static_cast<unsigned>(nByte);
    }

    // 4. The record's checksum is always computed here; the line's own checksum pair must be
    //    two hexadecimal digits but its value is not used, so a line whose checksum was not
    //    updated after an edit still goes out with the right one.
    if (HexByte(line, line.size() - 2) < 0) return false;
    pRecord[2 + nCount] = static_cast<uint8_t>(~nSum & 0xFF);
    return true;
}
