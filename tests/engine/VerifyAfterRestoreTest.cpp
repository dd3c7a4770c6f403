// The read-back after an upgrade, and saved data bound to its instrument, over whole upgrades
// of the program (configuration page and upgrade page) against the simulated instrument.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "UpgradeArchiveFixture.h"
#include "engine/CalibrationBackupFormat.h"
#include "engine/ReconnectAtSessionRate.h"
#include "engine/SavedDataOwner.h"
#include "engine/VerifyRestoredData.h"

namespace {

class VerifyAfterRestoreTest : public UpgradeArchiveFixture {
protected:
    // Instrument 4471 after it lost its power in the download: its calibration is in the files.
    struct CutInstrument {
        SimOptions options;
        std::map<int, std::vector<uint8_t>> blocks;   // as before the upgrade
        std::vector<uint8_t> backup;                  // the backup file the cut run left
        std::unique_ptr<CSimInstrument> pSim;
    };
    CutInstrument CutInTheDownload()
    {
        CutInstrument first{Instrument({16, 3}, 4471), {}, {}, nullptr};
        first.options.faults.push_back({SimFault::FAULT_POWER_CYCLE, "RECORD", 1, 0});
        EXPECT_EQ(Configure(first.options), "");
        first.blocks = m_pSim->Nvram().NumberedBlocks();
        EXPECT_TRUE(RunUpgrade());
        first.backup = Bytes(m_app.m_strCalFilePath);
        EXPECT_FALSE(first.backup.empty());
        m_app.m_serial.Close();
        first.pSim = std::move(m_pSim);
        return first;
    }

    // 4471 again, powered up in its boot code (which cannot tell its serial number): after the
    // download its own files are offered, naming it, and its calibration comes back.
    void RecoverInTheBootCode(CutInstrument& first)
    {
        m_ui = CRecordingUserInterface();
        m_app.m_nEndStatus = -1;   // a new run
        m_pSim = std::move(first.pSim);
        m_pSim->Attach(m_line);
        m_pSim->PowerCycle();
        ASSERT_EQ(m_pSim->Mode(), MODE_BOOT_CODE);
        ASSERT_EQ(ConfigureAgain(), "");
        m_ui.ScriptAnswers({true, true});
        EXPECT_FALSE(RunUpgrade()) << (m_ui.Errors().empty() ? "" : m_ui.Errors()[0]);
        ASSERT_EQ(m_ui.Questions().size(), 2u);
        EXPECT_NE(m_ui.Questions()[0].find("the instrument with serial number 4471"), std::string::npos);
        EXPECT_TRUE(m_app.m_bUpgradeCompleted);
        EXPECT_NE(m_app.m_nEndStatus, EXIT_COMPLETED_WITHOUT_CALIBRATION);
        for (const int nBlock : {15, 17}) EXPECT_EQ(m_pSim->Nvram().NumberedBlocks().at(nBlock), first.blocks.at(nBlock));
        EXPECT_EQ(m_pSim->Matrix(), first.options.matrix);
        EXPECT_FALSE(Exists(m_app.m_strCalFilePath));
    }
};

} // namespace

