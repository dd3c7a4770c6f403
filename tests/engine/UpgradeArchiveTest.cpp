// What an upgrade keeps in the calibration archive: the calibration read before the download,
// what the read-back read, the upgrade's line in the log, and no upgrade without a place to keep
// them.

#include <gtest/gtest.h>

#include <filesystem>

#include "UpgradeArchiveFixture.h"
#include "engine/CalibrationBackupFormat.h"
#include "engine/SavedDataKept.h"
#include "platform/Sha256.h"
#include "sim/WholeUpgrade.h"

namespace {

class UpgradeArchiveTest : public UpgradeArchiveFixture {};

// Platform services on a disk that fills up once the archive's folder has been checked: no
// entry's file can be made.
class CFullArchivePlatform : public CTestPlatformServices {
public:
    bool CreatePrivateFile(const std::string& strPath, std::filebuf& file) override
    {
        if (strPath.find("-backup.part") != std::string::npos) {
            errno = ENOSPC;
            return false;
        }
        return CTestPlatformServices::CreatePrivateFile(strPath, file);
    }
};

} // namespace

TEST_F(UpgradeArchiveTest, TwoUpgradesOfOneInstrumentLeaveTwoEntriesOfEachKindAndTwoLogLines)
{
    // A family that keeps blocks in its parameter memory (block search) and one that keeps them by
    // number with a transformation matrix.
    for (const SimVersion firmware : {SimVersion{8, 20}, SimVersion{16, 3}}) {
        SCOPED_TRACE("family " + std::to_string(firmware.nMajor));
        const int32_t nSerial = 4000 + firmware.nMajor;
        m_platform.m_nUtcSeconds = 1797411012;   // 2026-12-16 08:50:12 UTC
        Upgrade(Instrument(firmware, nSerial));
        // The same instrument again, later (its firmware put back by the factory, say).
        m_platform.m_nUtcSeconds = 1797411012 + firmware.nMajor;
        Upgrade(Instrument(firmware, nSerial));
        m_platform.m_nUtcSeconds = 0;

        const std::vector<ArchiveEntry> backups = Entries(nSerial, "backup");
        const std::vector<ArchiveEntry> readBacks = Entries(nSerial, "readback");
        ASSERT_EQ(backups.size(), 2u);
        ASSERT_EQ(readBacks.size(), 2u);
        // What was read before the download is what was read back after the restore.
        for (size_t i = 0; i < 2; ++i) {
            std::vector<CalibrationRecord> before;
            std::vector<CalibrationRecord> after;
            std::string strReason;
            ASSERT_TRUE(backups[i].bCalibration);
            ASSERT_TRUE(ParseCalibrationBackup(backups[i].calibration, before, strReason));
            ASSERT_TRUE(ParseCalibrationBackup(readBacks[i].calibration, after, strReason));
            ASSERT_FALSE(before.empty());
            EXPECT_EQ(after.size(), before.size());
            for (size_t n = 0; n < before.size() && n < after.size(); ++n) EXPECT_EQ(after[n].data, before[n].data);
            EXPECT_TRUE(backups[i].bMatrix);
            EXPECT_EQ(readBacks[i].strMatrix, backups[i].strMatrix);
            EXPECT_EQ(readBacks[i].strReadBack, "matched");
            EXPECT_EQ(readBacks[i].strFirmwareAfter, "16.31");
            EXPECT_EQ(backups[i].strPort, "COM1");
        }
        EXPECT_EQ(backups[1].strFirmwareBefore, (firmware.nMajor == 8 ? "8.20" : "16.03"));
        EXPECT_EQ(backups[1].strName, "20261216T0850" + std::to_string(12 + firmware.nMajor) + "Z-backup");

        const std::vector<std::string> lines = LogLines(nSerial);
        ASSERT_EQ(lines.size(), 2u);
        const std::string strSha = FileSha256Hex(m_app.m_strFirmwareFile);
        for (const std::string& strLine : lines) {
            EXPECT_NE(strLine.find(std::string(" UTC  upgrade  firmware ") + (firmware.nMajor == 8 ? "8.20" : "16.03") +
                                   " -> 16.31  image " + strSha + "  completed  read-back matched"),
                      std::string::npos)
                << strLine;
        }
        EXPECT_EQ(lines[1].rfind("2026-12-16 08:50:" + std::to_string(12 + firmware.nMajor) + " UTC", 0), 0u) << lines[1];
    }
}

