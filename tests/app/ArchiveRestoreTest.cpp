// A calibration from the archive written back into its instrument, by the restore and the
// read-back an upgrade uses, against the simulated instrument.

#include <gtest/gtest.h>

#include "app/RunArchiveRestore.h"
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
