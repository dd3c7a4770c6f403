// After an interrupted upgrade the instrument often keeps the upgrade rate it was told to keep
// (or 9600 baud, where the download leaves it): a connect that finds nothing at the chosen rate
// while saved data are kept also tries the rate recorded with them, and 9600. Against the
// simulated instrument on the loopback line "COM1", in virtual time.

#include <gtest/gtest.h>

#include <memory>

#include "session/CFirmliftApp.h"
#include "engine/SavedDataOwner.h"
#include "sim/CSimInstrument.h"
#include "support/CScratchDirectory.h"
#include "support/CTestPlatformServices.h"
#include "support/LoopbackFixture.h"
#include "ui/CConnectDlg.h"
#include "ui/CFirmliftDlg.h"
#include "ui/RateTable.h"
#include "ui/SavedDataRates.h"

namespace {

constexpr int kSavedRatesCommTimeoutMs = 2000;

class SavedDataRatesTest : public LoopbackFixture {
protected:
    SavedDataRatesTest()
        : m_platformScope(nullptr, nullptr, nullptr, &m_platform), m_page([] {
              return std::vector<SerialPortEntry>{{"COM1", ""}};
          })
    {
        m_platform.m_strWorkingDirectory = m_dir.PathText();
        m_platform.m_strTempDirectory = m_dir.PathText() + "/";
        CInstrumentConnection& link = m_page.Connection();
        link.SetNormalTimeouts(kSavedRatesCommTimeoutMs, kSavedRatesCommTimeoutMs);
        link.SetSlowTimeouts(kSavedRatesCommTimeoutMs, kSavedRatesCommTimeoutMs);
        link.SetWakeupTimeouts(kSavedRatesCommTimeoutMs, kSavedRatesCommTimeoutMs);
        link.SetErrorReplyLevel(CInstrumentConnection::kLevelGreen);
        link.SetBootFirmwareLevel(CInstrumentConnection::kLevelGreen);
        m_sheet.AddPage(&m_page);
        m_sheet.Start();
    }

    size_t BreaksReceived() const
    {
        size_t n = 0;
        for (const SimTranscriptEntry& entry : m_pSim->Transcript().Entries()) {
            if (entry.eKind == SimTranscriptEntry::ENTRY_BREAK) ++n;
        }
        return n;
    }

    CTestPlatformServices m_platform;
    CRuntimeScope m_platformScope;
    CScratchDirectory m_dir;
    CFirmliftApp m_app;
    CFirmliftDlg m_sheet;
    CConnectDlg m_page;
    std::unique_ptr<CSimInstrument> m_pSim;
};

struct SavedFile {
    const char* pszName;    // "" for none
    const char* pszOwner;   // the owner file's text; null for none
};

} // namespace

