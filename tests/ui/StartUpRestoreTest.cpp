// Start-up runs the restore after the wizard however the wizard ended: a raised upgrade rate,
// then Cancel, brings the instrument back to the rate the user connected at; so does a refused
// second change, from the rate the instrument last confirmed; and after a whole upgrade the
// instrument gets back the parity the upgrade dropped, or the user is told where it stays and
// the run does not count as completed.

#include <gtest/gtest.h>

#include "session/CFirmliftApp.h"
#include "app/InitInstance.h"
#include "session/SetupFileFixture.h"
#include "dialogue/ConnectionFixture.h"
#include "sim/SRecordWriter.h"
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

// Connects on COM1 at 9600, raises the upgrade rate to 115200 and presses Next: the
// configuration run refuses the instrument and ends the wizard.
class CRaiseRateThenRefused : public CRaiseRateThenCancel {
public:
    void RunModal(CFirmliftDlg& sheet) override
    {
        sheet.Start();
        sheet.Next();
        auto* pConnect = dynamic_cast<CConnectDlg*>(sheet.ActivePage());
        ASSERT_NE(pConnect, nullptr);
        pConnect->SelectPort(0);
        pConnect->SelectRate(4);
        pConnect->OnConnect();
        sheet.Next();
        auto* pConfiguration = dynamic_cast<CSplashDlg*>(sheet.ActivePage());
        ASSERT_NE(pConfiguration, nullptr);
        pConfiguration->OnRateSelected(sheet, 0);
        sheet.Next();
        ASSERT_FALSE(sheet.IsRunning());
    }
};

// Connects on COM1 at 9600, raises the upgrade rate to 19200 (confirmed), then asks for 38400,
// which the instrument refuses: the page ends the wizard as cancelled.
class CRaiseRateTwice : public CRaiseRateThenCancel {
public:
    void RunModal(CFirmliftDlg& sheet) override
    {
        sheet.Start();
        sheet.Next();
        auto* pConnect = dynamic_cast<CConnectDlg*>(sheet.ActivePage());
        ASSERT_NE(pConnect, nullptr);
        pConnect->SelectPort(0);
        pConnect->SelectRate(4);
        pConnect->OnConnect();
        sheet.Next();
        auto* pConfiguration = dynamic_cast<CSplashDlg*>(sheet.ActivePage());
        ASSERT_NE(pConfiguration, nullptr);
        pConfiguration->OnRateSelected(sheet, 3);   // 19200
        ASSERT_TRUE(sheet.IsRunning());
        pConfiguration->OnRateSelected(sheet, 2);   // 38400, refused
        ASSERT_FALSE(sheet.IsRunning());
    }
};

// Connects on COM1 at 9600 with even parity and runs the whole upgrade to the finish page.
// What the engine's read-back confirms is taken as confirmed here (m_bUpgradeCompleted).
class CUpgradeAndFinish : public CRaiseRateThenCancel {
public:
    void RunModal(CFirmliftDlg& sheet) override
    {
        sheet.Start();
        sheet.Next();
        auto* pConnect = dynamic_cast<CConnectDlg*>(sheet.ActivePage());
        ASSERT_NE(pConnect, nullptr);
        pConnect->SelectPort(0);
        pConnect->SelectRate(4);
        pConnect->SelectParity(1);   // Even
        pConnect->OnConnect();
        ASSERT_TRUE(pConnect->Connection().IsConnected());
        sheet.Next();
        sheet.DeliverPostedMessage();
        sheet.Next();                 // the configuration run
        sheet.DeliverPostedMessage(); // the upgrade
        sheet.DeliverPostedMessage(); // the finish page's title
        ASSERT_TRUE(sheet.CanFinish() == CFirmliftDlg::BUTTON_OK);
        TheApp().m_bUpgradeCompleted = true;
        sheet.Finish();
    }
};

