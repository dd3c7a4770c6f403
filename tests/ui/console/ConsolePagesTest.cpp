// Every page of the terminal wizard as a script sees it (80 columns, no terminal): no line runs
// past the width, and each page from the blank line before its title to its prompt fits a
// 24-line screen, so the title never scrolls away. Drawn by the real pages against the
// simulated instrument on the loopback line "COM1", in virtual time.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "session/CFirmliftApp.h"
#include "sim/CSimInstrument.h"
#include "support/CScratchDirectory.h"
#include "support/CCapturedOutput.h"
#include "support/CScriptPipe.h"
#include "support/CTestPlatformServices.h"
#include "support/LoopbackFixture.h"
#include "ui/CConnectDlg.h"
#include "ui/CExportDlg.h"
#include "ui/CFinishDlg.h"
#include "ui/CFirmliftDlg.h"
#include "ui/CSplashDlg.h"
#include "ui/CWelcomeDlg.h"
#include "ui/console/CConsoleInput.h"
#include "ui/console/CConsoleOutput.h"
#include "ui/console/CConsoleUserInterface.h"
#include "ui/console/CConsoleWizard.h"

namespace {

constexpr size_t kScreenColumns = 80;
constexpr size_t kScreenRows = 24;
constexpr int kPagesCommTimeoutMs = 2000;

std::vector<std::string> OutputLines(const std::string& strText)
{
    std::vector<std::string> lines;
    size_t nStart = 0;
    while (nStart < strText.size()) {
        const size_t nEnd = strText.find('\n', nStart);
        lines.push_back(strText.substr(nStart, nEnd == std::string::npos ? std::string::npos : nEnd - nStart));
        if (nEnd == std::string::npos) break;
        nStart = nEnd + 1;
    }
    return lines;
}

// Blanks and line ends all alike, so that a text is found however it was wrapped.
std::string Squeezed(const std::string& strText)
{
    std::string strOut;
    for (const char c : strText) {
        const bool bBlank = c == ' ' || c == '\n';
        if (bBlank && (strOut.empty() || strOut.back() == ' ')) continue;
        strOut += bBlank ? ' ' : c;
    }
    return strOut;
}

struct PageCase {
    const char* pszWhat;
    std::string strUnit;                   // setup.ini's Unit
    std::vector<SerialPortEntry> ports;    // what the port list finds ("COM1" is the instrument)
    int nInstrumentRate;
    bool bSavedData;                       // a calibration backup of an interrupted upgrade is kept
    std::string strScript;
    std::vector<std::string> shown;        // texts the pages must show (found however wrapped)
};

class ConsolePagesTest : public LoopbackFixture {
protected:
    ConsolePagesTest() : m_platformScope(nullptr, nullptr, nullptr, &m_platform)
    {
        m_platform.m_strWorkingDirectory = m_dir.PathText();
        m_platform.m_strTempDirectory = m_dir.PathText() + "/";
        m_app.m_strVersion = "16.31";
        m_app.m_nVersionMajor = 16;
        m_app.m_nVersionMinor = 31;
        m_app.m_strTitle = "Quorva ADCP Firmware Upgrade Utility - Firmlift v1.00";
    }