TEST_F(VerifyAfterRestoreTest, ReadBackThatFindsABlockDifferentEndsUnsuccessfullyWithTheFilesKept)
{
    // A family-8 instrument whose Frequency Data block (one the calibration can do without) is
    // refused on every write: the restore goes on, but the block is not what was saved.
    SimOptions options = Instrument({8, 20}, 4471);
    options.faults.push_back({SimFault::FAULT_NO_ACK, "SUM12", 1, 3});
    ASSERT_EQ(Configure(options), "");
    ASSERT_EQ(m_app.m_bSaveCalibration, 1);

    EXPECT_TRUE(RunUpgrade());
    EXPECT_EQ(m_ui.ExitStatus(), EXIT_FAILED);
    EXPECT_FALSE(m_app.m_bUpgradeCompleted);
    bool bNamed = false;
    for (const std::string& strText : m_ui.TextsOf("SetActivityText")) {
        bNamed |= strText.find("    Frequency Data could not be restored to NVRAM.\n") != std::string::npos;
    }
    EXPECT_TRUE(bNamed) << "the block that was not taken is named";
    ASSERT_EQ(m_ui.Errors().size(), 1u);
    const std::string strError = m_ui.Errors()[0];
    EXPECT_EQ(strError.rfind("The upgrade did not complete: what was read back from the Keelmark differs from what "
                             "was saved:\n    Frequency Data\nThe saved data are kept in:\n",
                             0),
              0u)
        << strError;
    EXPECT_NE(strError.find(m_app.m_strCalFilePath), std::string::npos);
    EXPECT_NE(strError.find(m_app.m_strXformFilePath), std::string::npos);
    // Both files stay for the next run, and the instrument was not put to sleep.
    EXPECT_TRUE(Exists(m_app.m_strCalFilePath));
    EXPECT_TRUE(Exists(m_app.m_strXformFilePath));
    EXPECT_EQ(Received().find("CZ\r", Received().rfind("PS0\n")), std::string::npos);
}

TEST_F(VerifyAfterRestoreTest, MatrixEntryThatGoesUnansweredIsNoCompletedUpgrade)
{
    // The instrument falls silent when the matrix entry begins, after its blocks went back.
    for (const SimFault::Kind eKind : {SimFault::FAULT_SILENCE, SimFault::FAULT_POWER_CYCLE}) {
        SCOPED_TRACE(eKind == SimFault::FAULT_SILENCE ? "silent" : "power-cycled");
        m_ui = CRecordingUserInterface();
        std::filesystem::remove(m_app.m_strCalFilePath);
        std::filesystem::remove(m_app.m_strXformFilePath);
        SimOptions options = Instrument({16, 3}, 4471);
        options.faults.push_back({eKind, "&V", 1, 0});
        ASSERT_EQ(Configure(options), "");
        EXPECT_TRUE(RunUpgrade());
        EXPECT_EQ(m_ui.ExitStatus(), EXIT_FAILED);
        ASSERT_EQ(m_ui.Errors().size(), 1u);
        EXPECT_NE(m_ui.Errors()[0].find("did not answer while its transformation matrix was written"), std::string::npos)
            << m_ui.Errors()[0];
        EXPECT_TRUE(Exists(m_app.m_strCalFilePath));
        EXPECT_TRUE(Exists(m_app.m_strXformFilePath));
        m_app.m_serial.Close();
    }
}

TEST_F(VerifyAfterRestoreTest, TwoInstrumentsOneBackupNeverCrossed)
{
    CutInstrument first = CutInTheDownload();

    // Instrument 9999 on the same computer: the files of 4471 are never offered for it nor
    // written into it; they are set aside under 4471's name, and 9999 is upgraded with its own.
    m_ui = CRecordingUserInterface();
    SimOptions second = Instrument({16, 3}, 9999);
    second.matrix[0] = 11111;   // a matrix of its own
    ASSERT_EQ(Configure(second), "");
    const std::map<int, std::vector<uint8_t>> secondBlocks = m_pSim->Nvram().NumberedBlocks();
    EXPECT_FALSE(RunUpgrade()) << (m_ui.Errors().empty() ? "" : m_ui.Errors()[0]);
    EXPECT_TRUE(m_app.m_bUpgradeCompleted);
    EXPECT_TRUE(m_ui.Questions().empty());
    ASSERT_EQ(m_ui.TextsOf("ShowInformation").size(), 2u);
    EXPECT_NE(m_ui.TextsOf("ShowInformation")[0].find("serial number 4471, not of this one (serial number 9999)"),
              std::string::npos);
    EXPECT_EQ(m_pSim->Nvram().NumberedBlocks(), secondBlocks);
    EXPECT_EQ(m_pSim->Matrix(), second.matrix);
    EXPECT_EQ(Bytes(m_app.m_strCalFilePath + ".sn4471"), first.backup);
    m_app.m_serial.Close();

    RecoverInTheBootCode(first);
}

