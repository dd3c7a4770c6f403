#pragma once
// The calibration backup file: no header, no trailer, a sequence of records, each
//   block number (1 byte, a block of the NVRAM block table), data length n (1 byte, 0 to 255),
//   n data bytes, one byte 0x00.
// The block search writes its records page by page, the numbered block reads write block 15
// and then block 17. The restore reads the whole file back before anything is written into
// the instrument, so a damaged file is refused as a whole instead of half written.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct CalibrationRecord {
    uint8_t nNumber = 0;
    std::vector<uint8_t> data;
};

// A record takes its number, its length byte, at most 255 data bytes and the closing zero.
constexpr size_t kMaxRecordData = 255;
constexpr size_t kRecordOverhead = 3;
// The largest file a backup writes: one record of the longest length for each block of the
// table. Anything longer is not a backup file of this program.
constexpr size_t kMaxBackupFileBytes = 17 * (kMaxRecordData + kRecordOverhead);

// Appends one record to a file image; n is at most kMaxRecordData.
void AppendCalibrationRecord(std::vector<uint8_t>& file, uint8_t nNumber, const uint8_t* pData, size_t n);

// Splits a whole file image into its records. A byte where a block number is expected that
// names no block of the table (0, or above 17) is passed over, and the next byte is taken as the
// number. False, with the reason as a text for the user, when the file is not a complete backup
// file: a record that the file ends inside of or whose closing byte is not 0x00, or more bytes
// than any backup holds. An empty file is a backup without records.
bool ParseCalibrationBackup(const std::vector<uint8_t>& file, std::vector<CalibrationRecord>& records,
                            std::string& strReason);
