#pragma once
// The system-configuration page: names the unit and the target version, offers the upgrade
// baud rate (the instrument is moved to a newly chosen rate at once) and runs the configuration
// run on Next.

#include <string>

#include "engine/SettingsBeforeUpgrade.h"
#include "ui/CWizardPage.h"

class CInstrumentConnection;

class CSplashDlg : public CWizardPage {
public:
    static constexpr const char* kRateLabel = "Upgrade baud-rate ";
    static constexpr const char* kClickNext = "Click Next to begin";
    static constexpr const char* kConnectionFailed = "Connection Failed!";
    // The keep command after a change of rate; ends with a line feed.
    static constexpr const char* kKeepCommand = "CK\n";

    PageKind Kind() const override { return PAGE_CONFIGURATION; }
    void OnSetActive(CFirmliftDlg& sheet) override;
    void OnPostedMessage(CFirmliftDlg& sheet) override;
    bool OnWizardNext(CFirmliftDlg& sheet) override;

    // The user chose an entry of the upgrade baud-rate list (0..7 shown): the instrument is
    // moved to that rate at once. A change the instrument does not confirm shows
    // "Connection Failed!" and ends the wizard as if cancelled.
    void OnRateSelected(CFirmliftDlg& sheet, int nIndex);

    // The settings before the upgrade (start-up's, alive while the wizard runs) and the
    // connection page's connection: on Next the settings the user connected at become the
    // settings before the upgrade, unless saved data of an earlier run were taken.
    void SetSettingsBeforeUpgrade(SettingsBeforeUpgrade& before, const CInstrumentConnection& connection)
    {
        m_pBefore = &before;
        m_pConnection = &connection;
    }

    // Control 1004: unit and target version.
    const std::string& UnitText() const { return m_strUnitText; }
    // Control 1011: the instrument's serial number and current firmware once the configuration
    // run has read them (empty before), or that its boot firmware tells neither.
    std::string InstrumentText() const;
    // Control 1005: the status line (the configuration run writes it too).
    const std::string& StatusText() const { return m_strStatus; }
    void SetStatusText(const std::string& strText) override { m_strStatus = strText; }
    // Combo box 1006: the selected index (-1: no selection),
    // and whether the list can be used.
    int RateSelection() const { return m_nRateSelection; }
    bool IsRateListEnabled() const { return m_bRateListEnabled; }

private:
    std::string m_strUnitText;
    std::string m_strStatus;
    int m_nRateSelection = -1;
    bool m_bRateListEnabled = true;
    SettingsBeforeUpgrade* m_pBefore = nullptr;
    const CInstrumentConnection* m_pConnection = nullptr;
};
