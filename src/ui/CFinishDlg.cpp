#include "ui/CFinishDlg.h"

#include "session/CFirmliftApp.h"
#include "ui/CFirmliftDlg.h"

void CFinishDlg::SetFailure(int nExitStatus, const std::string& strMessage)
{
    m_bFailed = true;
    m_outcome.nExitStatus = nExitStatus;
    m_outcome.strFailure = strMessage;
}

void CFinishDlg::OnSetActive(CFirmliftDlg& sheet)
{
    const CFirmliftApp& app = TheApp();
    // 1.-2. Nothing to cancel any more: Finish only.
    sheet.ShowCancel(false);
    sheet.SetWizardButtons(WIZB_FINISH);
    // 3. The headline: the upgrade is complete, or it did not complete.
    if (m_bFailed) m_strText = kFinishNotCompleted;
    else m_strText = app.m_runRecord.bFirmwareKept ? kCompletedFirmwareKept : kCompleted;
    // 4. Under it what was verified, or what happened and what to do; and where the log is.
    if (!m_bFailed) {
        m_outcome.nExitStatus =
            app.m_nEndStatus == EXIT_COMPLETED_WITHOUT_CALIBRATION ? EXIT_COMPLETED_WITHOUT_CALIBRATION : EXIT_COMPLETED;
    }
    m_outcome.strUnit = app.m_strUnit;
    m_outcome.nSerialNumber = app.m_nSerialNumber;
    m_strSummary = FinishSummaryText(m_outcome, app.m_runRecord);
    // 5. The title is set again once the page is drawn.
    sheet.PostToPage();
}

void CFinishDlg::OnPostedMessage(CFirmliftDlg& sheet) { sheet.SetTitle(TheApp().m_strTitle); }
