#pragma once
// The last page: the outcome of the run and, under it, what the read-back verified (or what
// ended a run that did not complete, and what to do) and where the session log is; only Finish
// remains.

#include <string>

#include "ui/CWizardPage.h"
#include "ui/FinishSummary.h"

class CFinishDlg : public CWizardPage {
public:
    static constexpr const char* kCompleted = "Firmware installation completed";
    // The instrument ran the target version already and the user chose not to load it again.
    static constexpr const char* kCompletedFirmwareKept =
        "The firmware was at the target version already and was not loaded again; the calibration was written "
        "back and read back equal";

    PageKind Kind() const override { return PAGE_FINISH; }
    void OnSetActive(CFirmliftDlg& sheet) override;
    void OnPostedMessage(CFirmliftDlg& sheet) override;

    // A run that did not complete is shown on this page (the native wizard, after its message):
    // the exit status and the message that ended it. Called before the page is made current.
    void SetFailure(int nExitStatus, const std::string& strMessage);

    // Control 1017: the headline.
    const std::string& Text() const { return m_strText; }
    // Control 1018: the lines under it (FinishSummary.h).
    const std::string& Summary() const { return m_strSummary; }

private:
    std::string m_strText;
    std::string m_strSummary;
    bool m_bFailed = false;
    FinishOutcome m_outcome;
};
