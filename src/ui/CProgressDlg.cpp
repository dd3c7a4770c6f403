#include "ui/CProgressDlg.h"

#include "engine/RunUpgradeSequence.h"
#include "platform/CRuntime.h"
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
    RunUpgradeSequence();
    return true;
}
