// A calibration from the archive written back into its instrument, by the restore and the
// read-back an upgrade uses, against the simulated instrument.

#include <gtest/gtest.h>

#include <filesystem>

#include "app/RunArchiveRestore.h"
#include "app/console/ArchiveMode.h"
#include "engine/SavedDataOwner.h"
#include "engine/UpgradeArchiveFixture.h"
#include "sim/WholeUpgrade.h"

namespace {

class ArchiveRestoreTest : public UpgradeArchiveFixture {
protected:
    // The restore on the instrument attached now, at its rate; true when it ended the process.
    bool Restore(int32_t nSerial, const std::string& strEntry, ArchiveRestoreResult& result)
    {
        m_ui = CRecordingUserInterface();
        return Ends([&] { result = RunArchiveRestore({nSerial, strEntry, "COM1", 9600, 0, 0}); });
    }

    // What the restore told the user before its result.
    std::string Told() const
    {
        std::string strText;
        for (const std::string& strInfo : m_ui.TextsOf("ShowInformation")) strText += strInfo + "\n";
        return strText;
    }

    // The line --history shows for an entry.
    static std::string HistoryLine(int32_t nSerial, const std::string& strEntry)
    {
        const std::string strText = ArchiveHistoryText(nSerial).strText;
        const size_t nStart = strText.find("\n" + strEntry + "  ");
        return nStart == std::string::npos ? std::string() : strText.substr(nStart + 1, strText.find('\n', nStart + 1) - nStart - 1);
    }

    // Everything the restore showed and asked, for a failure's message.
    std::string Said() const
    {
        std::string strText = "exit status " + std::to_string(m_ui.ExitStatus()) + "\n";
        for (const auto& call : m_ui.Calls()) strText += call.strWhat + ": " + call.strText + "\n";
        return strText;
    }
};

} // namespace

TEST_F(ArchiveRestoreTest, EntryRestoredIntoAnInstrumentWhoseCalibrationWasLostAndReadBackEqual)
{
    for (const SimVersion firmware : {SimVersion{8, 20}, SimVersion{16, 3}}) {
        SCOPED_TRACE("family " + std::to_string(firmware.nMajor));
        const int32_t nSerial = 4000 + firmware.nMajor;
        m_platform.m_nUtcSeconds = 1797411012;
        Upgrade(Instrument(firmware, nSerial));
        m_platform.m_nUtcSeconds = 1797411072;
        const SimCalibration calibration = CalibrationOf(*m_pSim);
        const auto matrix = m_pSim->Matrix();

        // Later the instrument loses its calibration and its matrix.
        m_pSim->LoseCalibration(firmware);
        ASSERT_FALSE(CalibrationOf(*m_pSim).Holds(calibration));
        ASSERT_NE(m_pSim->Matrix(), matrix);

        ArchiveRestoreResult result;
        ASSERT_FALSE(Restore(nSerial, "", result)) << Said();
        EXPECT_EQ(result.nExitStatus, EXIT_COMPLETED) << result.strMessage;
        EXPECT_EQ(result.strEntry, m_archive.ListEntries(nSerial).names[1]) << "the newest entry before the restore";
        EXPECT_TRUE(CalibrationOf(*m_pSim).Holds(calibration)) << CalibrationOf(*m_pSim);
        if (firmware.nMajor == 16) {
            EXPECT_EQ(m_pSim->Matrix(), matrix);
        }
        EXPECT_EQ(m_pSim->Flash().ByteCount(), 32u) << "no firmware loaded by a restore";
        // The restore's read-back is kept, and the log says what was restored.
        EXPECT_EQ(Entries(nSerial, "readback").size(), 2u);
        const std::vector<std::string> lines = LogLines(nSerial);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_NE(lines[1].find("restore of " + result.strEntry + "  firmware 16.31 -> 16.31  image none  completed  "
                                "read-back matched"),
                  std::string::npos)
            << lines[1];
        m_app.m_serial.Close();
    }
}