TEST_F(UpgradeArchiveTest, UpgradeCutInTheDownloadKeepsItsBackupEntryAndLogsTheFailure)
{
    SimOptions options = Instrument({16, 3}, 4471);
    options.faults.push_back({SimFault::FAULT_POWER_CYCLE, "RECORD", 1, 0});
    ASSERT_EQ(Configure(options), "");
    EXPECT_TRUE(RunUpgrade());
    EXPECT_EQ(m_ui.ExitStatus(), EXIT_FAILED);
    const std::vector<ArchiveEntry> backups = Entries(4471, "backup");
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_EQ(backups[0].calibration, Bytes(m_app.m_strCalFilePath));
    EXPECT_TRUE(Entries(4471, "readback").empty());
    const std::vector<std::string> lines = LogLines(4471);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("firmware 16.03 -> not read back"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("  failed  not verified"), std::string::npos) << lines[0];
}

TEST_F(UpgradeArchiveTest, NoPlaceInTheArchiveMeansNoUpgrade)
{
    struct Case {
        const char* pszWhat;
        bool bFolderIsAFile;   // the archive's folder; otherwise the instrument's
        int nExitStatus;
        const char* pszMessage;
    };
    const Case cases[] = {
        {"the archive's folder is a file", true, EXIT_BAD_SETUP, "Nothing has been changed in the instrument."},
        {"the instrument's folder is a file", false, EXIT_BAD_SETUP, "is not a folder"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.pszWhat);
        std::filesystem::remove_all(m_dir / "data");
        std::filesystem::remove(m_app.m_strCalFilePath);
        std::filesystem::remove(m_app.m_strXformFilePath);
        m_ui = CRecordingUserInterface();
        if (test.bFolderIsAFile) {
            std::filesystem::create_directories(m_dir / "data");
            m_dir.WriteFile("data/archive", "not a folder");
        } else {
            std::filesystem::create_directories(m_dir / "data/archive");
            m_dir.WriteFile("data/archive/4471", "not a folder");
        }
        ASSERT_EQ(Configure(Instrument({16, 3}, 4471)), "");
        const SimCalibration before = CalibrationOf(*m_pSim);
        const size_t nSentBefore = Received().size();
        EXPECT_TRUE(RunUpgrade());
        EXPECT_EQ(m_ui.ExitStatus(), test.nExitStatus);
        EXPECT_NE(LastError().find("cannot be kept in the archive"), std::string::npos) << LastError();
        EXPECT_NE(LastError().find(test.pszMessage), std::string::npos) << LastError();
        // Nothing went to the instrument after the configuration page: no backup, no download.
        EXPECT_EQ(Received().size(), nSentBefore);
        EXPECT_EQ(m_pSim->Flash().ByteCount(), 0u);
        EXPECT_TRUE(CalibrationOf(*m_pSim).Holds(before));
        m_app.m_serial.Close();
    }
}

TEST_F(UpgradeArchiveTest, EntryThatCannotBeWrittenAfterTheBackupStopsTheUpgradeBeforeTheDownload)
{
    CFullArchivePlatform platform;
    platform.m_strWorkingDirectory = m_platform.m_strWorkingDirectory;
    platform.m_strTempDirectory = m_platform.m_strTempDirectory;
    CRuntimeScope scope(nullptr, nullptr, nullptr, &platform);
    ASSERT_EQ(Configure(Instrument({16, 3}, 4471)), "");
    EXPECT_TRUE(RunUpgrade());
    EXPECT_EQ(m_ui.ExitStatus(), EXIT_FAILED);
    EXPECT_NE(LastError().find("cannot be kept in the archive"), std::string::npos) << LastError();
    EXPECT_NE(LastError().find("Nothing has been loaded into the Keelmark."), std::string::npos) << LastError();
    // Nothing was loaded: the backup this run took equals what the instrument still holds, so
    // it goes with the run (a later run must not take it for data of a cut upgrade), and the
    // message names no file as kept.
    EXPECT_EQ(LastError().find(m_app.m_strCalFilePath), std::string::npos) << LastError();
    EXPECT_EQ(LastError().find(kSavedDataKeptHeading), std::string::npos) << LastError();
    EXPECT_FALSE(Exists(m_app.m_strCalFilePath));
    EXPECT_FALSE(Exists(m_app.m_strCalFilePath + ".id"));
    EXPECT_EQ(m_pSim->Flash().ByteCount(), 0u);
    EXPECT_TRUE(m_archive.ListEntries(4471).names.empty());
}
