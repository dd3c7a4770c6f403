#pragma once
// The archive's part in one upgrade (or one restore from the archive) of the current session's
// instrument (TheApp()): the check that the instrument's folder takes files before anything is
// changed in the instrument, an entry for the calibration read before the download, an entry
// for what the read-back read after the restore, and the run's line in the upgrade log, written
// however the run ends (a failure or a cancel included).
//
// An instrument that listed no serial number (its boot firmware answered) has no folder:
// nothing of its run is kept.

#include <cstdint>
#include <optional>
#include <string>

#include "engine/CCalibrationArchive.h"
#include "engine/RunEndNotice.h"
#include "engine/VerifyRestoredData.h"

class CUpgradeArchive {
public:
    // strWhat names the run in the log line ("upgrade", or "restore of <entry>"); bWithImage:
    // the run loads the session's firmware image, whose SHA-256 is kept.
    explicit CUpgradeArchive(std::string strWhat = "upgrade", bool bWithImage = true);
    CUpgradeArchive(const CUpgradeArchive&) = delete;
    CUpgradeArchive& operator=(const CUpgradeArchive&) = delete;

    // 1. Before anything is changed in the instrument: the run ends (EXIT_BAD_SETUP) when the
    //    instrument's folder cannot take a file. From here on a run that ends writes its line.
    void CheckBeforeUpgrade();

    // 2. After the backup, before the download: an entry with the calibration backup file and
    //    the matrix file as they are now (those that exist). The run ends (EXIT_FAILED, nothing
    //    loaded, the temporary files kept) when the entry cannot be written.
    void KeepBackup();

    // 3. After the restore: an entry with what the read-back read; bMatched tells whether it
    //    equals what was saved, bSavedKnownGood whether what was saved was a calibration known
    //    good (a restore from the archive may write an entry that is not). An entry that cannot
    //    be written is reported; the run goes on, since the instrument holds its data by then.
    void KeepReadBack(const ReadBackData& readBack, bool bMatched, bool bSavedKnownGood = true);

    // 4. The run's line in the upgrade log (once; later calls do nothing). A line that cannot be
    //    written is reported.
    void WriteLogLine(int nExitStatus);

    // The line WriteLogLine writes, without its line end.
    std::string LogLine(int nExitStatus) const;

    // An instrument that ran its boot firmware told its serial number after the download: from
    // here on what the run reads and how it ends are kept under that number. Nothing when the
    // number is known already or its folder cannot take a file (that is reported).
    void LearnSerialNumber(int32_t nSerialNumber);

    // The archive itself, where the instrument's own data may be looked for.
    const CCalibrationArchive& Archive() const { return m_archive; }

private:
    ArchiveEntry NewEntry(const char* pszKind, const std::string& strOutcome, const std::string& strReadBack) const;

    CCalibrationArchive m_archive;
    int32_t m_nSerialNumber;
    int64_t m_nStartSeconds;
    std::string m_strWhat;
    std::string m_strPort;
    std::string m_strFirmwareBefore;
    std::string m_strImageSha256;
    std::string m_strFirmwareAfter;            // as read back; empty until then
    std::string m_strVerification = "not verified";
    bool m_bLogWritten = false;
    std::optional<CRunEndNotice> m_endNotice;   // from the check before the upgrade on
};
