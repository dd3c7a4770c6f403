#pragma once
// The welcome page: names the firmware this program carries and asks for the instrument to be
// switched on and cabled. Only Next leads on; Read Me shows the read-me file.

#include <string>

#include "ui/CWizardPage.h"

class CWelcomeDlg : public CWizardPage {
public:
    static constexpr const char* kHeading = "Welcome to the Firmlift Upgrade Utility ";
    static constexpr const char* kIntro = "This will upgrade ";
    // Control 1025 before the page is shown.
    static constexpr const char* kDescriptionPlaceholder = "=== FIRMWARE DESCRIPTION HERE ===";

    // Handed over by start-up: the instrument family and the target version.
    void SetUnitAndVersion(const std::string& strUnit, const std::string& strVersion);

    PageKind Kind() const override { return PAGE_WELCOME; }
    void OnSetActive(CFirmliftDlg& sheet) override;
    bool HasReadMe() const override { return true; }
    void ShowReadMe() override;

    // Control 1025, centred: the firmware description.
    const std::string& Description() const { return m_strDescription; }
    // Control 1027, centred, two lines: what to do before going on.
    const std::string& Instructions() const { return m_strInstructions; }

private:
    std::string m_strUnit;
    std::string m_strVersion;
    std::string m_strDescription = kDescriptionPlaceholder;
    std::string m_strInstructions;
};