TEST_F(VerifyAfterRestoreTest, InstrumentInItsBootFirmwareNeverTakesAnothersSavedData)
{
    CutInstrument first = CutInTheDownload();

    // 5000, in its boot firmware, on the same computer with every question answered Yes: the
    // files of 4471 are never offered to it nor written into it; once its new firmware names
    // 5000 they are set aside under 4471's name, and 5000 ends without a calibration, which
    // its outcome says.
    m_ui = CRecordingUserInterface();
    SimOptions second = Instrument({16, 3}, 5000);
    second.bBootFirmware = true;
    second.matrix[0] = 11111;
    Start(second);
    ASSERT_EQ(m_pSim->Mode(), MODE_BOOT_CODE);
    ASSERT_EQ(ConfigureAgain(), "");
    m_ui.ScriptAnswers({true, true, true, true});
    EXPECT_FALSE(RunUpgrade()) << (m_ui.Errors().empty() ? "" : m_ui.Errors()[0]);
    EXPECT_TRUE(m_ui.Questions().empty()) << m_ui.Questions()[0];
    EXPECT_EQ(m_app.m_nSerialNumber, 5000);
    EXPECT_EQ(m_app.m_nEndStatus, EXIT_COMPLETED_WITHOUT_CALIBRATION);
    EXPECT_NE(m_pSim->Matrix(), first.options.matrix);
    for (const auto& [nBlock, data] : m_pSim->Nvram().NumberedBlocks()) {
        if (first.blocks.count(nBlock) != 0) {
            EXPECT_NE(data, first.blocks.at(nBlock)) << "block " << nBlock;
        }
    }
    EXPECT_EQ(Bytes(m_app.m_strCalFilePath + ".sn4471"), first.backup);
    m_app.m_serial.Close();

    RecoverInTheBootCode(first);
}

TEST_F(VerifyAfterRestoreTest, ReadBackOfAnotherInstrumentNeverPasses)
{
    // After a whole upgrade of 4471 its matrix reads back equal; the same read-back for data
    // that belong to 5000 (a cable moved to another instrument meanwhile) finds the listing
    // naming 4471 and does not pass, although every value compared is equal.
    const SimOptions options = Instrument({16, 3}, 4471);
    ASSERT_EQ(Configure(options), "");
    EXPECT_FALSE(RunUpgrade()) << (m_ui.Errors().empty() ? "" : m_ui.Errors()[0]);
    RestoredData restored;
    restored.bMatrix = true;
    for (int nRow = 0; nRow < 4; ++nRow) {
        std::string strLine;
        for (int nColumn = 0; nColumn < 4; ++nColumn) strLine += std::to_string(options.matrix[nRow * 4 + nColumn]) + " ";
        restored.matrixLines.push_back(strLine);
    }
    ReconnectAtSessionRate();   // the upgrade put it to sleep
    EXPECT_EQ(VerifyRestoredData(restored), std::vector<std::string>{});
    m_app.m_nSerialNumber = 5000;
    EXPECT_EQ(VerifyRestoredData(restored),
              std::vector<std::string>{"the serial number (4471, not 5000, whose data were written back)"});
    m_app.m_serial.Close();
}

