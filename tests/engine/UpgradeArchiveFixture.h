#pragma once
// Whole upgrades of the program (configuration page and upgrade page, as the wizard runs them)
// against the simulated instrument, with the calibration archive in the scratch directory, and
// what the archive holds afterwards.

#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/ArchiveFolder.h"
#include "engine/CCalibrationArchive.h"
#include "engine/RunUpgradeSequence.h"
#include "engine/GetSystemConfiguration.h"

class UpgradeArchiveFixture : public EngineFixture {
protected:
    // The archive where it is kept by default: "archive" in the data folder, which the test
    // platform keeps in the scratch directory.
    UpgradeArchiveFixture() : m_archive(m_dir / "data/archive") {}

    static SimOptions Instrument(SimVersion firmware, int nSerialNumber)
    {
        SimOptions options;
        options.firmware = firmware;
        options.loadedFirmware = {16, 31};
        options.nSerialNumber = nSerialNumber;
        return options;
    }

    // The configuration page on an instrument of the options, target 16.31 (boot code 1.12);
    // the refusal, empty on success.
    std::string Configure(const SimOptions& options)
    {
        Start(options);
        return ConfigureAgain();
    }

    // The configuration page again, on the instrument attached now, as the connection page
    // finds it.
    std::string ConfigureAgain()
    {
        m_app.m_bBootCodeMode = m_pSim->Mode() == MODE_BOOT_CODE ? 1 : 0;
        if (m_app.m_bBootCodeMode) m_app.m_nBaudRate = 9600;
        m_app.m_strVersion = "16.31";
        m_app.m_nVersionMajor = 16;
        m_app.m_nVersionMinor = 31;
        m_app.m_nBootMajor = 1;
        m_app.m_nBootMinor = 12;
        m_app.m_bUpgradeCompleted = false;
        m_app.m_strFirmwareFile = m_dir.WriteFile("os.a0", SRecordLine(0, 0, 2, {'F', 'W'}) +
                                                               SRecordLine(2, 0x10000, 3, std::vector<uint8_t>(32, 0x5A)) +
                                                               SRecordLine(8, 0x10000, 3, {}));
        return GetSystemConfiguration();
    }

    // The upgrade page; true when it ended the process.
    bool RunUpgrade() { return Ends([] { RunUpgradeSequence(); }); }

    // A whole upgrade of a new instrument; the test stops when it does not complete.
    void Upgrade(const SimOptions& options)
    {
        m_ui = CRecordingUserInterface();
        ASSERT_EQ(Configure(options), "");
        ASSERT_FALSE(RunUpgrade()) << LastError();
        ASSERT_TRUE(m_app.m_bUpgradeCompleted);
        m_app.m_serial.Close();
    }

    std::vector<std::string> LogLines(int32_t nSerial) const
    {
        ArchiveListing lines;
        std::string strReason;
        EXPECT_TRUE(m_archive.ReadUpgradeLog(nSerial, lines, strReason)) << strReason;
        return lines.names;
    }

    // The entries of an instrument of one kind, oldest first.
    std::vector<ArchiveEntry> Entries(int32_t nSerial, const std::string& strKind) const
    {
        std::vector<ArchiveEntry> entries;
        for (const std::string& strName : m_archive.ListEntries(nSerial).names) {
            ArchiveEntry entry;
            std::string strReason;
            EXPECT_TRUE(m_archive.ReadEntry(nSerial, strName, entry, strReason)) << strReason;
            if (entry.strKind == strKind) entries.push_back(entry);
        }
        return entries;
    }

    CCalibrationArchive m_archive;
};
