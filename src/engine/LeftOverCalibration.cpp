/*
 * Reads the backup file within its size limit, then parses the bytes; whichever step fails,
 * strReason is passed to it for the explanation.
 */
#include "engine/LeftOverCalibration.h"

#include "session/CFirmliftApp.h"
#include "engine/TemporaryFileStore.h"

bool ReadCalibrationBackup(std::vector<CalibrationRecord>& records, std::string& strReason)
{
    CFirmliftApp& app = TheApp();
    std::vector<uint8_t> bytes;
    if (!ReadTemporaryFile(app.m_calFile, app.m_strCalFilePath, kMaxBackupFileBytes, bytes, strReason)) return false;
    return ParseCalibrationBackup(bytes, records, strReason);
}
