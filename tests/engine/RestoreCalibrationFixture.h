#pragma once
// The restore tests' instrument and files: a family-8 instrument, a backup file of records, a
// matrix file, and a count of what the instrument received. Shared by the tests that run
// everywhere and those that need POSIX files (posix/).

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "EngineFixture.h"
#include "engine/CalibrationBackupFormat.h"

inline constexpr const char* kMatrixFile = "   23946   -23946        0        0\n"
                          "       0        0   -23946    23946\n"
                          "    4358     4358     4358     4358\n"
                          "   16935    16935   -16935   -16935\n";

class RestoreCalibrationTest : public EngineFixture {
protected:
    // A family-8 instrument at 9600 baud with its calibration on the parameter pages.
    void StartFamily8(std::vector<SimFault> faults = {})
    {
        SimOptions options;
        options.firmware = {8, 20};
        options.faults = std::move(faults);
        Start(options);
    }

    // A backup file of records (number, data).
    void WriteBackup(const std::vector<std::pair<uint8_t, std::vector<uint8_t>>>& records)
    {
        std::vector<uint8_t> file;
        for (const auto& [nNumber, data] : records) AppendCalibrationRecord(file, nNumber, data.data(), data.size());
        WriteBytes(m_app.m_strCalFilePath, file);
    }

    int Count(const std::string& strPart) const
    {
        const std::string strReceived = Received();
        int n = 0;
        for (size_t nPos = strReceived.find(strPart); nPos != std::string::npos; nPos = strReceived.find(strPart, nPos + 1)) ++n;
        return n;
    }
};
