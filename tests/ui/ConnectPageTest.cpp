// The connection page's list rules and the configuration page's rate selection, driven without
// any window against the simulated instrument on the loopback line "COM1", in virtual time.

#include <gtest/gtest.h>

#include "dialogue/CNautrecSerialCommand.h"
#include "dialogue/ConnectionFixture.h"
#include "dialogue/ResponseStatus.h"
#include "support/CRecordingUserInterface.h"
#include "ui/CConnectDlg.h"
#include "ui/CDlgAutoConnect.h"
#include "ui/CFirmliftDlg.h"
#include "ui/CSplashDlg.h"

namespace {

class ConnectPageTest : public ConnectionFixture {
protected:
    ConnectPageTest() : m_page([] { return std::vector<SerialPortEntry>{{"COM1", ""}, {"COM2", ""}}; })
    {
        m_page.Connection().SetNormalTimeouts(kCommTimeoutMs, kCommTimeoutMs);
        m_page.Connection().SetSlowTimeouts(kCommTimeoutMs, kCommTimeoutMs);
        m_page.Connection().SetWakeupTimeouts(kCommTimeoutMs, kCommTimeoutMs);
        m_page.Connection().SetErrorReplyLevel(CInstrumentConnection::kLevelGreen);
        m_page.Connection().SetBootFirmwareLevel(CInstrumentConnection::kLevelGreen);
        m_sheet.AddPage(&m_page);
        m_sheet.AddPage(&m_configuration);
    }

    const SerialSettings& InForce() const { return m_page.Connection().GetSettings(); }

    // Connects on COM1 at the page's settings.
    void ConnectOnFirstPort()
    {
        m_page.SelectPort(0);
        m_page.OnConnect();
        ASSERT_TRUE(m_page.Connection().IsConnected()) << m_page.MessageBox();
    }

    CFirmliftDlg m_sheet;
    CConnectDlg m_page;
    CSplashDlg m_configuration;
};

// A detection front end that presses nothing: it runs the dialog's timer until found.
class CTickingDetection : public CDetectionFrontEnd {
public:
    explicit CTickingDetection(CClock& clock) : m_clock(clock) {}
    bool RunModal(CDlgAutoConnect& dialog) override
    {
        if (dialog.OnInitDialog()) return true;
        for (int i = 0; i < 1000; ++i) {
            if (dialog.OnTimer()) return true;
            m_clock.Sleep(CDlgAutoConnect::kTimerMs);
        }
        dialog.OnCancel();
        return false;
    }
    CClock& m_clock;
};

} // namespace

TEST_F(ConnectPageTest, FirstDisplayHasNoPortAndOffersBackOnly)
{
    StartInstrument();
    m_sheet.Start();
    EXPECT_EQ(m_page.PortSelection(), -1);
    EXPECT_FALSE(m_page.AreButtonsEnabled());   // Connect and Auto Detect need a port
    EXPECT_TRUE(m_page.IsPortListEnabled());
    EXPECT_EQ(m_page.Lamp(), LampRed);
    // The first thing to do is to choose a port: Connect cannot be pressed before.
    EXPECT_EQ(m_page.StatusLine(), "Choose a serial port, then click Connect");
    EXPECT_NE(m_sheet.CanNext(), CFirmliftDlg::BUTTON_OK);
    EXPECT_FALSE(m_page.HasReadMe());   // start-up leaves Read Me hidden
}

TEST_F(ConnectPageTest, StatusLineAndDefaultButtonFollowTheNextStep)
{
    // Connect is the default until the instrument answers, then Next; the status line says
    // what to do at each step.
    StartInstrument();
    m_sheet.Start();
    EXPECT_TRUE(m_page.IsConnectTheDefault());
    m_page.SelectPort(0);
    EXPECT_TRUE(m_page.AreButtonsEnabled());
    EXPECT_EQ(m_page.StatusLine(), "Set serial parameters and click Connect");
    EXPECT_TRUE(m_page.IsConnectTheDefault());
    ConnectOnFirstPort();
    EXPECT_FALSE(m_page.IsConnectTheDefault());
    EXPECT_EQ(m_sheet.CanNext(), CFirmliftDlg::BUTTON_OK);
    // Another port: not connected any more, Connect is the default again.
    m_page.SelectPort(1);
    EXPECT_TRUE(m_page.IsConnectTheDefault());
    EXPECT_EQ(m_page.StatusLine(), "Set serial parameters and click Connect");
}

