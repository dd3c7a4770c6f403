#pragma once
// A calibration backup file left on the disk by an upgrade that did not finish.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/CalibrationBackupFormat.h"

// Reads the backup file at m_strCalFilePath into its records. False, with the reason for the
// user, when it cannot be read or is not a whole backup file.
bool ReadCalibrationBackup(std::vector<CalibrationRecord>& records, std::string& strReason);
