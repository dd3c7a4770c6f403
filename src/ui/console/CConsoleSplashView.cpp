#include "ui/console/CConsoleSplashView.h"

#include "ui/CSplashDlg.h"
#include "ui/console/CConsoleOutput.h"
#include "ui/console/RateChoice.h"

void CConsoleSplashView::Draw(CConsoleOutput& output)
{
    output.WriteLine("    " + m_page.UnitText());
    std::string strRates = std::string(CSplashDlg::kRateLabel) + RateListText(m_page.RateSelection());
    if (!m_page.IsRateListEnabled()) strRates += "  (fixed: the instrument runs its boot firmware)";
    output.WriteLine(strRates);
    output.WriteLine("    " + m_page.StatusText());
}

std::vector<ConsoleCommand> CConsoleSplashView::Commands()
{
    return {{"baud", "baud RATE", m_page.IsRateListEnabled(),
             "The rate cannot be changed: an instrument in its boot firmware is addressed at 9600 only."}};
}

bool CConsoleSplashView::Execute(const std::string&, const std::vector<std::string>& args, CConsoleOutput& output)
{
    if (args.size() != 1) {
        output.WriteLine("Type baud and one of the rates: " + RateListText(-1) + ".");
        return false;
    }
    const int nIndex = RateChoiceIndex(args[0]);
    if (nIndex < 0) {
        output.WriteLine(RateRefusal(args[0]));
        return false;
    }
    m_page.OnRateSelected(m_sheet, nIndex);
    return true;
}
