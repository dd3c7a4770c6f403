/*
 * Gathers what a cancelled run's summary needs in two steps: the wizard's end is noted in a member
 * record, and the text is later built from that record plus the session's state at that moment.
 */
#include "ui/CCancelledRunState.h"

#include "session/CFirmliftApp.h"
#include "engine/SavedDataKept.h"
#include "identification/TemporaryFilePaths.h"
#include "session/CRuntime.h"
#include "ui/CConnectDlg.h"
#include "ui/CFirmliftDlg.h"
#include "ui/CWizardPage.h"

void CCancelledRunState::NoteRunEnd(const CFirmliftDlg& sheet)
{
    for (const CWizardPage* pPage : sheet.Pages()) {
        if (pPage == nullptr || pPage->Kind() != PAGE_CONNECT) continue;
        // The cast relies on the kind check above: a page reporting PAGE_CONNECT must be a
        // CConnectDlg.
        const CInstrumentConnection& connection = static_cast<const CConnectDlg*>(pPage)->Connection();
        m_run.bConnected = connection.HasConnectedSettings();
        // Left untouched when not connected, so bConnected has to be tested before these settings
        // are used.
        if (m_run.bConnected) m_run.connected = connection.GetConnectedSettings();
    }
    if (const CFirmliftApp* pApp = CFirmliftApp::Current()) m_run.answeredAtEnd = pApp->m_answered;
}

std::string CCancelledRunState::SummaryText(bool bListFiles) const
{
    CFirmliftApp* pApp = CFirmliftApp::Current();
    if (pApp == nullptr) return std::string();
    // Working on a copy keeps answeredAtEnd as noted while answeredNow is taken afresh on each
    // call.
    CancelledRun run = m_run;
    run.answeredNow = pApp->m_answered;
    if (bListFiles) {
        // Before the configuration run the paths are not set yet; data an earlier run left
        // are kept all the same.
        if (pApp->m_strCalFilePath.empty() && CRuntime::HasPlatform()) SetTemporaryFilePaths(*pApp);
        run.strKeptFiles = SavedDataKeptText();
    }
    return CancelSummaryText(run);
}