TEST_F(SavedDataRatesTest, ConnectThatFindsNothingTriesTheRatesOfTheSavedData)
{
    const struct {
        const char* pszWhat;
        int nInstrumentRate;
        int nChosenRate;         // the page's rate when connect is typed
        SavedFile saved;
        int nFoundAt;            // 0: not connected
        size_t nBreaks;          // wake-ups sent: one per rate tried
        const char* pszMessage;  // a line the message box holds ("" for none about saved data)
    } cases[] = {
        // Cut off before the download: it keeps the upgrade rate the configuration page set.
        {"upgrade rate recorded", 115200, 9600, {"quorva_flash.tmp", "Serial Number=4471\nSaved=x\nRate=115200\n"},
         115200, 2, "so 115200 baud was tried too: the ADCP answered at 115200 baud."},
        // Cut off after the download moved it: 9600, also for an owner file without a rate.
        {"owner file without a rate", 9600, 115200, {"quorva_flash.tmp", "Serial Number=4471\n"}, 9600, 2,
         "so 9600 baud was tried too: the ADCP answered at 9600 baud."},
        {"no owner file", 9600, 115200, {"quorva_flash.tmp", nullptr}, 9600, 2, "the ADCP answered at 9600 baud."},
        {"matrix file only", 57600, 9600, {"quorva_xform.tmp", "Rate=57600\n"}, 57600, 2,
         "the ADCP answered at 57600 baud."},
        // Nothing kept: nothing else is tried.
        {"no saved data", 115200, 9600, {"", nullptr}, 0, 1, ""},
        // Kept, but it answers at none of them: the page stays at the chosen rate.
        {"answers elsewhere", 38400, 19200, {"quorva_flash.tmp", "Rate=115200\n"}, 0, 3,
         "so 115200 and 9600 baud were tried too: no answer there either."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        for (const char* pszName : {"quorva_flash.tmp", "quorva_flash.tmp.id", "quorva_xform.tmp", "quorva_xform.tmp.id"}) {
            std::filesystem::remove(m_dir / pszName);
        }
        if (*c.saved.pszName != '\0') {
            m_dir.WriteFile(c.saved.pszName, "saved");
            if (c.saved.pszOwner != nullptr) m_dir.WriteFile(std::string(c.saved.pszName) + ".id", c.saved.pszOwner);
        }
        SimOptions options;
        options.line = {c.nInstrumentRate, 8, 0, 0};
        m_pSim = std::make_unique<CSimInstrument>(m_clock, options);
        m_pSim->Attach(m_line);
        m_page.SelectPort(0);
        m_page.SelectRate(IndexOfRate(c.nChosenRate));
        const int nChosen = m_page.Connection().GetSettings().nBaudRate;
        ASSERT_EQ(nChosen, c.nChosenRate);

        m_page.OnConnect();

        EXPECT_EQ(m_page.Connection().IsConnected(), c.nFoundAt != 0) << m_page.MessageBox();
        EXPECT_EQ(BreaksReceived(), c.nBreaks);
        if (c.nFoundAt != 0) {
            // The page and the session go on at the rate that answered.
            EXPECT_EQ(m_page.Connection().GetSettings().nBaudRate, c.nFoundAt);
            EXPECT_EQ(m_page.RateSelection(), ListSelectionOfRate(c.nFoundAt));
            EXPECT_EQ(m_app.m_nBaudRate, c.nFoundAt);
            EXPECT_EQ(m_app.m_answered.nBaudRate, c.nFoundAt);
        } else {
            EXPECT_EQ(m_page.Connection().GetSettings().nBaudRate, nChosen);
            EXPECT_EQ(m_page.RateSelection(), ListSelectionOfRate(nChosen));
        }
        if (*c.pszMessage == '\0') {
            EXPECT_EQ(m_page.MessageBox().find("Saved data"), std::string::npos) << m_page.MessageBox();
        } else {
            EXPECT_NE(m_page.MessageBox().find(c.pszMessage), std::string::npos) << m_page.MessageBox();
        }
        // A new attempt begins disconnected at the chosen rate.
        m_page.SelectPort(-1);
    }
}

TEST_F(SavedDataRatesTest, OwnerFileRecordsTheRateAndReadsOnlyRatesOfTheInstrument)
{
    m_app.m_strCalFilePath = m_dir / "quorva_flash.tmp";
    m_dir.WriteFile("quorva_flash.tmp", "data");
    std::string strReason;
    ASSERT_TRUE(WriteSavedDataOwner(m_app.m_strCalFilePath, 4471, strReason, 115200)) << strReason;
    EXPECT_EQ(ReadSavedDataOwner(m_app.m_strCalFilePath).nBaudRate, 115200);
    EXPECT_EQ(ReadSavedDataOwner(m_app.m_strCalFilePath).nSerialNumber, 4471);

    const struct {
        const char* pszLine;
        int32_t nRate;
    } cases[] = {
        {"Rate=9600", 9600}, {"Rate=1200", 1200}, {"Rate=14400", 0}, {"Rate=600", 0},
        {"Rate=1152000", 0}, {"Rate=-9600", 0},   {"Rate=", 0},      {"Rate=96OO", 0},
    };
    for (const auto& c : cases) {
        m_dir.WriteFile("quorva_flash.tmp.id", std::string("Serial Number=17\n") + c.pszLine + "\n");
        EXPECT_EQ(ReadSavedDataOwner(m_app.m_strCalFilePath).nBaudRate, c.nRate) << c.pszLine;
    }
}
