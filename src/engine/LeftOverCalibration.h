#pragma once
// A calibration backup file left on the disk by an upgrade that did not finish.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/CalibrationBackupFormat.h"

// The question that offers such a file for use.
constexpr const char* kLeftOverCalibrationQuestion =
    "A temporary calibration data file from an incomplete upgrade was found.\n\nUse this data?\n"
    "    Yes if an upgrade just failed.\n    No  for a file with old data.\n";

// Reads the backup file at m_strCalFilePath into its records. False, with the reason for the
// user, when it cannot be read or is not a whole backup file.
bool ReadCalibrationBackup(std::vector<CalibrationRecord>& records, std::string& strReason);

// True when the file at m_strCalFilePath is a whole backup file holding at least one block
// (an empty file is what a backup leaves when it is cut off before its end).
bool LeftOverCalibrationIsUsable();