TEST_F(ArchiveRestoreTest, RestoreRefusedForAnotherSerialNumberWithBothNumbersAndNothingWritten)
{
    Upgrade(Instrument({16, 3}, 4471));
    const std::string strEntry = m_archive.ListEntries(4471).names[0];
    Start(Instrument({16, 31}, 5120));
    const SimCalibration before = CalibrationOf(*m_pSim);

    ArchiveRestoreResult result;
    ASSERT_FALSE(Restore(4471, strEntry, result)) << Said();
    EXPECT_EQ(result.nExitStatus, EXIT_REFUSED);
    EXPECT_EQ(result.strMessage, "The instrument on COM1 has serial number 5120; the archive entry " + strEntry +
                                     " belongs to serial number 4471.\nA calibration goes back only into its own "
                                     "instrument. Nothing has been written to the instrument.");
    EXPECT_TRUE(CalibrationOf(*m_pSim).Holds(before));
    EXPECT_EQ(Received().find("ENGR"), std::string::npos) << "never in engineering mode";
    EXPECT_TRUE(m_archive.ListEntries(5120).names.empty());
}

TEST_F(ArchiveRestoreTest, EntryNamedWronglyOrDamagedEndsBeforeAnyPortIsOpened)
{
    m_platform.m_nUtcSeconds = 1797411012;
    Upgrade(Instrument({16, 3}, 4471));
    m_platform.m_nUtcSeconds = 1797411072;
    Upgrade(Instrument({16, 3}, 4471));
    const std::vector<std::string> names = m_archive.ListEntries(4471).names;
    ASSERT_EQ(names.size(), 4u);
    std::filesystem::resize_file(m_archive.InstrumentFolder(4471) + "/" + names[0] + "/calibration.bin", 3);
    const size_t nSent = Received().size();

    struct Case {
        int32_t nSerial;
        std::string strEntry;
        int nExitStatus;
        std::string strMessage;
    };
    const Case cases[] = {
        {4471, "2099", EXIT_USAGE, "no entry is named \"2099\""},
        {4471, "2", EXIT_USAGE, "begins 4 entries"},
        {4471, names[0], EXIT_FAILED, "holds 3 bytes"},
        {777, "", EXIT_FAILED, "the archive holds no entry of it"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.strEntry);
        ArchiveRestoreResult result;
        ASSERT_FALSE(Restore(test.nSerial, test.strEntry, result));
        EXPECT_EQ(result.nExitStatus, test.nExitStatus);
        EXPECT_NE(result.strMessage.find(test.strMessage), std::string::npos) << result.strMessage;
        EXPECT_NE(result.strMessage.find("Nothing has been sent to the instrument."), std::string::npos);
    }
    EXPECT_EQ(Received().size(), nSent);
}

TEST_F(ArchiveRestoreTest, UnnamedRestoreAfterAReadBackThatDifferedTakesTheBackupAndTheReadBackOnlyWhenNamed)
{
    // A family-8 instrument whose Frequency Data block is refused on every write of the upgrade's
    // restore: the upgrade fails and its read-back, the newest entry, differs from the backup.
    SimOptions options = Instrument({8, 20}, 4471);
    options.faults.push_back({SimFault::FAULT_NO_ACK, "SUM12", 1, 3});
    m_platform.m_nUtcSeconds = 1797411012;
    ASSERT_EQ(Configure(options), "");
    const SimCalibration calibration = CalibrationOf(*m_pSim);
    ASSERT_TRUE(RunUpgrade());
    ASSERT_EQ(m_ui.ExitStatus(), EXIT_FAILED);
    m_app.m_serial.Close();
    const std::string strBackup = Entries(4471, "backup").at(0).strName;
    const std::vector<ArchiveEntry> readBacks = Entries(4471, "readback");
    ASSERT_EQ(readBacks.size(), 1u);
    ASSERT_EQ(readBacks[0].strReadBack, "differs");
    const std::string strDiffered = readBacks[0].strName;
    ASSERT_GT(strDiffered, strBackup);

    // Unnamed: the backup goes back, and the newer read-back is said to be passed over.
    m_platform.m_nUtcSeconds = 1797411072;
    ArchiveRestoreResult result;
    ASSERT_FALSE(Restore(4471, "", result)) << Said();
    EXPECT_EQ(result.nExitStatus, EXIT_COMPLETED) << result.strMessage;
    EXPECT_EQ(result.strEntry, strBackup);
    EXPECT_TRUE(CalibrationOf(*m_pSim).Holds(calibration)) << CalibrationOf(*m_pSim);
    EXPECT_NE(Told().find(strDiffered + ": a read-back that differed from what was saved"), std::string::npos) << Told();
    const std::string strGoodReadBack = Entries(4471, "readback").back().strName;
    m_app.m_serial.Close();

    // Named: the read-back that differed goes back, and the run says what it is first.
    m_platform.m_nUtcSeconds = 1797411132;
    ASSERT_FALSE(Restore(4471, strDiffered, result)) << Said();
    EXPECT_EQ(result.nExitStatus, EXIT_COMPLETED) << result.strMessage;
    ASSERT_FALSE(m_ui.Calls().empty());
    EXPECT_EQ(m_ui.Calls()[0].strWhat, "ShowInformation") << "said before anything else happened";
    EXPECT_EQ(m_ui.Calls()[0].strText.rfind("The archive entry " + strDiffered + " is a read-back that differed from "
                                            "what was saved",
                                            0),
              0u)
        << m_ui.Calls()[0].strText;
    EXPECT_NE(result.strMessage.find("(a read-back that differed from what was saved"), std::string::npos) << result.strMessage;
    const std::string strCopyOfDiffered = Entries(4471, "readback").back().strName;
    m_app.m_serial.Close();

    // What that restore read back is no better than what it wrote: --history marks the read-back
    // of the backup's restore as the newest known good, and an unnamed restore takes it.
    EXPECT_EQ(HistoryLine(4471, strBackup), strBackup + "  known good: the calibration read before a download");
    EXPECT_EQ(HistoryLine(4471, strDiffered).rfind(strDiffered + "  only with --entry: a read-back that differed", 0), 0u);
    EXPECT_EQ(HistoryLine(4471, strGoodReadBack).rfind(strGoodReadBack + "  known good, restored without --entry: ", 0), 0u);
    EXPECT_EQ(HistoryLine(4471, strCopyOfDiffered).rfind(strCopyOfDiffered + "  only with --entry: ", 0), 0u);
    m_platform.m_nUtcSeconds = 1797411192;
    ASSERT_FALSE(Restore(4471, "", result)) << Said();
    EXPECT_EQ(result.strEntry, strGoodReadBack);
    EXPECT_TRUE(CalibrationOf(*m_pSim).Holds(calibration)) << CalibrationOf(*m_pSim);
    m_app.m_serial.Close();
}

