/*
 * Writes and reads the record sequence of a calibration backup, in memory only.
 * AppendCalibrationRecord adds one record to the end of a file image; ParseCalibrationBackup walks
 * a whole image and checks each record's bounds and closing zero before copying its data.
 */
#include "engine/CalibrationBackupFormat.h"

#include "engine/NvramBlockTable.h"

void AppendCalibrationRecord(std::vector<uint8_t>& file, uint8_t nNumber, const uint8_t* pData, size_t n)
{
    // Keeps the length byte true to the data: 300 would otherwise be stored as 44.
    if (n > kMaxRecordData) n = kMaxRecordData;
    file.push_back(nNumber);
    file.push_back(static_cast<uint8_t>(n));
    // With n 0, pData is not touched and may be null.
    if (n > 0) file.insert(file.end(), pData, pData + n);
    file.push_back(0x00);
}

bool ParseCalibrationBackup(const std::vector<uint8_t>& file, std::vector<CalibrationRecord>& records,
                            std::string& strReason)
{
    // After a false return the records split before the fault are still in here, so use them only
    // on true.
    records.clear();
    if (file.size() > kMaxBackupFileBytes) {
        strReason = "it is larger than any calibration backup (" + std::to_string(file.size()) + " bytes)";
        return false;
    }
    size_t nPos = 0;
    while (nPos < file.size()) {
        const size_t nRecordStart = nPos;
        const uint8_t nNumber = file[nPos++];
        // A byte that names no block (0, or above the table) is passed over; the next byte is
        // taken as a block number.
        if (FindNvramBlock(nNumber) == nullptr) continue;
        if (nPos >= file.size()) {
            strReason = "it ends inside the record of block " + std::to_string(nNumber);
            return false;
        }
        const size_t n = file[nPos++];
        // The extra 1 is the closing zero. For 0F 02 AA BB 00, nPos is 2 here, 3 bytes remain and
        // 3 are needed.
        if (file.size() - nPos < n + 1) {
            strReason = "it ends inside the record of block " + std::to_string(nNumber);
            return false;
        }
        if (file[nPos + n] != 0x00) {
            strReason = "the record of block " + std::to_string(nNumber) + " at byte " +
                        std::to_string(nRecordStart) + " does not end with a zero byte";
            return false;
        }
        CalibrationRecord record;
        record.nNumber = nNumber;
        record.data.assign(file.begin() + static_cast<std::ptrdiff_t>(nPos),
                           file.begin() + static_cast<std::ptrdiff_t>(nPos + n));
        records.push_back(std::move(record));
        nPos += n + 1;
    }
    return true;
}
