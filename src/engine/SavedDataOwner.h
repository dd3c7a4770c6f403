#pragma once
// Whose calibration a saved file holds. Beside each temporary backup file (the calibration
// backup and the matrix file, whose own formats have no room for it) lies a small text file of
// the same name with ".id" added:
//   Serial Number=4471
//   Saved=2026-12-16 05:20 UTC
//   Rate=115200
//   Rate Before Upgrade=9600
//   Parity Before Upgrade=0
//   Stop Bits Before Upgrade=0
//   Firmware Before Upgrade=16.05
// It is written together with the data, read back before the data are offered, and moved
// with them. A data file without one (written before such records were kept) is still read;
// its instrument and date are then unknown. The rate is the one the instrument was addressed
// at when the data were saved: the upgrade rate it was told to keep, where a run after an
// interruption may find it. The settings before the upgrade (SettingsBeforeUpgrade.h) are those
// at which the instrument answered the user before the first run changed anything, in the
// serial port's codes; a run that takes saved data of an earlier run writes no owner file, and a
// new file written in such a run carries the earlier run's settings on. Owner files written
// before the rate or those settings were recorded have no such lines; they still read.

#include <cstdint>
#include <string>

#include "engine/SettingsBeforeUpgrade.h"

// What the owner file's name adds to its data file's name.
inline constexpr const char* kOwnerFileSuffix = ".id";

struct SavedDataOwner {
    int32_t nSerialNumber = -1;   // -1: not known
    std::string strSavedAt;       // empty: not known
    int32_t nBaudRate = 0;        // 0: not known
    // Not known (rate 0) when the file records none, or settings the instrument has no
    // command for (bSettingsBeforeUnusable then).
    LineSettings settingsBefore;
    bool bSettingsBeforeUnusable = false;
    // The application firmware's version before the first run changed anything ("16.05");
    // empty when not recorded (boot firmware then, or an older owner file).
    std::string strFirmwareBefore;
    bool KnowsSerial() const { return nSerialNumber >= 0; }
};

// The owner file of a data file.
std::string SavedDataOwnerPath(const std::string& strDataPath);

// Writes the owner file of a data file: the serial number (-1 when the instrument did not tell
// it), the present time, the rate the instrument is addressed at (none when 0) and the settings
// before the upgrade (none when null). False, with the reason, when it could not be written.
bool WriteSavedDataOwner(const std::string& strDataPath, int32_t nSerialNumber, std::string& strReason,
                         int32_t nBaudRate = 0, const LineSettings* pSettingsBefore = nullptr,
                         const std::string& strFirmwareBefore = std::string());

// The owner of a data file; unknown fields when there is no owner file or it cannot be read.
SavedDataOwner ReadSavedDataOwner(const std::string& strDataPath);

// One sentence for the user: whose data and when, or that neither is recorded.
std::string DescribeSavedDataOwner(const SavedDataOwner& owner);

// The present time in UTC, by a strftime format ("%Y-%m-%d %H:%M UTC" gives what the owner
// file records).
std::string UtcTimeNow(const char* pszFormat);

// A time an owner file records ("2026-12-16 05:20 UTC") as the user's clock shows it, with the
// zone and the recorded time after it ("2026-12-16 06:20 CET (05:20 UTC)"); just the recorded
// time where the local zone is UTC or the text is not such a time.
std::string LocalTimeOfSavedAt(const std::string& strSavedAt);