class StartUpRestoreTest : public ConnectionFixture {
protected:
    StartUpRestoreTest() : m_platformScope(nullptr, nullptr, nullptr, &m_platform)
    {
        m_platform.m_strWorkingDirectory = m_dir.PathText();
        m_platform.m_strTempDirectory = m_dir.PathText() + "/";
        m_dir.WriteFile("setup.ini", "[Setup]\nVersion=50.40\nBootVersion=1.12\nFile=os.a0\n");
        // A small image: a header, two data records, the end record.
        m_dir.WriteFile("os.a0", SRecordLine(0, 0x0000, 2, {'F', 'W'}) +
                                     SRecordLine(2, 0x010000, 3, std::vector<uint8_t>(32, 0x5A)) +
                                     SRecordLine(2, 0x010020, 3, std::vector<uint8_t>(32, 0xA5)) +
                                     SRecordLine(8, 0x010000, 3, {}));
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

TEST_F(StartUpRestoreTest, RefusedInstrumentIsStillBroughtBackToTheUsersRate)
{
    // A reference unit, refused after the user moved it to 115200: the refusal ends the wizard,
    // not the process at once, so the instrument is set back to 9600 and the exit status says
    // refused.
    SimOptions options;
    options.nSerialNumber = 2013;
    StartInstrument(options);
    CRaiseRateThenRefused frontEnd;
    EXPECT_EQ(InitInstance(frontEnd), EXIT_REFUSED);
    ASSERT_EQ(m_ui.Errors().size(), 1u);
    EXPECT_NE(m_ui.Errors()[0].find("This is a Golden System."), std::string::npos);
    EXPECT_EQ(m_pSim->KeptSettings().nBaudRate, 9600);
    const std::string strText = ReadableText();
    EXPECT_NE(strText.find("CB411\r", strText.find("PS0\n")), std::string::npos) << strText;
}

TEST_F(StartUpRestoreTest, RefusedSecondRateChangeIsUndoneFromTheRateLastConfirmed)
{
    SimOptions options;
    options.faults.push_back({SimFault::FAULT_ERROR_REPLY, "CB611", 1, 0});   // 38400 refused
    StartInstrument(options);
    CRaiseRateTwice frontEnd;
    EXPECT_EQ(InitInstance(frontEnd), EXIT_CANCELLED);
    EXPECT_EQ(m_app.m_nBaudRate, 38400);                            // chosen, never confirmed
    EXPECT_EQ(m_pSim->KeptSettings(), (CommLineSettings{9600, 8, 0, 0}));
    const std::string strText = ReadableText();
    const size_t nRefused = strText.find("CB611\r");
    ASSERT_NE(nRefused, std::string::npos) << strText;
    // Woken at 19200, where it last confirmed its settings, and brought back to 9600.
    EXPECT_EQ(strText.substr(nRefused), "CB611\rCB411\rCK\nCZ\r");
    EXPECT_EQ(m_ui.Errors().size(), 1u) << "only the page's own message";
}

TEST_F(StartUpRestoreTest, AfterTheUpgradeTheConnectedParityComesBackOrTheUserIsTold)
{
    const struct {
        const char* pszName;
        SimBanner eBanner;
        CommLineSettings kept;   // what the instrument keeps in the end
        int nExitStatus;
        const char* pszError;    // shown after the wizard, or null
    } cases[] = {
        // Its wake-up report names a failed self test: it answered all the same.
        {"banner with an error line", BANNER_ERROR, {9600, 8, 2, 0}, EXIT_COMPLETED, nullptr},
        {"report without the maker's name", BANNER_NO_MAKER, {9600, 8, 0, 0}, EXIT_FAILED,
         "The ADCP could not be set back to the serial settings it was connected at (COM1, 9600 baud, "
         "even parity, one stop bit): it did not answer.\n"
         "It last answered at: COM1, 9600 baud, no parity, one stop bit.\n"
         "To set it to 9600 baud, even parity, one stop bit: connect Firmlift to it at the settings it has, then choose 9600 baud, even parity, one stop bit on the "
         "connection page while connected; the ADCP is moved there and keeps them."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        SimOptions options;
        SimUseFastTiming(options);
        options.line = {9600, 8, 2, 0};
        options.eBanner = c.eBanner;
        options.loadedFirmware = {50, 40};
        StartInstrument(options);
        CFirmliftApp app;   // a fresh session per run
        CUpgradeAndFinish frontEnd;

        EXPECT_EQ(InitInstance(frontEnd), c.nExitStatus);

        EXPECT_EQ(m_pSim->FirmwareVersion(), (SimVersion{50, 40})) << "upgraded";
        EXPECT_EQ(m_pSim->KeptSettings(), c.kept);
        const std::vector<std::string> errors = m_ui.Errors();
        if (c.pszError == nullptr) {
            EXPECT_TRUE(errors.empty());
        } else {
            ASSERT_FALSE(errors.empty());
            EXPECT_EQ(errors.back(), c.pszError);
        }
        m_line.SetFarEnd(nullptr);
    }
}
