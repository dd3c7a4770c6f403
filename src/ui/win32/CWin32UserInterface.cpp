#include "ui/win32/CWin32UserInterface.h"

#include <commctrl.h>

#include <cstdlib>

#include "session/CFirmliftApp.h"
#include "ui/FailureNamesSavedData.h"
#include "platform/win32/DispatchThreadMessages.h"
#include "platform/win32/WideText.h"
#include "ui/CFirmliftDlg.h"
#include "ui/CWizardPage.h"
#include "ui/SavedDataPathsShown.h"
#include "ui/StageText.h"
#include "engine/DownloadMessages.h"
#include "ui/win32/CWin32Wizard.h"
#include "ui/win32/WindowText.h"
#include "ui/win32/WizardResources.h"

namespace {

// The upgrade page's text once the download is over.
constexpr const char* kActivityLoaded = "The firmware is loaded. The calibration is written back and read back now.\n";

} // namespace

void CWin32UserInterface::AttachWizard(CWin32Wizard* pWizard, CFirmliftDlg* pSheet)
{
    if (pSheet == nullptr && m_pSheet != nullptr) m_cancelledRun.NoteRunEnd(*m_pSheet);
    m_pWizard = pWizard;
    m_pSheet = pSheet;
}

HWND CWin32UserInterface::UpgradePage() const
{
    return m_pWizard != nullptr ? m_pWizard->PageWindow(PAGE_UPGRADE) : nullptr;
}

int CWin32UserInterface::Box(const std::string& strText, UINT nStyle)
{
    const HWND hOwner = m_pWizard != nullptr ? m_pWizard->SheetWindow() : nullptr;
    const CFirmliftApp* pApp = CFirmliftApp::Current();
    const std::string strCaption = pApp != nullptr && !pApp->m_strTitle.empty() ? pApp->m_strTitle : kBoxCaption;
    // The box is modal to the sheet and keeps it painted; it names the program when the sheet
    // is not up (a setup file that cannot be used).
    // Wide, so that a path in any script is shown as it is named.
    return ::MessageBoxW(hOwner, WideTextFromUtf8(ToWindowText(WithSavedDataPathsShown(strText))).c_str(),
                         WideTextFromUtf8(strCaption).c_str(), nStyle | (hOwner == nullptr ? MB_SETFOREGROUND : 0u));
}

void CWin32UserInterface::ShowError(const std::string& strText)
{
    m_strLastError = FailureNamingSavedData(strText);
    Box(m_strLastError, MB_OK | MB_ICONERROR);
}

void CWin32UserInterface::ShowInformation(const std::string& strText) { Box(strText, MB_OK | MB_ICONINFORMATION); }

void CWin32UserInterface::ReportCancelledRun(bool bListFiles)
{
    const std::string strSummary = m_cancelledRun.SummaryText(bListFiles);
    if (!strSummary.empty()) ShowInformation(strSummary);
}

QuestionAnswer CWin32UserInterface::AskYesNo(const std::string& strText) { return AskAboutSavedData(strText); }

QuestionAnswer CWin32UserInterface::AskAboutSavedData(const std::string& strText)
{
    // A box that could not be shown, or a quit request that closed it, is no answer: the
    // caller then keeps every file.
    switch (Box(strText, MB_YESNO | MB_ICONQUESTION)) {
    case IDYES: return ANSWER_YES;
    case IDNO: return ANSWER_NO;
    default: return ANSWER_NONE;
    }
}

void CWin32UserInterface::SetActivityText(const std::string& strText)
{
    m_strActivity = strText;
    if (const HWND hPage = UpgradePage()) {
        SetControlText(hPage, IDC_ACTIVITY, strText);
        ::UpdateWindow(::GetDlgItem(hPage, IDC_ACTIVITY));
    }
}

void CWin32UserInterface::SetUnitLine(const std::string& strText)
{
    if (const HWND hPage = UpgradePage()) SetControlText(hPage, IDC_UNIT_LINE, strText);
}

void CWin32UserInterface::SetStatusLine(const std::string& strText)
{
    if (m_pSheet == nullptr) return;
    if (CWizardPage* pPage = m_pSheet->ActivePage()) pPage->SetStatusText(strText);
    if (const HWND hPage = m_pWizard->PageWindow(PAGE_CONFIGURATION)) {
        SetControlText(hPage, IDC_SPLASH_STATUS, strText);
        ::UpdateWindow(hPage);
    }
}

