#include "ui/console/CBatchFrontEnd.h"

#include "session/CFirmliftApp.h"
#include "dialogue/SerialSettingsText.h"
#include "engine/ArchiveFolder.h"
#include "engine/CCalibrationArchive.h"
#include "engine/FindOwnSavedData.h"
#include "identification/TemporaryFilePaths.h"
#include "platform/CClock.h"
#include "session/CRuntime.h"
#include "platform/Sha256.h"
#include "ui/CConnectDlg.h"
#include "ui/CExportDlg.h"
#include "ui/CFinishDlg.h"
#include "ui/CFirmliftDlg.h"
#include "ui/CSplashDlg.h"
#include "ui/CWelcomeDlg.h"
#include "ui/RateTable.h"
#include "ui/console/CBatchUserInterface.h"
#include "ui/console/CConsoleSignals.h"
#include "ui/console/CConsoleUserInterface.h"

namespace {

// Saved data found before the upgrade while neither --use-saved nor --discard-saved was given.
constexpr const char* kSavedDataDecision = "Saved data from an earlier upgrade were found, and neither --use-saved "
                                           "nor --discard-saved was given:";
constexpr const char* kBootFirmwareDecision =
    "The instrument runs its boot firmware and cannot tell its serial number before the download, and saved "
    "data were found that may be its own; neither --use-saved nor --discard-saved was given:";

// The connection page's status while not connected, without its button.
constexpr const char* kNotConnected = "Not connected.";

// The instrument's replies as lines of the transcript: line ends made uniform, other control
// bytes shown as '.'.
std::string ReplyLines(const std::string& strReply)
{
    std::string strOut;
    std::string strLine;
    for (size_t i = 0; i < strReply.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(strReply[i]);
        if (c == '\r' && i + 1 < strReply.size() && strReply[i + 1] == '\n') continue;
        if (c == '\n' || c == '\r') {
            strOut += "    | " + strLine + "\n";
            strLine.clear();
        } else {
            strLine += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '.';
        }
    }
    if (!strLine.empty()) strOut += "    | " + strLine + "\n";
    if (!strOut.empty()) strOut.pop_back();
    return strOut;
}

} // namespace

CBatchFrontEnd::CBatchFrontEnd(const BatchOptions& options, const std::string& strPort, CBatchUserInterface& ui)
    : m_options(options), m_strPort(strPort), m_ui(ui)
{
}

void CBatchFrontEnd::EndAs(CFirmliftDlg& sheet, int nExitStatus)
{
    m_nEndStatus = nExitStatus;
    sheet.EndAsCancelled();
}

void CBatchFrontEnd::RunModal(CFirmliftDlg& sheet)
{
    m_ui.AttachSheet(&sheet);
    m_ui.Say(sheet.Title());
    m_ui.Say(std::string(sheet.Title().size(), '='));
    // Start-up has checked the image whole; its digest names exactly what is loaded. A rig that
    // pinned the image it expects gets no other: refused before the port is opened.
    const std::string strDigest = FileSha256Hex(TheApp().m_strFirmwareFile);
    m_ui.NoteImageSha256(strDigest);
    if (!m_options.strExpectSha256.empty() && strDigest != m_options.strExpectSha256) {
        m_ui.ShowError("The firmware image " + TheApp().m_strFirmwareFile + " has the SHA-256 " + strDigest +
                       ", not the one --expect-sha256 gives (" + m_options.strExpectSha256 +
                       ").\nNothing has been sent to the instrument. Check setup.ini's File and the image, or "
                       "the digest the script expects.");
        EndAs(sheet, EXIT_BAD_SETUP);
        m_ui.AttachSheet(nullptr);
        return;
    }

    sheet.Start();
    CWizardPage* pDrawn = nullptr;
    CWizardPage* pChosen = nullptr;
    while (sheet.IsRunning()) {
        CWizardPage* pPage = sheet.ActivePage();
        // While the upgrade runs, Ctrl-C only takes effect once it is done; one that came before
        // it began ends the wizard here, before any firmware is loaded.
        const bool bUpgrade = pPage->Kind() == PAGE_UPGRADE;
        if (bUpgrade && CConsoleSignals::QuitRequested()) {
            sheet.EndAsCancelled();
            break;
        }
        if (pPage != pDrawn) {
            Draw(*pPage);
            pDrawn = pPage;
            pChosen = nullptr;
        }
        if (bUpgrade) CConsoleSignals::HoldQuit(true);
        const bool bDelivered = sheet.DeliverPostedMessage();
        if (bUpgrade) CConsoleSignals::HoldQuit(false);
        if (bDelivered) continue;
        if (CConsoleSignals::QuitRequested()) {
            // After a completed upgrade the run keeps that outcome: only what is left is skipped.
            m_ui.Say(TheApp().m_bUpgradeCompleted ? CConsoleUserInterface::kQuitAfterCompletion
                                                  : "Interrupted: the run ends as if cancelled.");
            sheet.EndAsCancelled();
            break;
        }
        // Each page gets one choice; a page that did not lead on after it would wait for ever.
        if (pChosen == pPage) {
            m_ui.ShowError("The run cannot go on from this page of the wizard.");
            EndAs(sheet, EXIT_FAILED);
            break;
        }
        pChosen = pPage;
        TakeChoice(sheet, *pPage);
    }
    m_ui.AttachSheet(nullptr);
    // Start-up now brings the instrument back to the settings it was connected at.
    m_ui.BeginStage(STAGE_SETTINGS);
}