TEST_F(ArchiveRestoreTest, EntryCopiedFromAnotherInstrumentsFolderOrHalfWrittenIsNeverRestored)
{
    m_platform.m_nUtcSeconds = 1797411012;
    Upgrade(Instrument({16, 3}, 4471));
    const std::string strOwn = m_archive.ListEntries(4471).names.back();
    m_platform.m_nUtcSeconds = 1797411072;
    Upgrade(Instrument({16, 3}, 5120));
    // 5120's newest entry copied into 4471's folder, and a copy of it whose writing never finished.
    const std::string strCopied = m_archive.ListEntries(5120).names.back();
    std::filesystem::copy(m_archive.InstrumentFolder(5120) + "/" + strCopied, m_archive.InstrumentFolder(4471) + "/" + strCopied);
    std::filesystem::copy(m_archive.InstrumentFolder(5120) + "/" + strCopied,
                          m_archive.InstrumentFolder(4471) + "/20261216T095959Z-readback.part");

    // 4471 later, having lost its calibration.
    Start(Instrument({16, 31}, 4471));
    m_pSim->LoseCalibration({16, 31});
    const size_t nSent = Received().size();
    ArchiveRestoreResult result;
    ASSERT_FALSE(Restore(4471, strCopied, result)) << Said();
    EXPECT_EQ(result.nExitStatus, EXIT_FAILED);
    EXPECT_NE(result.strMessage.find("belongs to serial number 5120, not to 4471"), std::string::npos) << result.strMessage;
    EXPECT_EQ(Received().size(), nSent) << "nothing sent for a foreign entry";
    EXPECT_NE(HistoryLine(4471, strCopied).find("never restored: it belongs to serial number 5120"), std::string::npos)
        << HistoryLine(4471, strCopied);

    ASSERT_FALSE(Restore(4471, "", result)) << Said();
    EXPECT_EQ(result.nExitStatus, EXIT_COMPLETED) << result.strMessage;
    EXPECT_EQ(result.strEntry, strOwn);
    EXPECT_NE(Told().find(strCopied + ": it belongs to serial number 5120"), std::string::npos) << Told();
    EXPECT_EQ(Told().find(".part"), std::string::npos) << "an unfinished entry is no entry at all";
    m_app.m_serial.Close();
}

