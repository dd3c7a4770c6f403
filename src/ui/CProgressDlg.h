#pragma once
// The upgrade page: it runs the whole upgrade by itself as soon as it has been drawn (its start
// message presses Next, whose handler is the upgrade sequence), then lets the wizard go on to
// the finish page. The user only answers the questions it asks. The unit line, the activity
// text and the download bar reach the front end through the user-interface seam.

#include "engine/SettingsBeforeUpgrade.h"
#include "ui/CWizardPage.h"

class CProgressDlg : public CWizardPage {
public:
    PageKind Kind() const override { return PAGE_UPGRADE; }
    void OnSetActive(CFirmliftDlg& sheet) override;
    // The start message: Next pressed by the page itself.
    void OnPostedMessage(CFirmliftDlg& sheet) override;
    // The upgrade sequence; returns only when the wizard is to go on to the finish page (a
    // failure ends the process inside it).
    bool OnWizardNext(CFirmliftDlg& sheet) override;

    // The settings before the upgrade, which the upgrade records with a new backup or takes
    // from saved data of an earlier run (start-up's, alive while the wizard runs).
    void SetSettingsBeforeUpgrade(SettingsBeforeUpgrade& before) { m_pBefore = &before; }

private:
    SettingsBeforeUpgrade* m_pBefore = nullptr;
};
