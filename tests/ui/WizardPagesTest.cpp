// The sheet and the pages that only show texts, driven without any window.

#include <gtest/gtest.h>

#include "session/CFirmliftApp.h"
#include "app/InitInstance.h"
#include "session/SetupFileFixture.h"
#include "ui/CExportDlg.h"
#include "ui/CFirmliftDlg.h"
#include "ui/CFinishDlg.h"
#include "ui/CSplashDlg.h"
#include "ui/CWelcomeDlg.h"
#include "ui/CWizardFrontEnd.h"
#include "ui/RateTable.h"

namespace {

// A front end that looks at the sheet start-up built and then goes through it with Next.
class CNextThroughFrontEnd : public CWizardFrontEnd {
public:
    // Title and page list are copied before Start, so they show what start-up built, however far
    // the walk then gets. Each pass takes the first button that works, in the order Next, Finish,
    // Cancel; with no port to offer, the walk ends in Cancel, which is why InitInstance is
    // expected to return EXIT_CANCELLED.
    void RunModal(CFirmliftDlg& sheet) override
    {
        strTitle = sheet.Title();
        for (CWizardPage* pPage : sheet.Pages()) kinds.push_back(pPage->Kind());
        sheet.Start();
        // Ten passes are more than the longest expected list of six pages needs. The bound keeps a
        // sheet that never stops from hanging the test.
        for (size_t i = 0; i < 10 && sheet.IsRunning(); ++i) {
            // Posted work is delivered before the buttons are read, because a page may finish
            // setting itself up only in its posted message, as the finish page does with its
            // title.
            sheet.DeliverPostedMessage();
            if (sheet.CanNext() == CFirmliftDlg::BUTTON_OK) sheet.Next();
            else if (sheet.CanFinish() == CFirmliftDlg::BUTTON_OK) sheet.Finish();
            else sheet.Cancel();
        }
        eResult = sheet.Result();
    }
    std::vector<SerialPortEntry> ListPorts() override { return {}; }
    std::string strTitle;
    std::vector<PageKind> kinds;
    CFirmliftDlg::SheetResult eResult = CFirmliftDlg::SHEET_RUNNING;
};

class WizardPagesTest : public SetupFileFixture {
protected:
    // Built anew for each test, but shared by all table rows within one, so a row has to set every
    // field it depends on. The pages are handed no reference to it, yet they show the values set
    // here.
    CFirmliftApp m_app;
};

} // namespace

TEST_F(WizardPagesTest, ExportNoticeOnlyForTheControlledTargetFamilies)
{
    const struct {
        const char* pszVersion;
        bool bNotice;
    } cases[] = {
        {"16.31", true}, {"51.3", true}, {"8.20", true}, {"9.1", true},
        {"50.40", false}, {"0.00", false},   // target major 0: no notice
        {"116.0", false},
    };
    for (const auto& c : cases) {
        WriteSetup(std::string("[Setup]\nVersion=") + c.pszVersion + "\n");
        // The session outlives the loop pass, so the mode is put back to normal before each
        // start-up.
        m_app.m_bBootCodeMode = 0;
        CNextThroughFrontEnd frontEnd;
        EXPECT_EQ(InitInstance(frontEnd), EXIT_CANCELLED);
        std::vector<PageKind> expected{PAGE_WELCOME};
        if (c.bNotice) expected.push_back(PAGE_EXPORT);
        // The notice may only stand between the welcome and the connection page. The vectors are
        // compared whole, so a page too many or in another place fails as well.
        expected.insert(expected.end(), {PAGE_CONNECT, PAGE_CONFIGURATION, PAGE_UPGRADE, PAGE_FINISH});
        EXPECT_EQ(frontEnd.kinds, expected) << c.pszVersion;
        EXPECT_EQ(frontEnd.strTitle, m_app.m_strTitle);
        EXPECT_EQ(m_app.m_pSheet, nullptr);   // valid only while the wizard runs
    }
}