bool CBatchFrontEnd::DecisionTaken()
{
    CFirmliftApp& app = TheApp();
    SetTemporaryFilePaths(app);
    // An instrument in its boot firmware may be any whose data are kept; the configuration run
    // claims the set-aside data of the instrument connected, after a move to the upgrade rate.
    const bool bBootFirmware = app.m_bBootCodeMode != 0;
    const CCalibrationArchive archive(ArchiveFolderPath());
    const std::vector<std::string> found =
        SavedDataNeedingDecision(m_options.nUpgradeRateEntry >= 0, bBootFirmware, archive);
    if (found.empty()) return true;
    std::string strList;
    for (const std::string& strLine : found) strList += "    " + strLine + "\n";
    m_ui.ShowError(std::string(bBootFirmware ? kBootFirmwareDecision : kSavedDataDecision) + "\n" + strList +
                   "Nothing has been changed in the instrument. Run again with --use-saved to restore the "
                   "instrument's own data from them, or with --discard-saved to upgrade without them (they are set "
                   "aside, never deleted).");
    return false;
}

void CBatchFrontEnd::Draw(CWizardPage& page)
{
    m_ui.Say("");
    if (auto* pWelcome = dynamic_cast<CWelcomeDlg*>(&page)) {
        m_ui.Say(pWelcome->Description());
        m_ui.Say(pWelcome->Instructions());
    } else if (auto* pExport = dynamic_cast<CExportDlg*>(&page)) {
        m_ui.Say(pExport->Notice());
    } else if (auto* pConfiguration = dynamic_cast<CSplashDlg*>(&page)) {
        m_ui.Say(pConfiguration->UnitText());
    } else if (auto* pFinish = dynamic_cast<CFinishDlg*>(&page)) {
        m_ui.Say(pFinish->Text());
    }
}

void CBatchFrontEnd::TakeChoice(CFirmliftDlg& sheet, CWizardPage& page)
{
    switch (page.Kind()) {
    case PAGE_WELCOME:
    case PAGE_EXPORT:
        m_ui.Say("> next");
        sheet.Next();
        return;
    case PAGE_CONNECT:
        Connect(sheet, static_cast<CConnectDlg&>(page));
        return;
    case PAGE_CONFIGURATION:
        Configure(sheet, static_cast<CSplashDlg&>(page));
        return;
    case PAGE_UPGRADE:   // runs by itself from the message it posts
        return;
    case PAGE_FINISH:
        m_ui.Say("> finish");
        sheet.Finish();
        return;
    }
}

void CBatchFrontEnd::Connect(CFirmliftDlg& sheet, CConnectDlg& page)
{
    m_ui.BeginStage(STAGE_CONNECT);
    // 1. The lists as a user sets them: the stop bits first (the page takes them along with the
    //    next change), then rate and parity, then the port, whose choice takes them all.
    if (m_options.nStopEntry >= 0) page.SelectStopBits(m_options.nStopEntry);
    if (m_options.nRateEntry >= 0) page.SelectRate(m_options.nRateEntry);
    if (m_options.nParityEntry >= 0) page.SelectParity(m_options.nParityEntry);
    page.SelectPortPath(m_strPort);
    page.SetNextStepWords(kBatchNextStepWords);

    // 2. Connect at those settings, or find them.
    if (m_options.bDetect) {
        m_ui.Say("> detect");
        page.OnAutoDetect(*this);
    } else {
        m_ui.Say("> connect (" + SerialSettingsInWords(page.Connection().GetSettings()) + ")");
        page.OnConnect();
    }
    if (!page.ReplyBox().empty()) m_ui.Say("Reply:\n" + ReplyLines(page.ReplyBox()));
    if (!page.MessageBox().empty()) m_ui.Say("Message: " + page.MessageBox());
    // No button to click in a run without a person: the page's "click Connect" is not repeated.
    const bool bAsksForClick = page.StatusLine() == CInstrumentConnection::kStatusNotConnected;
    m_ui.Say(bAsksForClick ? std::string(kNotConnected) : page.StatusLine());

    // 3. Connected: on to the configuration page. A quit request meanwhile ends the wizard in
    //    the loop; anything else leaves the run with nothing to upgrade.
    if (page.Connection().IsConnected()) {
        m_ui.NotePort(page.Connection().GetSettings().strPort);
        m_ui.Say("> next");
        sheet.Next();
        return;
    }
    if (CConsoleSignals::QuitRequested()) return;
    // The page's message ends with the next step for the cause, in the options of this run.
    //    A detection without an answer has no message of the page's: it says what it tried.
    std::string strWhy = !page.MessageBox().empty() ? page.MessageBox() : std::string(kNotConnected);
    if (!m_strDetectionFailure.empty()) strWhy = m_strDetectionFailure;
    //    Shown through the session's user interface, so that the session log records it and the
    //    message ends with the log's name, as the engine's failures do.
    CRuntime::UserInterface().ShowError("The instrument could not be connected at " +
                                        SerialSettingsInWords(page.Connection().GetSettings()) + ".\n" + strWhy);
    EndAs(sheet, EXIT_FAILED);
}

