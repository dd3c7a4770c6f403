// Start-up refuses a setup or an image it cannot use before the wizard runs and before any port
// is opened: the message names the file and the fault, the exit status is EXIT_BAD_SETUP, and
// the instrument on the line hears nothing.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/InitInstance.h"
#include "session/SetupFileFixture.h"
#include "dialogue/ConnectionFixture.h"
#include "support/CScratchDirectory.h"
#include "support/CTestPlatformServices.h"
#include "ui/CFirmliftDlg.h"
#include "ui/CWizardFrontEnd.h"

namespace {

// A front end that only notes that the wizard was started.
class CNotingFrontEnd : public CWizardFrontEnd {
public:
    void RunModal(CFirmliftDlg&) override { bRan = true; }
    std::vector<SerialPortEntry> ListPorts() override { return {{"COM1", ""}}; }
    bool bRan = false;
};

class StartUpSetupCheckTest : public ConnectionFixture {
protected:
    StartUpSetupCheckTest() : m_platformScope(nullptr, nullptr, nullptr, &m_platform)
    {
        m_platform.m_strWorkingDirectory = m_dir.PathText();
    }

    CScratchDirectory m_dir;
    CTestPlatformServices m_platform;
    CRuntimeScope m_platformScope;
};

} // namespace

TEST_F(StartUpSetupCheckTest, BadSetupOrImageEndsTheRunBeforeAnyPortIsOpened)
{
    const std::string strSep(1, m_platform.PathSeparator());
    const std::string strSetup = "[Setup]\nVersion=16.31\nBootVersion=1.12\nDefault Rate=9600\nFile=firmware.hex\n";
    const std::string strHeader = "S00600004844521B\n";
    const std::string strS2 = "S20801000001020304EC\n";
    const struct {
        const char* pszWhat;
        const char* pszSetup;      // null: no setup.ini
        std::string strImage;      // empty: no image
        std::string strFault;      // in the message, after the working directory and a separator
    } cases[] = {
        {"no setup.ini", nullptr, strHeader + strS2 + "S804000000FB\n", "setup.ini was not found."},
        {"a digit of the image changed", strSetup.c_str(), strHeader + "S20801000001020305EC\n" + "S804000000FB\n",
         "firmware.hex cannot be loaded.\nLine 2: checksum EC does not match its data (computed EB)."},
        {"the image ends right after an S2 line", strSetup.c_str(), strHeader + strS2,
         "firmware.hex cannot be loaded.\nIt ends after line 2 without an end record"},
        {"no image", strSetup.c_str(), "", "firmware.hex cannot be opened"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        std::filesystem::remove(m_dir / "setup.ini");
        std::filesystem::remove(m_dir / "firmware.hex");
        if (c.pszSetup != nullptr) m_dir.WriteFile("setup.ini", c.pszSetup);
        if (!c.strImage.empty()) m_dir.WriteFile("firmware.hex", c.strImage);
        StartInstrument();
        CRecordingUserInterface ui;
        CRuntimeScope uiScope(nullptr, nullptr, &ui);
        CNotingFrontEnd frontEnd;

        EXPECT_THROW(InitInstance(frontEnd), CProcessEnded);
        EXPECT_EQ(ui.ExitStatus(), EXIT_BAD_SETUP);
        ASSERT_EQ(ui.Errors().size(), 1u);
        EXPECT_NE(ui.Errors()[0].find(m_dir.PathText() + strSep + c.strFault), std::string::npos) << ui.Errors()[0];
        EXPECT_NE(ui.Errors()[0].find("Nothing has been sent to the instrument."), std::string::npos);
        EXPECT_FALSE(frontEnd.bRan);
        EXPECT_TRUE(m_factory.OpenedPaths().empty());
        EXPECT_TRUE(m_line.Events().empty());
        EXPECT_TRUE(m_pSim->Transcript().Entries().empty());
    }
}

TEST_F(StartUpSetupCheckTest, GoodSetupAndImageReachTheWizard)
{
    m_dir.WriteFile("setup.ini", "[Setup]\nVersion=16.31\nDefault Rate=9600\n");
    m_dir.WriteFile(kDefaultImageName, kSmallGoodImage);
    CNotingFrontEnd frontEnd;
    EXPECT_EQ(InitInstance(frontEnd), EXIT_FAILED);   // the wizard returned without an upgrade
    EXPECT_TRUE(frontEnd.bRan);
    EXPECT_TRUE(m_ui.Errors().empty());
}
