// The restore of the NVRAM blocks and of the transformation matrix against the simulated
// instrument: the block write exchange byte for byte, the retries and the re-entry, every
// failure with its message, and matrix lines as they go out. Backup and matrix files that must
// not be written into the instrument are tried in posix/RestoreFileSafetyTest.cpp.

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/CalibrationBackupFormat.h"
#include "engine/RestoreCalibration.h"
#include "RestoreCalibrationFixture.h"

namespace {

TEST_F(RestoreCalibrationTest, BlocksAreWrittenAndTheInstrumentTakenThroughItsBootCode)
{
    // Tilt Data, and Temperature Offset, whose number byte is a carriage return.
    StartFamily8();
    const std::vector<uint8_t> tilt(125, 0x11);
    const std::vector<uint8_t> offset(121, 0x22);
    WriteBackup({{2, tilt}, {13, offset}});
    RestoreCalibration();

    EXPECT_TRUE(m_ui.Errors().empty());
    EXPECT_EQ(m_pSim->Nvram().ReadBlock(2), tilt);
    EXPECT_EQ(m_pSim->Nvram().ReadBlock(13), offset);
    EXPECT_EQ(m_pSim->BlockWritesAccepted(), 2);
    EXPECT_EQ(m_ui.GetActivityText(), "Restoring Calibration Information to Keelmark\n"
                                      "    Tilt Data restored to NVRAM.\n    Temperature Offset restored to NVRAM.\n");
    // The number, the data and the sum, high byte first: 121 * 0x22 = 0x1012.
    EXPECT_EQ(Count(std::string("\x0D", 1) + std::string(121, '\x22') + "\x10\x12"), 1);
    EXPECT_EQ(Count("ENGRON\rMARLINS!\r@E\rY"), 1);
    EXPECT_EQ(Count("X"), 1);
    EXPECT_EQ(Count("ENGROFF\r@N\r"), 1);
    EXPECT_EQ(Count("J020100\r"), 1);
    EXPECT_EQ(Count("CR1\rCK\rAR\rY\rCZ\r"), 1);
    EXPECT_EQ(m_pSim->Mode(), MODE_ASLEEP);
    EXPECT_FALSE(m_app.m_calFile.IsOpen());
    EXPECT_TRUE(Exists(m_app.m_strCalFilePath)) << "the sequence deletes it, not the restore";
}

TEST_F(RestoreCalibrationTest, BytesThatNameNoBlockArePassedOver)
{
    // 0x00 before the first record and 0x12 (18) between two: each is passed over and the next
    // byte taken as a block number, so both blocks are written.
    StartFamily8();
    const std::vector<uint8_t> tilt(125, 0x11);
    const std::vector<uint8_t> offset(121, 0x22);
    std::vector<uint8_t> file{0x00};
    AppendCalibrationRecord(file, 2, tilt.data(), tilt.size());
    file.push_back(0x12);
    AppendCalibrationRecord(file, 13, offset.data(), offset.size());
    WriteBytes(m_app.m_strCalFilePath, file);
    RestoreCalibration();
    EXPECT_TRUE(m_ui.Errors().empty());
    EXPECT_EQ(Count("W"), 2);
    EXPECT_EQ(m_pSim->Nvram().ReadBlock(2), tilt);
    EXPECT_EQ(m_pSim->Nvram().ReadBlock(13), offset);
}

TEST_F(RestoreCalibrationTest, BootCodeIsReachedAtNoParityWhenTheSessionIsStillAtTheUsersParity)
{
    // A restore from a left-over file with no download in this run: the session is still at
    // the user's odd parity, while the boot code runs at 9600, no parity. The jump into the
    // application must reach it, and the closing commands the application at the user's settings.
    SimOptions options;
    options.firmware = {8, 20};
    options.line = {19200, 8, 1, 0};
    Start(options);
    const std::vector<uint8_t> tilt(125, 0x11);
    WriteBackup({{2, tilt}});
    RestoreCalibration();
    EXPECT_TRUE(m_ui.Errors().empty()) << LastError();
    EXPECT_EQ(m_pSim->Nvram().ReadBlock(2), tilt);
    EXPECT_EQ(Count("J020100\r"), 1) << "the boot code read the jump";
    EXPECT_EQ(Count("CR1\rCK\rAR\rY\rCZ\r"), 1);
    EXPECT_EQ(m_pSim->Mode(), MODE_ASLEEP);
}

TEST_F(RestoreCalibrationTest, BlocksTheInstrumentRefusesAreSkippedUnlessRequired)
{
    // A record of length 0 and one of 255 bytes 0xFF (sum FE01), both of blocks that are not
    // required and that this instrument does not take: three tries each, no message, and the
    // block after them is still written.
    StartFamily8();
    const std::vector<uint8_t> tilt(125, 0x33);
    WriteBackup({{16, {}}, {12, std::vector<uint8_t>(255, 0xFF)}, {2, tilt}});
    RestoreCalibration();
    EXPECT_TRUE(m_ui.Errors().empty());
    // Each is named, so that the user knows the read-back will look at it.
    EXPECT_NE(m_ui.GetActivityText().find("    ExpertMode could not be restored to NVRAM.\n"), std::string::npos);
    EXPECT_NE(m_ui.GetActivityText().find("    Frequency Data could not be restored to NVRAM.\n"), std::string::npos);
    EXPECT_EQ(Count(std::string(1, '\x0C') + std::string(255, '\xFF') + "\xFE\x01"), 3);
    EXPECT_EQ(m_pSim->Nvram().ReadBlock(2), tilt);
    EXPECT_EQ(m_pSim->BlockWritesAccepted(), 1);
    EXPECT_EQ(Count("J020100\r"), 1);

    // A required block refused three times ends the restore with its name; the file stays.
    const struct {
        uint8_t nNumber;
        const char* pszName;
    } required[] = {{15, "Feature Data"}, {1, "Beam Data"}};
    for (const auto& c : required) {
        StartFamily8();
        m_ui = CRecordingUserInterface();
        WriteBackup({{c.nNumber, std::vector<uint8_t>(10, 0x44)}, {2, tilt}});
        EXPECT_TRUE(Ends([] { RestoreCalibration(); })) << c.pszName;
        EXPECT_EQ(m_ui.Errors(), std::vector<std::string>{std::string("An error occured trying to restore ") + c.pszName +
                                                          " to the NVRAM\nPlease attempt to restore the calibration data\n"
                                                          "again, by re-running this utility.\n"
                                                          "The saved data are kept in:\n    " +
                                                          m_app.m_strCalFilePath + "\n"});
        EXPECT_EQ(m_ui.ExitStatus(), EXIT_FAILED);
        EXPECT_EQ(Count("W"), 3) << c.pszName;
        EXPECT_TRUE(Exists(m_app.m_strCalFilePath)) << c.pszName;
        m_app.m_serial.Close();
    }
}

TEST_F(RestoreCalibrationTest, InstrumentThatStopsAnsweringAfterABlockEndsTheRestore)
{
    // Silent from the second block write on: that block fails, the "%" after it and the prompt
    // after the break do not come.
    StartFamily8({{SimFault::FAULT_SILENCE, "W", 2, 0}});
    WriteBackup({{2, std::vector<uint8_t>(125, 0x11)}, {12, std::vector<uint8_t>(123, 0x12)}, {13, std::vector<uint8_t>(121, 0x13)}});
    EXPECT_TRUE(Ends([] { RestoreCalibration(); }));
    EXPECT_EQ(m_ui.Errors(), std::vector<std::string>{"The Keelmark is not responding.  Please\ncycle the power, and restart the program."});
    EXPECT_EQ(m_pSim->BlockWritesAccepted(), 1);
    EXPECT_TRUE(Exists(m_app.m_strCalFilePath));
}


TEST_F(RestoreCalibrationTest, MatrixLinesGoOutAsTheyStand)
{
    SimOptions options;
    options.matrix = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    Start(options);
    m_dir.WriteFile("quorva_xform.tmp", kMatrixFile);
    RestoreTransformMatrix();
    EXPECT_TRUE(m_ui.Errors().empty());
    EXPECT_EQ(m_ui.GetActivityText(), "Restoring Transform Matrix to Keelmark\n");
    EXPECT_EQ(Count(std::string("&V\n") + kMatrixFile + "yes\n"), 1);
    EXPECT_EQ(m_pSim->Matrix(), (std::array<int32_t, 16>{23946, -23946, 0, 0, 0, 0, -23946, 23946, 4358, 4358, 4358,
                                                         4358, 16935, 16935, -16935, -16935}));
    EXPECT_EQ(Count("CZ\r"), 1);
    EXPECT_FALSE(m_app.m_xformFile.IsOpen());

    // Lines ended by CR LF go out as they stand too.
    Start(options);
    std::string strCrLf;
    for (const char* p = kMatrixFile; *p != '\0'; ++p) strCrLf += *p == '\n' ? std::string("\r\n") : std::string(1, *p);
    m_dir.WriteFile("quorva_xform.tmp", strCrLf);
    RestoreTransformMatrix();
    EXPECT_TRUE(m_ui.Errors().empty());
    EXPECT_EQ(Count(std::string("&V\n") + strCrLf + "yes\n"), 1);
}


} // namespace

TEST_F(RestoreCalibrationTest, EngineeringEntryTheInstrumentMissedIsAskedForAgain)
{
    // The first "ENGRON" reaches an instrument that is not ready for it (it answers with an
    // error and stays at its prompt): the restore wakes it again and enters the sub-mode then,
    // instead of sending every block to a prompt that cannot take them.
    StartFamily8({{SimFault::FAULT_ERROR_REPLY, "ENGRON", 1, 0}});
    const std::vector<uint8_t> tilt(125, 0x33);
    WriteBackup({{2, tilt}});
    RestoreCalibration();
    EXPECT_TRUE(m_ui.Errors().empty()) << m_ui.Errors()[0];
    EXPECT_EQ(Count("ENGRON\r"), 2);
    EXPECT_EQ(m_pSim->Nvram().ReadBlock(2), tilt);
    EXPECT_EQ(m_pSim->BlockWritesAccepted(), 1);
}