TEST_F(ConnectPageTest, GarbledReplySuggestsAutoDetectAndKeepsTheInstrumentsMessage)
{
    // At 19200 the instrument's wake-up report reaches a port at 9600 as garble: the next step
    // named after the instrument's own message is the detection.
    StartInstrument(At(19200));
    m_sheet.Start();
    m_page.SelectPort(0);
    m_page.OnConnect();
    ASSERT_FALSE(m_page.Connection().IsConnected());
    const std::string strStatus = CNautrecSerialCommand::GetStatusText(m_page.Connection().GetResultCode());
    EXPECT_NE(m_page.Connection().GetResultCode(), RESPONSE_MISSING) << m_page.MessageBox();
    EXPECT_EQ(m_page.MessageBox().rfind(strStatus, 0), 0u) << m_page.MessageBox();
    EXPECT_NE(m_page.MessageBox().find("not as the ADCP does at these settings"), std::string::npos) << m_page.MessageBox();
    EXPECT_NE(m_page.MessageBox().find("click Auto Detect"), std::string::npos) << m_page.MessageBox();
}

TEST_F(ConnectPageTest, ListEntriesGiveTheirCodesAndStopBitsWaitForAnotherList)
{
    StartInstrument();
    m_sheet.Start();

    // A list changed before any port is chosen: the port becomes "None".
    m_page.SelectRate(1);
    EXPECT_EQ(InForce().strPort, "None");
    EXPECT_EQ(InForce().nBaudRate, 57600);

    // The parity list is None, Even, Odd, Mark, Space; the codes are 0 none, 1 odd, 2 even.
    const int kCodes[] = {0, 2, 1, 3, 4};
    for (int nEntry = 0; nEntry < 5; ++nEntry) {
        m_page.SelectParity(nEntry);
        EXPECT_EQ(InForce().nParity, kCodes[nEntry]) << nEntry;
    }

    // Stop bits alone change nothing; the next change of another list takes them along.
    m_page.SelectStopBits(1);
    EXPECT_EQ(InForce().nStopBits, 0);
    m_page.SelectParity(0);
    EXPECT_EQ(InForce().nStopBits, 2);
    EXPECT_EQ(InForce().nParity, 0);

    m_page.SelectPort(0);
    EXPECT_EQ(InForce().strPort, "COM1");
    EXPECT_TRUE(m_page.AreButtonsEnabled());
    EXPECT_TRUE(m_pSim->Transcript().Entries().empty());   // nothing was sent for any of it
}

TEST_F(ConnectPageTest, StartUpRateOf600ShowsNoEntryAndReadsBackAs9600)
{
    StartInstrument();
    m_page.Connection().SetBaudRate(600);
    m_sheet.Start();
    EXPECT_EQ(m_page.RateSelection(), -1);   // index 8 is beyond the eight entries shown
    m_page.SelectPort(1);
    EXPECT_EQ(InForce().nBaudRate, 9600);
}

TEST_F(ConnectPageTest, ConnectHandsOverAndAnotherPortDisconnectsAtOnce)
{
    StartInstrument();
    m_sheet.Start();
    ConnectOnFirstPort();
    EXPECT_EQ(m_page.Lamp(), LampGreen);
    EXPECT_EQ(m_page.StatusLine(), "Connected. Change parameters\n     or click Next to continue ");
    EXPECT_NE(m_page.ReplyBox().find("Broadband ADCP"), std::string::npos);
    EXPECT_EQ(m_sheet.CanNext(), CFirmliftDlg::BUTTON_OK);
    EXPECT_EQ(m_app.m_strPortName, "COM1");
    EXPECT_EQ(m_app.m_nBaudRate, 9600);

    // A change of rate while connected moves the instrument and keeps the connection.
    m_page.SelectRate(3);
    EXPECT_TRUE(m_page.Connection().IsConnected()) << m_page.MessageBox();
    EXPECT_EQ(m_pSim->KeptSettings().nBaudRate, 19200);
    EXPECT_EQ(m_app.m_nBaudRate, 19200);

    // Another port: disconnected, grey lamp, both boxes empty, Next disabled.
    m_page.SelectPort(1);
    EXPECT_FALSE(m_page.Connection().IsConnected());
    EXPECT_EQ(m_page.Lamp(), LampGrey);
    EXPECT_TRUE(m_page.ReplyBox().empty());
    EXPECT_TRUE(m_page.MessageBox().empty());
    EXPECT_NE(m_sheet.CanNext(), CFirmliftDlg::BUTTON_OK);
}

