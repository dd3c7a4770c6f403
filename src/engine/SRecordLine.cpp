#include "engine/SRecordLine.h"

#include "engine/HexDigitValue.h"

namespace {

// "S", the type digit and the two count digits come before the address.
constexpr size_t kHeaderChars = 4;
constexpr size_t kTypeColumn = 1;
constexpr size_t kCountColumn = 2;

SRecordLineCheck Fault(SRecordFault eFault)
{
    SRecordLineCheck check;
    check.eFault = eFault;
    return check;
}

SRecordLineCheck NotHex(std::string_view line, size_t nColumn)
{
    SRecordLineCheck check = Fault(SRECORD_NOT_HEX);
    check.nColumn = nColumn;
    check.cFound = line[nColumn];
    return check;
}

// The byte of the two hexadecimal digits at nAt into nByte; otherwise the fault naming the first
// character that is not a digit.
inline bool HexByte(std::string_view line, size_t nAt, int& nByte, SRecordLineCheck& check)
{
    const int nHigh = HexDigitValue(line[nAt]);
    const int nLow = HexDigitValue(line[nAt + 1]);
    if (nHigh < 0 || nLow < 0) {
        check = NotHex(line, nHigh < 0 ? nAt : nAt + 1);
        return false;
    }
    nByte = nHigh * 16 + nLow;
    return true;
}

} // namespace

SRecordLineCheck ParseSRecordLine(std::string_view line, CDownloadRecord& record)
{
    SRecordLineCheck check;

    // 1. The line end: a line feed, with or without a carriage return before it (the last line
    //    of a file may have neither).
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    // 2. "S", the type digit and the count; the count must cover the rest of the line exactly
    //    and hold at least the checksum.
    if (line.empty() || line[0] != 'S') return Fault(SRECORD_NO_S);
    if (line.size() < kHeaderChars) return Fault(SRECORD_NO_COUNT);
    const int nType = HexDigitValue(line[kTypeColumn]);
    if (nType < 0) return NotHex(line, kTypeColumn);
    int nCount = 0;
    if (!HexByte(line, kCountColumn, nCount, check)) return check;
    const size_t nDigitsAfterCount = line.size() - kHeaderChars;
    if (nCount < 1 || nDigitsAfterCount != 2 * static_cast<size_t>(nCount)) {
        check = Fault(SRECORD_COUNT_MISMATCH);
        check.nCount = static_cast<unsigned>(nCount);
        check.nDigitsAfterCount = nDigitsAfterCount;
        return check;
    }

    // 3. The address, data and checksum bytes, as the record carries them after the count.
    uint8_t* pRecord = record.Bytes();
    pRecord[0] = CDownloadRecord::kStartMark;
    pRecord[1] = static_cast<uint8_t>(nType);
    pRecord[2] = static_cast<uint8_t>(nCount);
    unsigned nSum = static_cast<unsigned>(nCount);
    for (int i = 0; i < nCount; ++i) {
        int nByte = 0;
        if (!HexByte(line, kHeaderChars + 2 * static_cast<size_t>(i), nByte, check)) return check;
        pRecord[3 + i] = static_cast<uint8_t>(nByte);
        if (i < nCount - 1) nSum += static_cast<unsigned>(nByte);
    }

    // 4. The line's own checksum must be the one of its count, address and data: a line changed
    //    after it was made (a digit edited, a bit flipped on a disk) is refused, never repaired.
    const uint8_t byComputed = static_cast<uint8_t>(~nSum & 0xFF);
    const uint8_t byLine = pRecord[2 + nCount];
    if (byLine != byComputed) {
        check = Fault(SRECORD_CHECKSUM_MISMATCH);
        check.byLineChecksum = byLine;
        check.byComputedChecksum = byComputed;
        return check;
    }
    return check;
}