TEST_F(VerifyAfterRestoreTest, InstrumentInItsBootFirmwareFindsItsOwnDataBehindAnothersInAnotherPortsFolder)
{
    // 4471's data wait in the folder of another port; this folder holds 5000's under the usual
    // names. 4471, in its boot code here: 5000's are set aside under its name, and 4471's own
    // come from the other folder and go back.
    CutInstrument first = CutInTheDownload();
    const std::filesystem::path other = std::filesystem::path(m_dir.PathText()) / "ports" / "A";
    std::filesystem::create_directories(other);
    for (const std::string& strPath : {m_app.m_strCalFilePath, m_app.m_strXformFilePath}) {
        for (const std::string& strName : {strPath, strPath + ".id"}) {
            std::filesystem::rename(strName, other / std::filesystem::path(strName).filename());
        }
    }
    std::vector<uint8_t> foreign;
    const std::vector<uint8_t> feature(16, 0x77);
    AppendCalibrationRecord(foreign, 15, feature.data(), feature.size());
    WriteBytes(m_app.m_strCalFilePath, foreign);
    std::string strReason;
    ASSERT_TRUE(WriteSavedDataOwner(m_app.m_strCalFilePath, 5000, strReason)) << strReason;

    RecoverInTheBootCode(first);
    EXPECT_EQ(Bytes(m_app.m_strCalFilePath + ".sn5000"), foreign);
    EXPECT_FALSE(Exists((other / "quorva_flash.tmp").string()));
}

TEST_F(VerifyAfterRestoreTest, BackupOfAnUnrecordedInstrumentNamingAnotherIsNeverOfferedInTheBootCode)
{
    // A backup an earlier version left without its owner file, whose Serial Number block names
    // 5000; 4471 in its boot code with every question answered Yes: it is never offered, and
    // 4471 ends without a calibration rather than with 5000's.
    std::vector<uint8_t> foreign;
    const std::vector<uint8_t> feature(16, 0x77);
    const std::vector<uint8_t> serial5000 = {0x00, 0x00, 0x00, 0x00, 0x13, 0x88};
    AppendCalibrationRecord(foreign, 15, feature.data(), feature.size());
    AppendCalibrationRecord(foreign, 17, serial5000.data(), serial5000.size());
    WriteBytes(m_app.m_strCalFilePath, foreign);
    SimOptions options = Instrument({16, 3}, 4471);
    options.bBootFirmware = true;
    Start(options);
    ASSERT_EQ(ConfigureAgain(), "");
    m_ui.ScriptAnswers({true, true, true});
    EXPECT_FALSE(RunUpgrade()) << (m_ui.Errors().empty() ? "" : m_ui.Errors()[0]);
    EXPECT_TRUE(m_ui.Questions().empty()) << m_ui.Questions()[0];
    ASSERT_EQ(m_ui.Errors().size(), 1u);
    EXPECT_NE(m_ui.Errors()[0].find("names the instrument with serial number 5000, not this one (serial number 4471)"),
              std::string::npos)
        << m_ui.Errors()[0];
    EXPECT_EQ(m_app.m_nEndStatus, EXIT_COMPLETED_WITHOUT_CALIBRATION);
    EXPECT_NE(m_pSim->Nvram().NumberedBlocks().at(15), feature);
}

TEST_F(VerifyAfterRestoreTest, HalfACalibrationBackInTheBootCodeIsNoPlainSuccess)
{
    // 4471 in its boot code takes its blocks back but declines its matrix: the matrix is as the
    // download left it, and the run says so with its own outcome.
    CutInstrument first = CutInTheDownload();
    m_ui = CRecordingUserInterface();
    m_pSim = std::move(first.pSim);
    m_pSim->Attach(m_line);
    m_pSim->PowerCycle();
    ASSERT_EQ(m_pSim->Mode(), MODE_BOOT_CODE);
    ASSERT_EQ(ConfigureAgain(), "");
    m_ui.ScriptAnswers({true, false});
    EXPECT_FALSE(RunUpgrade()) << (m_ui.Errors().empty() ? "" : m_ui.Errors()[0]);
    EXPECT_EQ(m_app.m_nEndStatus, EXIT_COMPLETED_WITHOUT_CALIBRATION);
    bool bSaid = false;
    for (const std::string& strText : m_ui.TextsOf("SetActivityText")) {
        bSaid |= strText.find("was written back for its transformation matrix") != std::string::npos;
    }
    EXPECT_TRUE(bSaid);
    for (const int nBlock : {15, 17}) EXPECT_EQ(m_pSim->Nvram().NumberedBlocks().at(nBlock), first.blocks.at(nBlock));
}
