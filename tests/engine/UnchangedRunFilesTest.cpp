// A run that ends before it changed the instrument leaves none of the saved files it wrote (they
// equal what the instrument holds), never removes a file it took from an earlier run, and names
// as kept only files that remain. The question whether to load the target version again takes
// no answer as a cancel, and an upgrade that loaded nothing says so.

#include <gtest/gtest.h>

#include <filesystem>

#include "UpgradeArchiveFixture.h"
#include "engine/SavedDataKept.h"
#include "engine/UnchangedRunFiles.h"
#include "support/CRecordingUserInterface.h"
#include "ui/FailureNamesSavedData.h"

namespace {

class UnchangedRunFilesTest : public UpgradeArchiveFixture {
protected:
    // The archive's folder for serial 4471 cannot be made: the upgrade stops at its first step.
    void SpoilArchiveFolder()
    {
        std::filesystem::create_directories(m_dir / "data/archive");
        m_dir.WriteFile("data/archive/4471", "not a folder");
    }

    std::string Cal() const { return m_app.m_strCalFilePath; }
    std::string Matrix() const { return m_app.m_strXformFilePath; }
};

// The recording double with each failure as the program's own front ends show it: the list of
// kept files added.
class CNamingUserInterface : public CRecordingUserInterface {
public:
    void ShowError(const std::string& strText) override { CRecordingUserInterface::ShowError(FailureNamingSavedData(strText)); }
};

// Platform services on a disk that fills up once the read-back is to be archived.
class CFullAtReadBackPlatform : public CTestPlatformServices {
public:
    bool CreatePrivateFile(const std::string& strPath, std::filebuf& file) override
    {
        if (strPath.find("-readback.part") != std::string::npos) {
            errno = ENOSPC;
            return false;
        }
        return CTestPlatformServices::CreatePrivateFile(strPath, file);
    }
};

} // namespace

TEST_F(UnchangedRunFilesTest, RunEndingBeforeTheDownloadRemovesWhatItCaptured)
{
    const struct {
        const char* pszWhat;
        SimVersion firmware;   // 16.31 is the target: the up-to-date question comes
        bool bSpoilArchive;
        int nExitStatus;
    } cases[] = {
        {"unusable archive folder (matrix captured)", {16, 3}, true, EXIT_BAD_SETUP},
        {"no answer to 'Upgrade anyway?' (backup and matrix written)", {16, 31}, false, EXIT_CANCELLED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        m_ui = CRecordingUserInterface();
        if (c.bSpoilArchive) SpoilArchiveFolder();
        ASSERT_EQ(Configure(Instrument(c.firmware, 4471)), "");
        ASSERT_TRUE(Exists(Matrix()));
        m_ui.ScriptNoAnswer();
        m_app.m_nEndStatus = -1;
        if (c.bSpoilArchive) {
            EXPECT_TRUE(RunUpgrade());
            EXPECT_EQ(m_ui.ExitStatus(), c.nExitStatus);
        } else {
            // The question ends the wizard, not the process: its end sets the instrument back
            // to its settings and then removes what the run wrote.
            EXPECT_FALSE(RunUpgrade());
            EXPECT_EQ(m_app.m_nEndStatus, c.nExitStatus);
            RemoveFilesOfUnchangedRun();
        }
        EXPECT_EQ(m_pSim->Flash().ByteCount(), 0u);
        for (const std::string& strPath : {Cal(), Matrix()}) {
            EXPECT_FALSE(Exists(strPath)) << strPath;
            EXPECT_FALSE(Exists(strPath + ".id")) << strPath;
        }
        // No message names a file as kept.
        for (const CRecordingUserInterface::Call& call : m_ui.Calls()) {
            EXPECT_EQ(call.strText.find(kSavedDataKeptHeading), std::string::npos) << call.strText;
        }
        m_app.m_serial.Close();
        std::filesystem::remove_all(m_dir / "data/archive");
    }
}

TEST_F(UnchangedRunFilesTest, FilesOfAnEarlierRunAndOfAnInstrumentLeftElsewhereStay)
{
    // 1. The configuration page moved the instrument to the upgrade rate, and the run ended
    //    where nothing sets it back: its files record where it answers, and stay.
    SpoilArchiveFolder();
    ASSERT_EQ(Configure(Instrument({16, 3}, 4471)), "");
    m_app.m_bSettingsMoved = true;
    EXPECT_TRUE(RunUpgrade());
    EXPECT_EQ(m_ui.ExitStatus(), EXIT_BAD_SETUP);
    EXPECT_TRUE(Exists(Matrix()));
    m_app.m_serial.Close();

    // 2. The next run takes that matrix (Yes) and ends the same way at its own settings: the
    //    file it took is never removed.
    m_app.m_bSettingsMoved = false;
    m_ui = CRecordingUserInterface();
    m_ui.ScriptAnswers({true});
    ASSERT_EQ(ConfigureAgain(), "");
    ASSERT_FALSE(m_ui.Questions().empty());
    EXPECT_TRUE(RunUpgrade());
    EXPECT_EQ(m_ui.ExitStatus(), EXIT_BAD_SETUP);
    EXPECT_TRUE(Exists(Matrix()));
    EXPECT_TRUE(Exists(Matrix() + ".id"));
}

TEST_F(UnchangedRunFilesTest, UpToDateFirmwareNotLoadedAgainIsNotCalledLoaded)
{
    m_ui.ScriptAnswers({false});
    ASSERT_EQ(Configure(Instrument({16, 31}, 4471)), "");
    EXPECT_FALSE(RunUpgrade()) << LastError();
    EXPECT_TRUE(m_app.m_bUpgradeCompleted);
    EXPECT_EQ(m_pSim->Flash().ByteCount(), 0u);
    EXPECT_FALSE(m_app.m_runRecord.bFirmwareLoaded);
    EXPECT_TRUE(m_app.m_runRecord.bFirmwareKept);
    const std::vector<std::string> lines = LogLines(4471);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("(not loaded: the firmware was at the target version already)  completed  read-back matched"),
              std::string::npos)
        << lines[0];
    m_app.m_serial.Close();
}

TEST_F(UnchangedRunFilesTest, FullArchiveAfterTheReadBackNamesNoFileTheRunDeletes)
{
    CFullAtReadBackPlatform platform;
    platform.m_strWorkingDirectory = m_platform.m_strWorkingDirectory;
    platform.m_strTempDirectory = m_platform.m_strTempDirectory;
    CNamingUserInterface ui;
    CRuntimeScope scope(nullptr, nullptr, &ui, &platform);
    ASSERT_EQ(Configure(Instrument({16, 3}, 4471)), "");
    EXPECT_FALSE(RunUpgrade());
    EXPECT_TRUE(m_app.m_bUpgradeCompleted);
    EXPECT_FALSE(Exists(Cal()));
    EXPECT_FALSE(Exists(Matrix()));
    const std::vector<std::string> errors = ui.Errors();
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.front().find("cannot be kept in the archive"), std::string::npos) << errors.front();
    for (const std::string& strError : errors) {
        EXPECT_EQ(strError.find(kSavedDataKeptHeading), std::string::npos) << strError;
    }
    m_app.m_serial.Close();
}
