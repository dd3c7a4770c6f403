/*
 * Shows the instrument, the rates and the status on the terminal, and passes a typed rate on to
 * the page. Commands offers baud according to the page's rate list; Execute turns the argument
 * into a list index, gives it to the page and asks for a redraw, so that Draw shows the resulting
 * selection. Draw and AfterNext share IdentityLine, which reports what the session knows at that
 * moment.
 */
#include "ui/console/CConsoleSplashView.h"

#include <cstdio>

#include "session/CFirmliftApp.h"
#include "ui/CFirmliftDlg.h"
#include "ui/CSplashDlg.h"
#include "ui/console/CConsoleOutput.h"
#include "ui/console/RateChoice.h"
#include "ui/console/WordsToType.h"

namespace {

constexpr const char* kStartsUpgrade =
    "next reads the instrument and starts the upgrade, which then runs by itself: backup of the calibration, "
    "download of the firmware, restore of the calibration, verification.";

// The instrument as far as the session knows it, and the firmware it is to receive.
std::string IdentityLine(const CFirmliftApp& app)
{
    std::string strLine = "Instrument: ";
    // Tested first, so the stored version numbers are not consulted in boot mode.
    if (app.m_bBootCodeMode) {
        strLine += "runs its boot firmware, which tells no serial number or firmware version";
    } else if (app.m_nUnitMajor == 0 && app.m_nUnitMinor == 0) {
        strLine += "serial number and firmware version are read when the upgrade starts";
    } else {
        char szVersion[16];
        // The minor number is padded to two digits: 2 and 5 give "2.05".
        std::snprintf(szVersion, sizeof szVersion, "%d.%02d", app.m_nUnitMajor, app.m_nUnitMinor);
        // Zero is printed as a serial number; only a negative value means none is listed.
        strLine += (app.m_nSerialNumber >= 0 ? "serial number " + std::to_string(app.m_nSerialNumber)
                                              : std::string("serial number not listed")) +
                   ", firmware " + szVersion;
    }
    return strLine + "; target firmware " + app.m_strVersion + ".";
}

} // namespace

void CConsoleSplashView::Draw(CConsoleOutput& output)
{
    output.WriteLine("    " + m_page.UnitText());
    std::string strRates = std::string(CSplashDlg::kRateLabel) + RateListText(m_page.RateSelection());
    if (!m_page.IsRateListEnabled()) strRates += "  (fixed: the instrument runs its boot firmware)";
    output.WriteLine(strRates);
    output.WriteLine("    " + WithWordsToType(m_page.StatusText()));
    // Without a current application there is no identity to tell, and the line is left out.
    if (const CFirmliftApp* pApp = CFirmliftApp::Current()) output.WriteLine(IdentityLine(*pApp));
    output.WriteLine(kStartsUpgrade);
}

void CConsoleSplashView::AfterNext(CConsoleOutput& output)
{
    // The configuration run has read the instrument: what it found, before the upgrade begins.
    if (m_sheet.ActivePage() == &m_page) return;
    // Reached only when the sheet has left this page; if next kept the user here, nothing is
    // printed.
    if (const CFirmliftApp* pApp = CFirmliftApp::Current()) output.WriteLine(IdentityLine(*pApp));
}

std::vector<ConsoleCommand> CConsoleSplashView::Commands()
{
    return {{"baud", "baud RATE", m_page.IsRateListEnabled(),
             "The rate cannot be changed: an instrument in its boot firmware is addressed at 9600 only."}};
}

bool CConsoleSplashView::Execute(const std::string&, const std::vector<std::string>& args, CConsoleOutput& output)
{
    // The command word is ignored because Commands offers just one; a missing or an extra argument
    // gets the list of rates.
    if (args.size() != 1) {
        output.WriteLine("Type baud and one of the rates: " + RateListText(-1) + ".");
        return false;
    }
    const int nIndex = RateChoiceIndex(args[0]);
    // A negative index never reaches the page; returning false leaves the refusal on the screen
    // without a redraw.
    if (nIndex < 0) {
        output.WriteLine(RateRefusal(args[0]));
        return false;
    }
    m_page.OnRateSelected(m_sheet, nIndex);
    return true;
}