TEST_F(WizardPagesTest, WelcomeNamesTheFirmwareAndOffersNextOnly)
{
    CFirmliftDlg sheet;
    CWelcomeDlg welcome;
    CExportDlg notice;
    welcome.SetUnitAndVersion("Keelmark", "16.31");
    sheet.AddPage(&welcome);
    sheet.AddPage(&notice);
    // Unit and version were handed over above, but the page composes its text only when the sheet
    // activates it; until then the placeholder stands.
    EXPECT_EQ(welcome.Description(), CWelcomeDlg::kDescriptionPlaceholder);

    sheet.Start();
    EXPECT_EQ(welcome.Description(), "Keelmark Firmware Version 16.31");
    EXPECT_EQ(welcome.Instructions(), "Please turn on the Keelmark \nand connect the serial cable to your PC \n");
    EXPECT_EQ(sheet.CanNext(), CFirmliftDlg::BUTTON_OK);
    // Compared with "not OK" rather than with one state, so the button may be either disabled or
    // hidden.
    EXPECT_NE(sheet.CanBack(), CFirmliftDlg::BUTTON_OK);
    EXPECT_NE(sheet.CanFinish(), CFirmliftDlg::BUTTON_OK);
    EXPECT_EQ(sheet.CanCancel(), CFirmliftDlg::BUTTON_OK);

    // The notice enables Next and leaves Back as the welcome page left it: disabled.
    sheet.Next();
    EXPECT_EQ(sheet.ActivePage(), &notice);
    EXPECT_EQ(notice.Notice(), CExportDlg::kNotice);
    EXPECT_EQ(sheet.CanNext(), CFirmliftDlg::BUTTON_OK);
    EXPECT_NE(sheet.CanBack(), CFirmliftDlg::BUTTON_OK);
    sheet.Back();   // refused
    EXPECT_EQ(sheet.ActivePage(), &notice);
}

TEST_F(WizardPagesTest, NoticeLinesArePaddedTo66Characters)
{
    std::string strNotice = CExportDlg::kNotice;
    size_t nLines = 0;
    // Each pass measures one line and moves past its newline: the first line fills positions 0 to
    // 65, its newline is at 66, the next line starts at 67. The last line needs a newline too, or
    // the search finds nothing and the assertion ends the test before the subtraction.
    for (size_t nStart = 0; nStart < strNotice.size(); ++nLines) {
        const size_t nEnd = strNotice.find('\n', nStart);
        ASSERT_NE(nEnd, std::string::npos);
        EXPECT_EQ(nEnd - nStart, 66u) << strNotice.substr(nStart, nEnd - nStart);
        nStart = nEnd + 1;
    }
    EXPECT_EQ(nLines, 8u);
}

TEST_F(WizardPagesTest, FinishPageHidesCancelAndSetsTheTitleOnceDrawn)
{
    m_app.m_strTitle = "the title";
    CFirmliftDlg sheet;
    CFinishDlg finish;
    sheet.AddPage(&finish);
    sheet.Start();
    EXPECT_EQ(finish.Text(), "Firmware installation completed");
    EXPECT_EQ(sheet.CanCancel(), CFirmliftDlg::BUTTON_HIDDEN);
    EXPECT_EQ(sheet.CanNext(), CFirmliftDlg::BUTTON_HIDDEN);
    EXPECT_EQ(sheet.CanFinish(), CFirmliftDlg::BUTTON_OK);
    // Start alone leaves the initial caption in place. The session's title arrives with the
    // message the page posts, so it shows only after the delivery below.
    EXPECT_EQ(sheet.Title(), CFirmliftDlg::kInitialCaption);
    EXPECT_TRUE(sheet.DeliverPostedMessage());
    EXPECT_EQ(sheet.Title(), "the title");
    sheet.Finish();
    EXPECT_EQ(sheet.Result(), CFirmliftDlg::SHEET_FINISH);
}

TEST_F(WizardPagesTest, FinishPageShowsWhatWasVerifiedOrWhatEndedTheRun)
{
    m_app.m_strUnit = "Keelmark";
    m_app.m_runRecord.bVerified = true;
    m_app.m_runRecord.strFirmwareAfter = "16.31";
    m_app.m_runRecord.verifiedBlocks = {"Serial Number", "Sensor Calibration"};
    m_app.m_runRecord.bMatrixVerified = true;
    m_app.m_runRecord.strSessionLogPath = "/home/field/.local/state/firmlift/firmlift.log";
    {
        // This sheet and its page live only in this block. The run record in the session stays, so
        // the failure case further down still finds the log path in it.
        CFirmliftDlg sheet;
        CFinishDlg finish;
        sheet.AddPage(&finish);
        sheet.Start();
        EXPECT_EQ(finish.Text(), CFinishDlg::kCompleted);
        // Two block names are joined by "and", and the matrix gets its own clause from
        // bMatrixVerified.
        EXPECT_EQ(finish.Summary(), "Verified: firmware 16.31; parameter blocks Serial Number and Sensor Calibration; the "
                                    "transformation matrix read back as saved.\n"
                                    "Session log: /home/field/.local/state/firmlift/firmlift.log\n");
    }
    // A run that ended inside the upgrade page is shown on the last page, whatever the buttons:
    // its message, what to do, the log; Finish alone.
    CFirmliftDlg sheet;
    CWelcomeDlg welcome;
    CFinishDlg finish;
    sheet.AddPage(&welcome);
    sheet.AddPage(&finish);
    sheet.Start();
    // The record still says verified from the first half; it is cleared so that the page has only
    // the failure to report.
    m_app.m_runRecord.bVerified = false;
    finish.SetFailure(EXIT_FAILED, "The ADCP stopped answering during the download.");
    // Goes from the welcome page straight to the finish page without Next. The failure was set
    // beforehand, so the page has it when it becomes active.
    sheet.ShowLastPage();
    EXPECT_EQ(sheet.ActivePage(), &finish);
    EXPECT_EQ(finish.Text(), kFinishNotCompleted);
    EXPECT_EQ(finish.Summary(), "The ADCP stopped answering during the download.\nLeave the Keelmark powered and "
                                "connected, and run Firmlift again.\n"
                                "Session log: /home/field/.local/state/firmlift/firmlift.log\n");
    EXPECT_EQ(sheet.CanFinish(), CFirmliftDlg::BUTTON_OK);
    EXPECT_EQ(sheet.CanCancel(), CFirmliftDlg::BUTTON_HIDDEN);
}

