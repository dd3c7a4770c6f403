#pragma once
// The NVRAM parameter-block backup into the calibration backup file (m_strCalFilePath), made
// before the download by one of two procedures chosen by the instrument's family:
// - by block search (m_bSaveCalibration): checks for the EEPROM, enters engineering mode with
//   selector "F", reads the four parameter pages, finds the blocks by their tags and reads each
//   block found at its address;
// - by block read (m_bSaveCalibrationAlt): enters engineering mode with selector "E" and reads
//   blocks 15 and 17 by number.
// Each returns when the backup file is on the disk and closed and m_serial is closed, or
// shows its message and ends the process with the file removed. A backup file left by an
// interrupted upgrade is offered for use first (it may hold the only good calibration).
// pBefore (may be null): the settings before the upgrade, recorded with the new file, or taken
// from the left-over one when the user keeps it.

#include "engine/SettingsBeforeUpgrade.h"

void SaveCalibrationByBlockSearch(SettingsBeforeUpgrade* pBefore = nullptr);
void SaveCalibrationByBlockRead(SettingsBeforeUpgrade* pBefore = nullptr);
