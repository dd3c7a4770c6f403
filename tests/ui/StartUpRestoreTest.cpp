// Start-up runs the restore after the wizard however the wizard ended: here a raised upgrade
// rate, then Cancel, brings the instrument back to the rate the user connected at.

#include <gtest/gtest.h>

#include "app/InitInstance.h"
#include "app/SetupFileFixture.h"
#include "dialogue/ConnectionFixture.h"
#include "support/CScratchDirectory.h"
#include "support/CTestPlatformServices.h"
#include "ui/CConnectDlg.h"
#include "ui/CFirmliftDlg.h"
#include "ui/CSplashDlg.h"
#include "ui/CWizardFrontEnd.h"

namespace {

// Connects on COM1 at 9600, raises the upgrade rate to 115200, cancels.
class CRaiseRateThenCancel : public CWizardFrontEnd {
public:
    void RunModal(CFirmliftDlg& sheet) override
    {
        sheet.Start();
        sheet.Next();   // no export notice: straight to the connection page
        auto* pConnect = dynamic_cast<CConnectDlg*>(sheet.ActivePage());
        ASSERT_NE(pConnect, nullptr);
        pConnect->SelectPort(0);
        pConnect->SelectRate(4);
        pConnect->OnConnect();
        sheet.Next();
        auto* pConfiguration = dynamic_cast<CSplashDlg*>(sheet.ActivePage());
        ASSERT_NE(pConfiguration, nullptr);
        pConfiguration->OnRateSelected(sheet, 0);
        ASSERT_TRUE(sheet.IsRunning());
        sheet.Cancel();
    }
    std::vector<SerialPortEntry> ListPorts() override { return {{"COM1", ""}}; }
};

class StartUpRestoreTest : public ConnectionFixture {
protected:
    StartUpRestoreTest() : m_platformScope(nullptr, nullptr, nullptr, &m_platform)
    {
        m_platform.m_strWorkingDirectory = m_dir.PathText();
        m_dir.WriteFile("setup.ini", "[Setup]\nVersion=50.40\n");
        m_dir.WriteFile(kDefaultImageName, kSmallGoodImage);
    }

    CScratchDirectory m_dir;
    CTestPlatformServices m_platform;
    CRuntimeScope m_platformScope;
};

} // namespace

TEST_F(StartUpRestoreTest, CancelAfterARaisedRateBringsTheInstrumentBack)
{
    StartInstrument();
    CRaiseRateThenCancel frontEnd;
    EXPECT_EQ(InitInstance(frontEnd), EXIT_CANCELLED);   // a cancelled run says so
    EXPECT_EQ(m_app.m_nBaudRate, 115200);                 // where the session left it
    EXPECT_EQ(m_pSim->KeptSettings().nBaudRate, 9600);    // where the user connected
    const std::string strText = ReadableText();
    const size_t nRaise = strText.find("CB811\r");
    ASSERT_NE(nRaise, std::string::npos) << strText;
    const size_t nBack = strText.find("CB411\r", nRaise);
    ASSERT_NE(nBack, std::string::npos) << strText;
    EXPECT_NE(strText.find("CZ\r", nBack), std::string::npos) << strText;   // the closing command
    EXPECT_FALSE(m_app.m_serial.IsOpen());
}
