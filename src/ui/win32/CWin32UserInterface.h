#pragma once
// The user-interface seam in the native wizard. Errors, notes and questions are message boxes
// owned by the sheet (error icon and OK; information icon and OK; question icon with Yes and
// No). The unit line, the activity text and the download bar are the controls 1014, 1013 and
// 1012 of the upgrade page; the status line is control 1005 of the configuration page. Waits
// of the port dispatch the thread's window messages here, so the sheet repaints while the
// instrument is read; they end early (false) once the user closed the window during the
// configuration run, or a quit message arrived.
//
// A run that ends failed or refused while the sheet is up shows its message in a box, then on the
// finish page with what to do and where the session log is, until the user presses Finish.
//
// A run that ends as cancelled says what it changed in the instrument and where saved data are
// kept, in a box with the information icon (ui/CancelSummary.h), as the terminal wizard prints
// it. Paths of the saved data are shown with single backslashes (ui/SavedDataPathsShown.h).

#include <windows.h>

#include <cstdint>
#include <string>

#include "ui/CCancelledRunState.h"
#include "ui/CUserInterface.h"

class CFirmliftDlg;
class CWin32Wizard;

class CWin32UserInterface : public CUserInterface {
public:
    // The caption of the message boxes before the wizard has a title.
    static constexpr const char* kBoxCaption = "Firmlift";

    // The wizard and its logic while it runs; null after it.
    // When the wizard detaches, what the summary of a cancelled run needs is noted from it.
    void AttachWizard(CWin32Wizard* pWizard, CFirmliftDlg* pSheet);

    // Shows what a cancelled run changed in the instrument and what it did not, and with
    // bListFiles where saved data are kept. Called once a run has ended as cancelled (after the
    // serial settings were set back); EndProcess calls it for a cancelled end of its own.
    void ReportCancelledRun(bool bListFiles);

    void ShowError(const std::string& strText) override;
    void ShowInformation(const std::string& strText) override;
    QuestionAnswer AskYesNo(const std::string& strText) override;
    QuestionAnswer AskAboutSavedData(const std::string& strText) override;
    void SetActivityText(const std::string& strText) override;
    std::string GetActivityText() override { return m_strActivity; }
    void SetUnitLine(const std::string& strText) override;
    void SetStatusLine(const std::string& strText) override;
    void ShowProgress(bool bShow) override;
    void SetProgressRange(uint32_t dwMax) override;
    void SetProgressPos(uint32_t dwPos) override;
    void SetWizardButtons(int nButtons) override;
    void SetTitle(const std::string& strTitle) override;
    bool DispatchPendingEvents() override;
    // The stage's name on the working page's stage line.
    void BeginStage(RunStage eStage) override;

    // Why the window cannot be closed now that the upgrade runs; during the download with the
    // seconds it still needs at the pace so far.
    std::string WhyUpgradeCannotStop() const;
    [[noreturn]] void EndProcess(int nExitStatus) override;

private:
    int Box(const std::string& strText, UINT nStyle);
    HWND UpgradePage() const;

    CWin32Wizard* m_pWizard = nullptr;
    CFirmliftDlg* m_pSheet = nullptr;
    std::string m_strActivity;
    // The message of the last error shown, as shown: the finish page repeats it when it ends
    // the run.
    std::string m_strLastError;
    // The download's bar: its range, its position and when the download began.
    uint32_t m_nProgressMax = 0;
    uint32_t m_nProgressPos = 0;
    ULONGLONG m_nDownloadStartMs = 0;
    bool m_bDownloadShown = false;
    bool m_bQuitSeen = false;
    CCancelledRunState m_cancelledRun;
};