void CBatchFrontEnd::Configure(CFirmliftDlg& sheet, CSplashDlg& page)
{
    m_ui.BeginStage(STAGE_IDENTIFY);
    // 0. Saved data need a decision before anything changes the instrument, the move to the
    //    upgrade rate included.
    if (m_options.eSavedData == SAVED_DATA_UNCHOSEN && !DecisionTaken()) {
        EndAs(sheet, EXIT_DECISION_NEEDED);
        return;
    }
    // 1. The upgrade rate, when asked for: the page moves the instrument at once. One that does
    //    not confirm the move ends the wizard (the restore then starts where it last answered).
    if (m_options.nUpgradeRateEntry >= 0) {
        if (!page.IsRateListEnabled()) {
            m_ui.Say("The upgrade rate stays at 9600 baud: the boot firmware is addressed at 9600 only.");
        } else {
            m_ui.Say("> baud " + std::to_string(RateAtIndex(m_options.nUpgradeRateEntry)));
            page.OnRateSelected(sheet, m_options.nUpgradeRateEntry);
            if (!sheet.IsRunning()) {
                m_nEndStatus = EXIT_FAILED;
                return;
            }
        }
    }
    // 2. Next: the configuration run identifies the instrument; the upgrade page follows.
    m_ui.Say("> next");
    sheet.Next();
}

bool CBatchFrontEnd::RunModal(CDlgAutoConnect& dialog)
{
    m_ui.Say(CDlgAutoConnect::kCaption);
    // A pass at the slow rates takes minutes: how long, and what it tries, is said up front.
    const std::string strPassSeconds = std::to_string((CAutoConnectSearch::PassDurationMs() + 999) / 1000);
    m_ui.Say("After a wake-up at 9600 baud, one pass of about " + strPassSeconds + " s tries " +
             CAutoConnectSearch::PassText() + ".");
    if (dialog.OnInitDialog()) {
        m_ui.Say("The instrument answered at 9600 baud.");
        return true;
    }
    int nLastPosition = -1;
    std::string strLastProgress;
    for (;;) {
        if (dialog.OnTimer()) {
            m_ui.Say("Found: " + dialog.TrialText());
            return true;
        }
        // No Cancel button to wait for: after a whole pass without an answer the search ends.
        const int nPosition = dialog.ProgressPosition();
        if (nPosition < nLastPosition) {
            dialog.OnCancel();
            m_strDetectionFailure = "No answer in a whole pass of the detection (" + strPassSeconds + " s), which tried " +
                                    CAutoConnectSearch::PassText() + ".\nCheck that the ADCP has power and that its "
                                    "cable is in " + m_strPort + ", then run again.";
            m_ui.Say("No answer in a whole pass of the detection.");
            return false;
        }
        // A setting can take more than one step of the bar: it is reported once.
        const std::string strProgress = "detect " + std::to_string(nPosition * 100 / CDlgAutoConnect::ProgressRange()) +
                                        "% (" + dialog.TrialText() + ")";
        if (nPosition != nLastPosition && strProgress != strLastProgress) m_ui.Progress(strProgress);
        strLastProgress = strProgress;
        nLastPosition = nPosition;
        if (CConsoleSignals::QuitRequested()) {
            dialog.OnCancel();
            m_ui.Say("Detection cancelled.");
            return false;
        }
        CRuntime::Clock().Sleep(CDlgAutoConnect::kTimerMs);
    }
}