TEST_F(ConnectPageTest, MessageBoxTextReachesTheUserInterfaceForTheRecordOfTheRun)
{
    // The instrument answers at 19200 only: a connect at 9600 finds nothing, and the page's
    // message says so; moving to 19200 then connects with no message at all.
    StartInstrument(At(19200));
    m_sheet.Start();
    m_page.SelectPort(0);
    m_page.OnConnect();
    ASSERT_FALSE(m_page.Connection().IsConnected());
    ASSERT_FALSE(m_page.MessageBox().empty());
    EXPECT_EQ(m_ui.TextsOf("NotePageMessage"), std::vector<std::string>{m_page.MessageBox()});

    m_page.SelectRate(3);
    m_page.OnConnect();
    ASSERT_TRUE(m_page.Connection().IsConnected()) << m_page.MessageBox();
    EXPECT_EQ(m_ui.TextsOf("NotePageMessage").size(), 1u) << "an empty message box is nothing to record";
}

TEST_F(ConnectPageTest, DetectionFindsTheRateAndThePageConnectsThere)
{
    StartInstrument(At(115200));
    m_sheet.Start();
    m_page.SelectPort(0);
    CTickingDetection detection(m_clock);
    m_page.OnAutoDetect(detection);
    EXPECT_TRUE(m_page.Connection().IsConnected()) << m_page.MessageBox();
    EXPECT_EQ(InForce().nBaudRate, 115200);
    EXPECT_EQ(m_page.RateSelection(), 0);
    EXPECT_EQ(m_app.m_nBaudRate, 115200);
}

TEST_F(ConnectPageTest, UpgradeRateMovesTheInstrumentOrEndsTheWizard)
{
    CRecordingUserInterface ui;
    CRuntimeScope uiScope(nullptr, nullptr, &ui);
    StartInstrument();
    m_sheet.Start();
    ConnectOnFirstPort();
    m_sheet.Next();
    ASSERT_EQ(m_sheet.ActivePage(), &m_configuration);
    EXPECT_EQ(m_configuration.RateSelection(), 4);

    // The rate in use: nothing is sent.
    const size_t nEntries = m_pSim->Transcript().Entries().size();
    m_configuration.OnRateSelected(m_sheet, 4);
    EXPECT_EQ(m_pSim->Transcript().Entries().size(), nEntries);

    // 115200: moved at once and kept.
    m_configuration.OnRateSelected(m_sheet, 0);
    EXPECT_EQ(m_pSim->KeptSettings().nBaudRate, 115200);
    EXPECT_EQ(m_app.m_nBaudRate, 115200);
    EXPECT_TRUE(m_sheet.IsRunning());
    EXPECT_EQ(m_sheet.CanNext(), CFirmliftDlg::BUTTON_OK);
    EXPECT_TRUE(ui.Errors().empty());

    // An instrument that does not confirm: "Connection Failed!" and the wizard ends as cancelled,
    // with the new rate left in the session.
    SimOptions silent;
    silent.line = {115200, 8, 0, 0};
    silent.faults.push_back({SimFault::FAULT_SILENCE, "CB", 1, 0});
    StartInstrument(silent);
    m_configuration.OnRateSelected(m_sheet, 2);
    EXPECT_EQ(ui.Errors(), std::vector<std::string>{"Connection Failed!"});
    EXPECT_EQ(m_sheet.Result(), CFirmliftDlg::SHEET_CANCEL);
    EXPECT_EQ(m_app.m_nBaudRate, 38400);
}