    // Runs the wizard's pages up to the configuration page with the script; the whole output.
    std::string RunPages(const PageCase& c)
    {
        m_app.m_strUnit = c.strUnit;
        SimOptions options;
        options.line = {c.nInstrumentRate, 8, 0, 0};
        m_pSim = std::make_unique<CSimInstrument>(m_clock, options);
        m_pSim->Attach(m_line);
        if (c.bSavedData) {
            m_dir.WriteFile("quorva_flash.tmp", "saved");
            m_dir.WriteFile("quorva_flash.tmp.id", "Serial Number=4471\nSaved=2026-12-01 10:00 UTC\nRate=115200\n");
        }

        CScriptPipe script(c.strScript);
        CConsoleInput input(script.ReadEnd());
        CCapturedOutput captured;
        CConsoleUserInterface ui(input, captured.Output());
        CRuntimeScope uiScope(nullptr, nullptr, &ui);
        CConsoleWizard wizard(ui, input, captured.Output());

        CFirmliftDlg sheet;
        sheet.SetTitle(m_app.m_strTitle);
        CWelcomeDlg welcome;
        welcome.SetUnitAndVersion(m_app.m_strUnit, m_app.m_strVersion);
        CExportDlg exportNotice;
        CConnectDlg connection([&c] { return c.ports; });
        CInstrumentConnection& link = connection.Connection();
        link.SetNormalTimeouts(kPagesCommTimeoutMs, kPagesCommTimeoutMs);
        link.SetSlowTimeouts(kPagesCommTimeoutMs, kPagesCommTimeoutMs);
        link.SetWakeupTimeouts(kPagesCommTimeoutMs, kPagesCommTimeoutMs);
        link.SetErrorReplyLevel(CInstrumentConnection::kLevelGreen);
        link.SetBootFirmwareLevel(CInstrumentConnection::kLevelGreen);
        CSplashDlg configuration;
        for (CWizardPage* pPage : std::vector<CWizardPage*>{&welcome, &exportNotice, &connection, &configuration}) {
            sheet.AddPage(pPage);
        }
        wizard.RunModal(sheet);

        // The last page, and a message of the restore after the wizard, on their own.
        CFirmliftDlg last;
        last.SetTitle(m_app.m_strTitle);
        CFinishDlg finish;
        last.AddPage(&finish);
        CScriptPipe finishScript("finish\n");
        CConsoleInput finishInput(finishScript.ReadEnd());
        CConsoleUserInterface finishUi(finishInput, captured.Output());
        CConsoleWizard(finishUi, finishInput, captured.Output()).RunModal(last);
        finishUi.ShowError("The ADCP could not be set back to the serial settings it was connected at (COM1, 9600 "
                           "baud, no parity, one stop bit): it did not answer.\nIt last answered at: COM1, 115200 "
                           "baud, no parity, one stop bit.");
        return captured.Text();
    }

    CTestPlatformServices m_platform;
    CRuntimeScope m_platformScope;
    CScratchDirectory m_dir;
    CFirmliftApp m_app;
    std::unique_ptr<CSimInstrument> m_pSim;
};

} // namespace

