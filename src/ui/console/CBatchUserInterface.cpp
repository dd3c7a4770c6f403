#include "ui/console/CBatchUserInterface.h"

#include <cstdlib>

#include "session/CFirmliftApp.h"
#include "platform/CClock.h"
#include "session/CRuntime.h"
#include "ui/CFirmliftDlg.h"
#include "engine/SavedDataKept.h"
#include "ui/FailureNamesSavedData.h"
#include "ui/SavedDataPathsShown.h"
#include "ui/console/CConsoleOutput.h"
#include "ui/console/CConsoleSignals.h"
#include "ui/console/CConsoleUserInterface.h"
#include "ui/console/ConsolePlatform.h"
#include "ui/console/SupportReportHint.h"

namespace {

constexpr const char* kSavedDataStop =
    "Saved data from an earlier upgrade were found, and neither --use-saved nor --discard-saved was "
    "given. The run stops here, before anything that changes the instrument, and keeps every file. "
    "Run again with --use-saved to restore from them (after an upgrade that did not finish), or "
    "with --discard-saved to set them aside (they are never deleted) and upgrade without them.";
constexpr const char* kWithoutCalibrationStop =
    "No saved calibration was found for an instrument in its boot firmware, and --without-calibration "
    "was not given. The run stops here, before the download. Run again with --without-calibration "
    "to load the firmware all the same: the instrument then ends with its calibration reset.";

// After a failure that keeps saved data: nobody is asked in a run without a person, so the
// message says which option brings them back.
constexpr const char* kGoOnWithSavedData =
    "To go on: cycle the instrument's power if it does not answer, then run again with --use-saved: the saved "
    "data above are then written back into their own instrument and read back.";
constexpr const char* kUseSavedOption = "--use-saved";

// The text without the line ends it closes with: the transcript ends its lines itself.
std::string WithoutTrailingLineEnds(std::string strText)
{
    while (!strText.empty() && (strText.back() == '\n' || strText.back() == '\r')) strText.pop_back();
    return strText;
}

} // namespace

CBatchUserInterface::CBatchUserInterface(const BatchOptions& options, CConsoleOutput& output, CConsoleOutput& errors)
    : m_options(options), m_output(output), m_errors(errors)
{
    // A script reads these lines: each stays whole, whatever its length.
    m_output.SetWrapping(false);
    m_errors.SetWrapping(false);
}

void CBatchUserInterface::Say(const std::string& strLine) { Transcript(strLine); }

void CBatchUserInterface::Transcript(const std::string& strLine)
{
    // --quiet leaves standard output to the result alone.
    if (!m_options.bQuiet) m_output.WriteLine(strLine);
}

void CBatchUserInterface::Progress(const std::string& strText) { m_errors.WriteLine(kProgressPrefix + strText); }

void CBatchUserInterface::ShowAnswered(const std::string& strLabel, const std::string& strText,
                                       const std::string& strAnswer)
{
    Transcript("");
    Transcript(strLabel + WithoutTrailingLineEnds(WithSavedDataPathsShown(strText)));
    Transcript("> " + strAnswer);
}

void CBatchUserInterface::ShowError(const std::string& strMessage)
{
    std::string strText = WithSavedDataPathsShown(FailureNamingSavedData(strMessage));
    if (strText.find(kSavedDataKeptHeading) != std::string::npos && strText.find(kUseSavedOption) == std::string::npos) {
        strText = WithoutTrailingLineEnds(strText) + "\n" + kGoOnWithSavedData;
    }
    m_seen.messages.push_back(strText);
    ShowAnswered("Error: ", strText, "OK");
    // Every line of the message for a script that reads standard error.
    const std::string strLines = WithoutTrailingLineEnds(strText) + "\n";
    for (size_t nStart = 0, nEnd = 0; (nEnd = strLines.find('\n', nStart)) != std::string::npos; nStart = nEnd + 1) {
        if (nEnd > nStart) m_errors.WriteLine(kErrorPrefix + strLines.substr(nStart, nEnd - nStart));
    }
}

void CBatchUserInterface::ShowInformation(const std::string& strText)
{
    m_seen.messages.push_back(WithSavedDataPathsShown(strText));
    ShowAnswered("Note: ", strText, "OK");
}

QuestionAnswer CBatchUserInterface::AskYesNo(const std::string& strText)
{
    ShowAnswered("Question: ", strText, m_options.bForce ? "yes (--force)" : "no (--force would answer yes)");
    return m_options.bForce ? ANSWER_YES : ANSWER_NO;
}

QuestionAnswer CBatchUserInterface::AskAboutSavedData(const std::string& strText)
{
    switch (m_options.eSavedData) {
    case SAVED_DATA_TAKE:
        ShowAnswered("Question: ", strText, "yes (--use-saved)");
        return ANSWER_YES;
    case SAVED_DATA_DISCARD:
        ShowAnswered("Question: ", strText, "no (--discard-saved: set aside, never deleted)");
        return ANSWER_NO;
    case SAVED_DATA_UNCHOSEN: break;
    }
    ShowAnswered("Question: ", strText, "no answer (neither --use-saved nor --discard-saved was given)");
    m_seen.messages.push_back(kSavedDataStop);
    Transcript(kSavedDataStop);
    m_errors.WriteLine(std::string(kErrorPrefix) + kSavedDataStop);
    return ANSWER_UNDECIDED;
}

