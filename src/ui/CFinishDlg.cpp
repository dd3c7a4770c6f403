#include "ui/CFinishDlg.h"

#include "session/CFirmliftApp.h"
#include "ui/CFirmliftDlg.h"

void CFinishDlg::OnSetActive(CFirmliftDlg& sheet)
{
    // 1.-2. Nothing to cancel any more: Finish only.
    sheet.ShowCancel(false);
    sheet.SetWizardButtons(WIZB_FINISH);
    // 3. The text that says the upgrade is complete.
    m_strText = TheApp().m_runRecord.bFirmwareKept ? kCompletedFirmwareKept : kCompleted;
    // 4. The title is set again once the page is drawn.
    sheet.PostToPage();
}

void CFinishDlg::OnPostedMessage(CFirmliftDlg& sheet) { sheet.SetTitle(TheApp().m_strTitle); }