void CWin32UserInterface::ShowProgress(bool bShow)
{
    if (bShow) m_cancelledRun.NoteDownloadBegun();
    m_bDownloadShown = bShow;
    if (const HWND hPage = UpgradePage()) ShowControl(hPage, IDC_PROGRESS, bShow);
    // The moving bar gives way to the download's own.
    if (m_pWizard != nullptr) m_pWizard->GiveWayToDownloadBar(bShow);
}

void CWin32UserInterface::BeginStage(RunStage eStage)
{
    // Once the download is over its warning not to interrupt it is no longer true: the page
    // says what holds now, and what follows is added under it (questions about saved data
    // included).
    if (eStage == STAGE_RESTORE && m_strActivity.find(kActivityDownloading) != std::string::npos) {
        SetActivityText(kActivityLoaded);
    }
    if (m_pWizard != nullptr) m_pWizard->BeginWork(StageTitle(eStage));
}

std::string CWin32UserInterface::WhyUpgradeCannotStop() const
{
    if (m_bDownloadShown) {
        const ULONGLONG nElapsed = m_nDownloadStartMs == 0 ? 0 : ::GetTickCount64() - m_nDownloadStartMs;
        return DownloadCannotStopText(nElapsed, m_nProgressPos, m_nProgressMax);
    }
    return "The upgrade cannot be stopped while it works on the ADCP; it goes on by itself and then shows "
           "its result.";
}

void CWin32UserInterface::SetProgressRange(uint32_t dwMax)
{
    // The download begins: its pace is measured from here.
    m_nProgressMax = dwMax;
    m_nProgressPos = 0;
    m_nDownloadStartMs = ::GetTickCount64();
    if (const HWND hPage = UpgradePage()) {
        ::SendDlgItemMessageA(hPage, IDC_PROGRESS, PBM_SETRANGE32, 0, static_cast<LPARAM>(dwMax));
    }
}

void CWin32UserInterface::SetProgressPos(uint32_t dwPos)
{
    m_nProgressPos = dwPos;
    if (const HWND hPage = UpgradePage()) {
        ::SendDlgItemMessageA(hPage, IDC_PROGRESS, PBM_SETPOS, static_cast<WPARAM>(dwPos), 0);
    }
}

void CWin32UserInterface::SetWizardButtons(int nButtons)
{
    if (m_pSheet != nullptr) m_pSheet->SetWizardButtons(nButtons);
    if (m_pWizard != nullptr) m_pWizard->Refresh();
}

void CWin32UserInterface::SetTitle(const std::string& strTitle)
{
    if (m_pSheet != nullptr) m_pSheet->SetTitle(strTitle);
    if (m_pWizard != nullptr) m_pWizard->Refresh();
}

bool CWin32UserInterface::DispatchPendingEvents()
{
    // What the pages changed (buttons hidden, a status line) shows before the wait goes on.
    if (m_pWizard != nullptr) m_pWizard->Refresh();
    if (!DispatchThreadMessages()) m_bQuitSeen = true;
    return !m_bQuitSeen && (m_pWizard == nullptr || !m_pWizard->QuitRequested());
}

void CWin32UserInterface::EndProcess(int nExitStatus)
{
    // The port is released before the process goes, so the next run finds it free; it is not
    // held while a summary waits for the user.
    if (CFirmliftApp* pApp = CFirmliftApp::Current()) pApp->m_serial.Close();
    // A run the user stopped says what it changed; the message just shown named the files.
    if (nExitStatus == EXIT_CANCELLED) {
        if (m_pSheet != nullptr) m_cancelledRun.NoteRunEnd(*m_pSheet);
        ReportCancelledRun(false);
    }
    // A failure or a refusal the user has read in its box stays on the finish page, with what
    // to do and where the log is, until Finish.
    if ((nExitStatus == EXIT_FAILED || nExitStatus == EXIT_REFUSED) && m_pWizard != nullptr && !m_strLastError.empty()) {
        m_pWizard->ShowFailure(nExitStatus, m_strLastError);
    }
    std::exit(nExitStatus);
}
