#pragma once
// The backup tests' instrument and what they read back: the records of a backup file, the
// messages of a failed backup, a family-8 instrument. Shared by the tests that run everywhere
// and those that need POSIX files (posix/).

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "EngineFixture.h"
#include "engine/CalibrationBackupFormat.h"

using Records = std::vector<std::pair<int, std::vector<uint8_t>>>;

inline Records RecordsOf(const std::vector<uint8_t>& file)
{
    std::vector<CalibrationRecord> records;
    std::string strReason;
    EXPECT_TRUE(ParseCalibrationBackup(file, records, strReason)) << strReason;
    Records result;
    for (const CalibrationRecord& record : records) result.emplace_back(record.nNumber, record.data);
    return result;
}

inline constexpr const char* kRecoverText = "An error has occured while trying to recover the Keelmark's NVRAM.\n"
                           "Please run program again, after exit.";
inline constexpr const char* kSetupText = "An error has occured while trying to setup the Keelmark.\n"
                         "Please run program again, after exit.";

class SaveCalibrationTest : public EngineFixture {
protected:
    // A family-8 instrument (block search) at 38400 baud, even parity.
    SimOptions Family8()
    {
        SimOptions options;
        options.firmware = {8, 20};
        options.line = {38400, 8, 2, 0};
        return options;
    }
};
