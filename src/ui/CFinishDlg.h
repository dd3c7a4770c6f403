#pragma once
// The last page: the installation is complete; only Finish remains.

#include <string>

#include "ui/CWizardPage.h"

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

    // Control 1017.
    const std::string& Text() const { return m_strText; }

private:
    std::string m_strText;
};
