#include "ui/CSplashDlg.h"

#include "app/CFirmliftApp.h"
#include "platform/CRuntime.h"
#include "ui/CFirmliftDlg.h"
#include "ui/CUserInterface.h"
#include "ui/RateTable.h"

void CSplashDlg::OnSetActive(CFirmliftDlg& sheet)
{
    CFirmliftApp& app = TheApp();
    // 1. The unit and the firmware it is to receive.
    m_strUnitText = app.m_strUnit + " Firmware Version " + app.m_strVersion;
    // 2.-5.
    sheet.ShowCancel(true);
    m_strStatus = kClickNext;
    sheet.ShowHelp(false);
    sheet.SetWizardButtons(WIZB_BACK_NEXT);
    // 6. The rate of the session; 600 and 300 have no entry in the list and show no selection.
    m_nRateSelection = IndexOfRate(app.m_nBaudRate);
    // 7. The boot firmware is addressed at 9600 only.
    m_bRateListEnabled = app.m_bBootCodeMode == 0;
    // 8.
    sheet.PostToPage();
}

void CSplashDlg::OnPostedMessage(CFirmliftDlg& sheet) { sheet.SetTitle(TheApp().m_strTitle); }

void CSplashDlg::OnRateSelected(CFirmliftDlg&, int nIndex)
{
    m_nRateSelection = nIndex;
}

bool CSplashDlg::OnWizardNext(CFirmliftDlg&)
{
    return true;
}