QuestionAnswer CBatchUserInterface::AskToGoOnWithoutCalibration(const std::string& strText)
{
    if (m_options.bWithoutCalibration) {
        ShowAnswered("Question: ", strText, "yes (--without-calibration)");
        return ANSWER_YES;
    }
    ShowAnswered("Question: ", strText, "no answer (--without-calibration was not given)");
    m_seen.messages.push_back(kWithoutCalibrationStop);
    Transcript(kWithoutCalibrationStop);
    m_errors.WriteLine(std::string(kErrorPrefix) + kWithoutCalibrationStop);
    return ANSWER_UNDECIDED;
}

void CBatchUserInterface::SetActivityText(const std::string& strText)
{
    // The engine appends lines by setting the old text with more after it: only what is new is
    // printed, its last line ended.
    const bool bAppended = strText.compare(0, m_strActivity.size(), m_strActivity) == 0;
    std::string strNew = bAppended ? strText.substr(m_strActivity.size()) : strText;
    m_strActivity = strText;
    while (!strNew.empty() && strNew.front() == '\n') strNew.erase(0, 1);
    strNew = WithoutTrailingLineEnds(strNew);
    if (!strNew.empty()) Transcript(strNew);
}

void CBatchUserInterface::SetUnitLine(const std::string& strText)
{
    if (!strText.empty()) Transcript(strText);
}

void CBatchUserInterface::SetStatusLine(const std::string& strText)
{
    if (!strText.empty()) Transcript(WithoutTrailingLineEnds(strText));
}

void CBatchUserInterface::ShowProgress(bool bShow)
{
    if (bShow && !m_bProgressShown) m_nLastPercent = -1;
    m_bProgressShown = bShow;
}

void CBatchUserInterface::SetProgressPos(uint32_t dwPos)
{
    if (!m_bProgressShown || m_dwProgressMax == 0) return;
    const uint32_t dwShown = dwPos < m_dwProgressMax ? dwPos : m_dwProgressMax;
    const int nPercent = static_cast<int>(uint64_t{dwShown} * 100 / m_dwProgressMax);
    // A slow download says again where it stands now and then, so that a supervisor of several
    // ports can tell a worker that is slow from one that hangs.
    const uint64_t tNow = CRuntime::Clock().NowMs();
    if (nPercent <= m_nLastPercent && tNow - m_tLastProgress < kProgressRepeatMs) return;
    m_nLastPercent = nPercent;
    m_tLastProgress = tNow;
    const char* pszStage = m_seen.stages.empty() ? "upgrade" : StageName(m_seen.stages.back().eStage);
    Progress(std::string(pszStage) + " " + std::to_string(nPercent) + "%");
}

void CBatchUserInterface::SetWizardButtons(int nButtons)
{
    if (m_pSheet != nullptr) m_pSheet->SetWizardButtons(nButtons);
}

void CBatchUserInterface::SetTitle(const std::string& strTitle)
{
    if (m_pSheet != nullptr) m_pSheet->SetTitle(strTitle);
}

bool CBatchUserInterface::DispatchPendingEvents()
{
    // The system's messages for this thread; a request to quit among them counts as Ctrl-C.
    if (!DispatchPlatformEvents()) CConsoleSignals::NoteRequest(false);
    if (CConsoleSignals::HeldRequests() > 0 && !m_bHeldNoticeShown) {
        m_bHeldNoticeShown = true;
        Transcript(CConsoleUserInterface::kHeldNotice);
    }
    // A stage that waits long on the instrument says now and then that it still runs, so that
    // a script or a supervisor can tell a slow stage from a hung one (the download's own
    // percentage does this for the download).
    const uint64_t tNow = CRuntime::Clock().NowMs();
    if (m_bStageOpen && !m_bProgressShown && tNow - m_tLastProgress >= kProgressRepeatMs) {
        m_tLastProgress = tNow;
        Progress(std::string(StageName(m_seen.stages.back().eStage)) + " running, " +
                 std::to_string((tNow - m_tStageStart) / 1000) + " s");
    }
    return !CConsoleSignals::QuitRequested();
}

void CBatchUserInterface::CloseStage()
{
    if (!m_bStageOpen) return;
    m_seen.stages.back().nMs = CRuntime::Clock().NowMs() - m_tStageStart;
    m_bStageOpen = false;
}

void CBatchUserInterface::BeginStage(RunStage eStage)
{
    if (m_bStageOpen && m_seen.stages.back().eStage == eStage) return;
    CloseStage();
    m_seen.stages.push_back({eStage, 0});
    m_tStageStart = CRuntime::Clock().NowMs();
    m_tLastProgress = m_tStageStart;
    m_bStageOpen = true;
    m_errors.WriteLine(std::string(kStagePrefix) + StageName(eStage));
}

void CBatchUserInterface::ReportEnd(int nExitStatus)
{
    if (m_bEndReported) return;
    m_bEndReported = true;
    CloseStage();
    // A failure's advice ends with the command that gathers it for support; the outcome stays last.
    const std::string strHint = SupportReportHint(nExitStatus);
    if (!strHint.empty()) m_errors.WriteLine(strHint);
    m_errors.WriteLine(OutcomeLine(nExitStatus));
    if (m_options.bJson) {
        m_output.WriteLine(BatchResultJson(nExitStatus, m_seen, CFirmliftApp::Current()));
    } else if (m_options.bQuiet) {
        m_output.WriteLine(BatchSummaryLine(nExitStatus, m_seen, CFirmliftApp::Current()));
    }
}

void CBatchUserInterface::EndProcess(int nExitStatus)
{
    ReportEnd(nExitStatus);
    // The port is released: a pseudo-terminal would otherwise stay locked for the next run.
    if (CFirmliftApp* pApp = CFirmliftApp::Current()) pApp->m_serial.Close();
    std::exit(nExitStatus);
}
