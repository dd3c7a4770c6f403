// The backup file of the calibration where POSIX file rules decide: a folder that does not
// exist (the system's own error text), and a symbolic link at the backup's path.

#include <gtest/gtest.h>

#include <filesystem>

#include "../SaveCalibrationFixture.h"
#include "engine/SaveCalibration.h"

TEST_F(SaveCalibrationTest, UnwritableBackupFileEndsBeforeAnythingIsSent)
{
    Start(Family8());
    m_app.m_strCalFilePath = m_dir / "no-such-directory/quorva_flash.tmp";
    EXPECT_TRUE(Ends([] { SaveCalibrationByBlockSearch(); }));
    ASSERT_EQ(m_ui.Errors().size(), 1u);
    const std::string strError = m_ui.Errors()[0];
    EXPECT_NE(strError.find(m_app.m_strCalFilePath), std::string::npos) << strError;
    EXPECT_NE(strError.find("No such file or directory"), std::string::npos) << strError;
    EXPECT_EQ(Received(), "");
    EXPECT_FALSE(Exists(m_app.m_strCalFilePath));
}

TEST_F(SaveCalibrationTest, BackupNeverGoesThroughASymbolicLink)
{
    // A link at the backup's path to a whole backup elsewhere: not offered, not followed, not
    // replaced; the run ends before anything is sent, naming the link.
    std::vector<uint8_t> elsewhere;
    const std::vector<uint8_t> data(16, 0x5A);
    AppendCalibrationRecord(elsewhere, 15, data.data(), data.size());
    const std::string strTarget = m_dir / "elsewhere.bin";
    WriteBytes(strTarget, elsewhere);
    std::filesystem::create_symlink(strTarget, m_app.m_strCalFilePath);
    SimOptions options;
    options.firmware = {16, 3};
    Start(options);
    m_app.m_nSerialNumber = 4471;
    m_ui.ScriptAnswers({true});
    EXPECT_TRUE(Ends([] { SaveCalibrationByBlockRead(); }));
    EXPECT_TRUE(m_ui.Questions().empty());
    ASSERT_EQ(m_ui.Errors().size(), 1u);
    EXPECT_NE(m_ui.Errors()[0].find(m_app.m_strCalFilePath + " cannot be used: it is a symbolic link"), std::string::npos)
        << m_ui.Errors()[0];
    EXPECT_EQ(Bytes(strTarget), elsewhere);
    EXPECT_TRUE(std::filesystem::is_symlink(m_app.m_strCalFilePath));
    EXPECT_EQ(Received(), "");
}

TEST_F(SaveCalibrationTest, FailedBackupRemovesNoPartialFileItDidNotCreate)
{
    // Something stands under the partial name that the backup cannot replace: the run ends
    // before anything is sent and leaves it where it is.
    Start(Family8());
    const std::string strPartial = m_app.m_strCalFilePath + ".part";
    std::filesystem::create_directory(strPartial);
    EXPECT_TRUE(Ends([] { SaveCalibrationByBlockSearch(); }));
    ASSERT_EQ(m_ui.Errors().size(), 1u);
    EXPECT_NE(m_ui.Errors()[0].find("cannot be written"), std::string::npos) << m_ui.Errors()[0];
    EXPECT_EQ(Received(), "");
    EXPECT_TRUE(std::filesystem::is_directory(strPartial));
}
