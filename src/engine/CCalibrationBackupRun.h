#pragma once
// What the two backup procedures share: the backup file from its creation to its commit, the
// decision on a file left by an interrupted upgrade, and the ends of a failed backup.
//
// The records are collected in memory and written at the end in one piece under a partial name
// (PartialFilePath), pushed to the disk and then renamed: under its own name the file is whole
// or not there at all. A failed backup removes only its partial file.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/SettingsBeforeUpgrade.h"

class CCalibrationBackupRun {
public:
    // pBefore (may be null): the settings before the upgrade, recorded with a new backup and
    // taken from a left-over one the user keeps.
    explicit CCalibrationBackupRun(SettingsBeforeUpgrade* pBefore) : m_pBefore(pBefore) {}

    // 1. A backup file left by an earlier run is offered (OfferLeftOverCalibration): the user
    //    may keep it (it may hold the calibration that an interrupted upgrade took out of the
    //    instrument); otherwise it is set aside, never deleted.
    // 2. The new file is created; when it cannot be, the user is told and the process ends
    //    before anything is sent to the instrument.
    // 3. m_serial is opened at the session's rate.
    // False when the user kept the earlier file: nothing is to be backed up.
    bool Begin();

    // The records of the backup, in file order.
    std::vector<uint8_t>& File() { return m_file; }

    // Writes the records to the disk with the owner file (the instrument's serial number, the
    // time and the settings before the upgrade) and closes the file and m_serial; ends the process with the file removed when
    // it cannot be written.
    void Commit();

    // The backup failed: shows the message, removes this run's unfinished file when it created
    // one (the instrument still holds its calibration) and ends the process.
    [[noreturn]] void Fail(const std::string& strMessage);

    // The messages of the failures, filled in with the unit's name.
    static std::string SetupFailedText();
    static std::string RecoverFailedText();

private:
    [[noreturn]] void FailWithFileError(const std::string& strReason);

    SettingsBeforeUpgrade* m_pBefore;
    std::vector<uint8_t> m_file;
    bool m_bPartialCreated = false;   // Begin created the partial file: Fail may remove it
};