// The minor version is padded to two digits, so 16 and 3 give 16.03. A serial number of -1 counts
// as not listed once a version is known, while version 0.0 in normal mode means nothing was read
// and gives an empty text. Boot mode is reported even though version and serial number are just as
// empty.
TEST_F(WizardPagesTest, ConfigurationPageNamesTheInstrumentOnceRead)
{
    const struct {
        int nBootCode;
        uint8_t nMajor;
        uint8_t nMinor;
        int32_t nSerial;
        const char* pszText;
    } cases[] = {
        {0, 0, 0, -1, ""},   // not read yet
        {0, 16, 3, 4471, "Serial number 4471, firmware 16.03"},
        {0, 23, 10, -1, "Serial number not listed, firmware 23.10"},
        {1, 0, 0, -1, "The ADCP runs its boot firmware: no serial number or firmware version"},
    };
    for (const auto& c : cases) {
        m_app.m_bBootCodeMode = c.nBootCode;
        m_app.m_nUnitMajor = c.nMajor;
        m_app.m_nUnitMinor = c.nMinor;
        m_app.m_nSerialNumber = c.nSerial;
        // A page without any sheet is enough here, because the text is taken from the session when
        // asked for and not prepared on activation.
        EXPECT_EQ(CSplashDlg().InstrumentText(), c.pszText) << c.pszText;
    }
}

TEST_F(WizardPagesTest, ConfigurationPageSelectsTheSessionRate)
{
    const struct {
        int32_t nRate;
        int32_t bBootCode;
        int nSelection;
        bool bEnabled;
    } cases[] = {
        {115200, 0, 0, true}, {57600, 0, 1, true}, {1200, 0, 7, true},
        {600, 0, -1, true},     // index 8: the list shows no selection
        {14400, 0, 4, true},    // not in the table: 9600
        {9600, 1, 4, false},    // boot firmware: 9600 only
    };
    for (const auto& c : cases) {
        m_app.m_strUnit = "Keelmark";
        m_app.m_strVersion = "16.31";
        m_app.m_nBaudRate = c.nRate;
        m_app.m_bBootCodeMode = c.bBootCode;
        // Sheet and page are new for each row and started after the session is filled, since the
        // page takes its rate selection from the session when it starts.
        CFirmliftDlg sheet;
        CSplashDlg page;
        sheet.AddPage(&page);
        sheet.Start();
        EXPECT_EQ(page.UnitText(), "Keelmark Firmware Version 16.31");
        EXPECT_EQ(page.StatusText(), "Click Next to begin");
        EXPECT_EQ(page.RateSelection(), c.nSelection) << c.nRate;
        EXPECT_EQ(page.IsRateListEnabled(), c.bEnabled) << c.nRate;
        EXPECT_FALSE(sheet.IsHelpShown());
        EXPECT_EQ(sheet.CanBack(), CFirmliftDlg::BUTTON_DISABLED);   // first page of this sheet
        EXPECT_EQ(sheet.CanNext(), CFirmliftDlg::BUTTON_OK);
    }
}

// The two directions are not exact inverses. An index outside 0 to 9 gives 9600 and a rate missing
// from the table gives index 4, the entry of 9600, so 7200 becomes 4 and comes back as 9600.
TEST(RateTable, IndexAndRateBothWays)
{
    EXPECT_EQ(RateAtIndex(0), 115200);
    EXPECT_EQ(RateAtIndex(9), 300);
    EXPECT_EQ(RateAtIndex(-1), 9600);   // no selection
    EXPECT_EQ(RateAtIndex(10), 9600);
    EXPECT_EQ(IndexOfRate(300), 9);
    EXPECT_EQ(IndexOfRate(7200), 4);
}
