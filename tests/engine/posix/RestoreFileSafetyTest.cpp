// Backup and matrix files that must never be written into the instrument, where POSIX file
// rules decide part of the cases: a symbolic link at the file's path, the system's paths in
// the message.

#include <gtest/gtest.h>

#include <filesystem>

#include "../RestoreCalibrationFixture.h"
#include "engine/RestoreCalibration.h"

TEST_F(RestoreCalibrationTest, BackupFileThatCannotBeUsedIsNeverWrittenIntoTheInstrument)
{
    struct Case {
        const char* pszWhat;
        std::string bytes;     // the file; "LINK" for a symbolic link to a whole backup, "NONE" for no file
        std::string strError;  // part of the message
    };
    std::vector<uint8_t> whole;
    const std::vector<uint8_t> data(16, 0x5A);
    AppendCalibrationRecord(whole, 15, data.data(), data.size());
    const std::string strWhole(whole.begin(), whole.end());
    const Case cases[] = {
        {"truncated", strWhole.substr(0, 12), "ends inside the record of block 15"},
        {"a byte naming no block, then a record cut short", std::string("\x12\x01\x05\x00", 4),
         "ends inside the record of block 1"},
        {"foreign bytes", "[Setup]\nUnit=Keelmark\n", "ends inside the record of block 10"},
        {"a symbolic link", "LINK", "Error opening "},
        {"no file", "NONE", "Error opening "},
    };
    for (const Case& c : cases) {
        StartFamily8();
        m_ui = CRecordingUserInterface();
        std::filesystem::remove(m_app.m_strCalFilePath);
        if (c.bytes == "LINK") {
            const std::string strTarget = m_dir.WriteFile("elsewhere.tmp", strWhole);
            std::filesystem::create_symlink(strTarget, m_app.m_strCalFilePath);
        } else if (c.bytes != "NONE") {
            WriteBytes(m_app.m_strCalFilePath, std::vector<uint8_t>(c.bytes.begin(), c.bytes.end()));
        }
        EXPECT_TRUE(Ends([] { RestoreCalibration(); })) << c.pszWhat;
        ASSERT_EQ(m_ui.Errors().size(), 1u) << c.pszWhat;
        EXPECT_NE(m_ui.Errors()[0].find(c.strError), std::string::npos) << c.pszWhat << ": " << m_ui.Errors()[0];
        EXPECT_NE(m_ui.Errors()[0].find(m_app.m_strCalFilePath), std::string::npos) << c.pszWhat;
        EXPECT_EQ(Received(), "") << c.pszWhat << ": nothing is sent";
        if (c.bytes != "NONE") {
            EXPECT_TRUE(std::filesystem::is_symlink(m_app.m_strCalFilePath) || Exists(m_app.m_strCalFilePath)) << c.pszWhat;
        }
    }
    // The message for a file that cannot be opened is the restore's own.
    EXPECT_EQ(m_ui.Errors()[0], "Error opening " + m_app.m_strCalFilePath + ". Aborting Restoration.\nPlease run utility again.");

    // An empty backup holds no block: nothing is written, and the rest of the restore runs.
    StartFamily8();
    m_ui = CRecordingUserInterface();
    WriteBytes(m_app.m_strCalFilePath, {});
    RestoreCalibration();
    EXPECT_TRUE(m_ui.Errors().empty());
    EXPECT_EQ(Count("W"), 0);
    EXPECT_EQ(Count("J020100\r"), 1);
    EXPECT_EQ(Count("CZ\r"), 1);
}

TEST_F(RestoreCalibrationTest, MatrixFileThatIsNotFourRowsOfFourIntegersIsNotSent)
{
    const std::string strMatrix = kMatrixFile;
    const struct {
        const char* pszWhat;
        std::string bytes;   // "LINK", "NONE" as above
    } cases[] = {
        {"three lines", strMatrix.substr(0, 36 * 3)},
        {"cut inside the fourth line", strMatrix.substr(0, 36 * 3 + 20)},
        {"five lines", strMatrix + strMatrix.substr(0, 36)},
        {"three values in a row", "1 2 3\n" + strMatrix.substr(36)},
        {"a value that is no integer", "1 2 3 x4\n" + strMatrix.substr(36)},
        {"a value beyond 32 bits", "1 2 3 2147483648\n" + strMatrix.substr(36)},
        {"a value of many digits", "1 2 3 -00000000000000000001\n" + strMatrix.substr(36)},
        {"empty", ""},
        {"a symbolic link", "LINK"},
        {"no file", "NONE"},
    };
    for (const auto& c : cases) {
        SimOptions options;
        Start(options);
        m_ui = CRecordingUserInterface();
        std::filesystem::remove(m_app.m_strXformFilePath);
        if (c.bytes == "LINK") {
            std::filesystem::create_symlink(m_dir.WriteFile("elsewhere.tmp", strMatrix), m_app.m_strXformFilePath);
        } else if (c.bytes != "NONE") {
            m_dir.WriteFile("quorva_xform.tmp", c.bytes);
        }
        // The run ends unsuccessfully: the matrix the download reset is not back.
        EXPECT_TRUE(Ends([] { RestoreTransformMatrix(); })) << c.pszWhat;
        EXPECT_EQ(m_ui.ExitStatus(), EXIT_FAILED) << c.pszWhat;
        ASSERT_EQ(m_ui.Errors().size(), 1u) << c.pszWhat;
        EXPECT_NE(m_ui.Errors()[0].find("The transformation matrix was not restored to the Keelmark."), std::string::npos)
            << c.pszWhat;
        EXPECT_EQ(std::filesystem::symlink_status(m_app.m_strXformFilePath).type() != std::filesystem::file_type::not_found,
                  c.bytes != "NONE")
            << c.pszWhat << ": whatever was there stays";
        EXPECT_EQ(Received(), "") << c.pszWhat << ": no \"&V\" starts";
        EXPECT_EQ(m_pSim->Matrix(), options.matrix) << c.pszWhat;
    }
}
