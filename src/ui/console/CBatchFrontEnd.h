#pragma once
// The wizard's pages driven without a person at the keyboard: the same pages, their logic and
// their order, with the choices taken from the options (BatchOptions.h) instead of typed.
//   welcome and export notice: printed, then Next;
//   connection: the port, rate, parity and stop bits chosen in the page's lists, then Connect
//     (or Auto Detect with --detect); connected, Next; otherwise the run has failed;
//   system configuration: the upgrade rate chosen when --upgrade-rate asks for one (the page
//     moves the instrument at once), then Next, which identifies the instrument;
//   upgrade: runs by itself, as in the wizard;
//   finish: Finish.
// The detection, lacking a Cancel button, gives up after a whole pass without an answer.
//
// Ctrl-C ends the run as the wizard's quit request does: between pages and while the
// instrument is read, the wizard ends as cancelled (and the instrument is then brought back to
// the settings it was connected at); during the upgrade it takes effect once the upgrade is done.

#include <vector>

#include "ui/CDlgAutoConnect.h"
#include "ui/CWizardFrontEnd.h"
#include "ui/console/BatchOptions.h"

class CBatchUserInterface;
class CConnectDlg;
class CSplashDlg;
class CWizardPage;

class CBatchFrontEnd : public CWizardFrontEnd, public CDetectionFrontEnd {
public:
    // strPort: the port as TakeTypedPort took it from --port.
    CBatchFrontEnd(const BatchOptions& options, const std::string& strPort, CBatchUserInterface& ui);

    void RunModal(CFirmliftDlg& sheet) override;
    // Nothing is listed: the port comes from the command line.
    std::vector<SerialPortEntry> ListPorts() override { return {}; }
    // The detection dialog, without a Cancel button to wait for.
    bool RunModal(CDlgAutoConnect& dialog) override;

    // An outcome the wizard's end does not tell by itself (a connection that did not come
    // about ends the wizard as cancelled, but the run has failed); -1 when there is none.
    int EndStatus() const { return m_nEndStatus; }

private:
    // The choice a user makes on the page that has just been drawn.
    void TakeChoice(CFirmliftDlg& sheet, CWizardPage& page);
    void Connect(CFirmliftDlg& sheet, CConnectDlg& page);
    void Configure(CFirmliftDlg& sheet, CSplashDlg& page);
    void Draw(CWizardPage& page);
    // Without --use-saved or --discard-saved: false, with the message naming what was found,
    // when saved data need a decision before the instrument is changed.
    bool DecisionTaken();
    // Ends the wizard with an outcome of the front end's own.
    void EndAs(CFirmliftDlg& sheet, int nExitStatus);

    const BatchOptions& m_options;
    std::string m_strPort;
    std::string m_strDetectionFailure;   // what a detection without an answer tried
    CBatchUserInterface& m_ui;
    int m_nEndStatus = -1;
};
