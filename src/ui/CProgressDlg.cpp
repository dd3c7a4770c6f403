#include "ui/CProgressDlg.h"

#include "session/CFirmliftApp.h"
#include "engine/RunUpgradeSequence.h"
#include "session/CRuntime.h"
#include "ui/CFirmliftDlg.h"
#include "ui/CUserInterface.h"

void CProgressDlg::OnSetActive(CFirmliftDlg& sheet)
{
    // 1. No bar until records are sent.
    CRuntime::UserInterface().ShowProgress(false);
    // 2. Cancel shown, only Next enabled.
    sheet.ShowCancel(true);
    sheet.SetWizardButtons(WIZB_NEXT);
    // 4. The upgrade starts once the page has been drawn.
    sheet.PostToPage();
}

void CProgressDlg::OnPostedMessage(CFirmliftDlg& sheet) { sheet.PressNext(); }

bool CProgressDlg::OnWizardNext(CFirmliftDlg& sheet)
{
    // Nothing can be pressed while the instrument is being upgraded.
    sheet.ShowCancel(false);
    const bool bFinished = RunUpgradeSequence(m_pBefore);
    // Stopped before the download: the wizard ends as cancelled, and its end sets the
    // instrument back to the settings the user connected at.
    if (!bFinished) {
        sheet.EndAsCancelled();
        return false;
    }
    // The upgrade ends by waking the instrument at the session's settings (the ones it keeps
    // since the download), where the restore after the wizard then finds it.
    CFirmliftApp& app = TheApp();
    app.m_answered = {app.m_strPortName, app.m_nBaudRate, app.m_nParity, app.m_nStopBits};
    return true;
}