TEST_F(ArchiveRestoreTest, SavedDataDeclinedStayFoundAndGoBackIntoTheirOwnInstrumentWhenNamed)
{
    // 4471's download is cut: its calibration and matrix wait in the temporary files.
    SimOptions options = Instrument({16, 3}, 4471);
    options.faults.push_back({SimFault::FAULT_POWER_CYCLE, "RECORD", 1, 0});
    m_platform.m_nUtcSeconds = 1797411012;
    ASSERT_EQ(Configure(options), "");
    const std::map<int, std::vector<uint8_t>> blocks = m_pSim->Nvram().NumberedBlocks();
    const auto matrix = m_pSim->Matrix();
    ASSERT_TRUE(RunUpgrade());
    m_app.m_serial.Close();
    const std::vector<uint8_t> savedCalibration = Bytes(m_app.m_strCalFilePath);
    const std::vector<uint8_t> savedMatrix = Bytes(m_app.m_strXformFilePath);
    ASSERT_FALSE(savedCalibration.empty());
    // The archive did not keep them: an instrument whose only copy is in the temporary files.
    std::filesystem::remove_all(m_archive.InstrumentFolder(4471));

    // 4471 again, recovered with a reset calibration; the user declines both files.
    m_platform.m_nUtcSeconds = 1797411072;
    m_ui = CRecordingUserInterface();
    m_ui.ScriptAnswers({false, false});
    ASSERT_EQ(Configure(Instrument({16, 3}, 4471)), "");
    m_pSim->LoseCalibration({16, 3});
    ASSERT_FALSE(RunUpgrade()) << LastError();
    ASSERT_EQ(m_ui.Questions().size(), 2u);
    m_app.m_serial.Close();
    const std::vector<ArchiveEntry> setAside = Entries(4471, "set-aside");
    ASSERT_EQ(setAside.size(), 2u);
    const ArchiveEntry& calibrationEntry = setAside[0].bCalibration ? setAside[0] : setAside[1];
    const ArchiveEntry& matrixEntry = setAside[0].bCalibration ? setAside[1] : setAside[0];
    EXPECT_EQ(calibrationEntry.calibration, savedCalibration);
    EXPECT_EQ(std::vector<uint8_t>(matrixEntry.strMatrix.begin(), matrixEntry.strMatrix.end()), savedMatrix);
    // Where they are and how to bring them back is said; the files set aside stay.
    std::string strActivity;
    for (const std::string& strText : m_ui.TextsOf("SetActivityText")) strActivity += strText;
    for (const std::string& strPath : m_app.m_runRecord.setAsidePaths) {
        EXPECT_NE(strActivity.find("it is kept as " + strPath), std::string::npos) << strActivity;
        EXPECT_TRUE(Exists(strPath)) << strPath;
    }
    EXPECT_NE(strActivity.find("firmlift --restore 4471 --entry " + calibrationEntry.strName + " --port PORT"),
              std::string::npos)
        << strActivity;
    EXPECT_NE(HistoryLine(4471, calibrationEntry.strName).find("only with --entry: saved data of an earlier upgrade"),
              std::string::npos);

    // Unnamed, the restore keeps to what this run read back, though the entries set aside are
    // newer; named, each file goes back.
    ArchiveRestoreResult result;
    ASSERT_FALSE(Restore(4471, "", result)) << Said();
    EXPECT_EQ(result.strEntry, Entries(4471, "readback").at(0).strName);
    EXPECT_LT(result.strEntry, calibrationEntry.strName);
    m_app.m_serial.Close();
    for (const ArchiveEntry* pEntry : {&calibrationEntry, &matrixEntry}) {
        ASSERT_FALSE(Restore(4471, pEntry->strName, result)) << Said();
        EXPECT_EQ(result.nExitStatus, EXIT_COMPLETED) << result.strMessage;
        EXPECT_NE(Told().find("saved data of an earlier upgrade, set aside"), std::string::npos) << Told();
        m_app.m_serial.Close();
    }
    for (const int nBlock : {15, 17}) EXPECT_EQ(m_pSim->Nvram().NumberedBlocks().at(nBlock), blocks.at(nBlock));
    EXPECT_EQ(m_pSim->Matrix(), matrix);

    // Another instrument never takes them.
    Start(Instrument({16, 31}, 5120));
    ASSERT_FALSE(Restore(4471, calibrationEntry.strName, result)) << Said();
    EXPECT_EQ(result.nExitStatus, EXIT_REFUSED);
    m_app.m_serial.Close();
}