TEST_F(ConsolePagesTest, EveryPageFitsEightyColumnsAndKeepsItsTitleOnTheScreen)
{
    // The longest Unit setup.ini keeps (79 characters).
    const std::string strLongUnit = "Keelmark Long Ranger Broadband Workhorse Acoustic Doppler Profiler 75 kHz Mk IV";
    const std::vector<SerialPortEntry> twoPorts{{"COM1", ""}, {"COM2", ""}};
    const std::vector<SerialPortEntry> manyPorts{
        {"COM1", "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"},
        {"COM2", "/dev/serial/by-id/usb-Prolific_Technology_Inc._USB-Serial-if00-port0"},
        {"COM3", "/dev/serial/by-id/usb-1a86_USB2.0-Serial-if00-port0"},
        {"COM4", ""},
        {"COM5", ""},
        {"COM6", "/dev/serial/by-id/usb-Silicon_Labs_CP2102_Bridge_0001-if00-port0"},
    };
    const std::vector<SerialPortEntry> onePort{{"COM1", ""}};
    const std::vector<SerialPortEntry> threePorts{{"COM1", ""}, {"COM2", ""}, {"COM3", ""}};
    std::vector<SerialPortEntry> tenPorts;
    for (int i = 1; i <= 10; ++i) {
        tenPorts.push_back({"COM" + std::to_string(i), "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A" +
                                                           std::to_string(i) + "-if00-port0"});
    }
    const PageCase cases[] = {
        // One, three and ten ports, connected with the banner in the reply box: a list longer
        // than the screen has room for shows a page of it, says which, and more turns to the
        // rest; the lamp line wraps as one sentence.
        {"one port", "Keelmark", onePort, 9600, false, "next\nnext\nport 2\nport 1\nconnect\nnext\ncancel\n",
         {"The list has no port 2: the only one is port 1, or type port PATH.",
          "Lamp: GREEN Connected. Change parameters or click Next (type next) to continue"}},
        {"three ports", "Keelmark", threePorts, 9600, false, "next\nnext\nport 9\nport 1\nconnect\nnext\ncancel\n",
         {"The list has no port 9: choose a number from 1 to 3, or type port PATH.", "COM3"}},
        {"ten ports", "Keelmark", tenPorts, 9600, false,
         "next\nnext\nport 1\nconnect\nmore\nmore\nnext\ncancel\n",
         {"(ports 1 to ", " of 10: more shows the next ones)", "COM10", "usb-FTDI_FT232R_USB_UART_A10-if00-port0"}},
        // The usual road: welcome, export notice, connection before and after connecting (the
        // banner in the reply box), the configuration page.
        {"connected", "Keelmark", twoPorts, 9600, false, "next\nnext\nport 1\nconnect\nnext\ncancel\n",
         {"click Connect (type connect)", "click Next (type next) to continue", "Click Next (type next) to begin",
          "next reads the instrument and starts the upgrade"}},
        // Texts longer than a line: the unit in the welcome, unit and configuration texts.
        {"longest unit name", strLongUnit, twoPorts, 9600, false, "next\nnext\nport 1\nconnect\nnext\ncancel\n",
         {"Please turn on the " + strLongUnit, strLongUnit + " Firmware Version 16.31"}},
        // A long port list leaves the replies less room.
        {"many ports", "Keelmark", manyPorts, 9600, false, "next\nnext\nport 1\nconnect\nnext\ncancel\n",
         {"by-id/usb-Silicon_Labs_CP2102_Bridge_0001-if00-port0"}},
        // Nothing answers at the chosen rate nor at the saved data's: line noise in the reply box
        // and the longest message box.
        {"nothing answers", "Keelmark", manyPorts, 57600, true, "next\nnext\nport 1\nconnect\ncancel\n",
         {"115200 baud was tried too", "click Auto Detect (type detect)"}},
    };
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        std::filesystem::remove(m_dir / "quorva_flash.tmp");
        std::filesystem::remove(m_dir / "quorva_flash.tmp.id");
        m_app.m_strCalFilePath.clear();
        const std::string strOutput = RunPages(c);
        const std::vector<std::string> lines = OutputLines(strOutput);

        // 1. No line runs past 80 columns (a single word longer than a line would, uncut).
        for (const std::string& strLine : lines) EXPECT_LE(strLine.size(), kScreenColumns) << strLine;

        // 2. Each page, from the blank line before its title to its prompt, fits the screen.
        size_t nPages = 0;
        for (size_t i = 0; i < lines.size(); ++i) {
            if (lines[i] != m_app.m_strTitle) continue;
            ++nPages;
            size_t nPrompt = i;
            while (nPrompt < lines.size() && lines[nPrompt].rfind("> ", 0) != 0) ++nPrompt;
            ASSERT_LT(nPrompt, lines.size()) << "a page without its prompt";
            EXPECT_LE(nPrompt - i + 2, kScreenRows) << "the page at line " << i << ":\n" << strOutput;
        }
        EXPECT_GE(nPages, 5u) << strOutput;

        // 3. What the pages say is all there, however it was wrapped.
        const std::string strSqueezed = Squeezed(strOutput);
        for (const std::string& strText : c.shown) {
            EXPECT_NE(strSqueezed.find(Squeezed(strText)), std::string::npos) << strText << "\n" << strOutput;
        }
    }
}
