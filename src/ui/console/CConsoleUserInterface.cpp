#include "ui/console/CConsoleUserInterface.h"

#include <cstdio>
#include <cstdlib>

#include "session/CFirmliftApp.h"
#include "platform/CClock.h"
#include "session/CRuntime.h"
#include "ui/CFirmliftDlg.h"
#include "ui/CWizardPage.h"
#include "ui/FailureNamesSavedData.h"
#include "ui/SavedDataPathsShown.h"
#include "ui/console/CConsoleInput.h"
#include "ui/console/CConsoleOutput.h"
#include "ui/console/CConsoleSignals.h"
#include "ui/console/ConsolePlatform.h"
#include "ui/console/ConsoleStream.h"
#include "ui/console/MatchWord.h"
#include "ui/console/RunAgainHint.h"
#include "ui/console/SupportReportHint.h"
#include "ui/console/WordsToType.h"
#include "ui/console/WrapText.h"
#include "ui/console/StandardDescriptors.h"

namespace {

// The in-place bar is redrawn at most this often, so that drawing never slows the download.
constexpr uint64_t kRedrawMs = 100;
constexpr int kBarWidth = 30;
// The moving indicator's frames, one per redraw.
constexpr char kIndicatorFrames[] = {'|', '/', '-', '\\'};

std::string FormatDuration(uint64_t nSeconds)
{
    char szText[32];
    std::snprintf(szText, sizeof(szText), "%u:%02u", static_cast<unsigned>(nSeconds / 60),
                  static_cast<unsigned>(nSeconds % 60));
    return szText;
}

} // namespace

CConsoleUserInterface::CConsoleUserInterface(CConsoleInput& input, CConsoleOutput& output)
    : m_input(input), m_output(output)
{
}

bool CConsoleUserInterface::ReadAnswer(std::string& strLine)
{
    strLine.clear();
    const InputResult eResult = m_input.ReadLine(strLine);
    if (eResult != INPUT_LINE) {
        m_output.Write("\n");
        return false;
    }
    if (m_input.IsTerminal()) m_output.NoteTypedLine();
    else m_output.Write(strLine + "\n");
    return true;
}

void CConsoleUserInterface::AttachSheet(CFirmliftDlg* pSheet)
{
    if (pSheet == nullptr && m_pSheet != nullptr) m_cancelledRun.NoteRunEnd(*m_pSheet);
    m_pSheet = pSheet;
}

void CConsoleUserInterface::ReportCancelledRun(bool bListFiles)
{
    const std::string strSummary = m_cancelledRun.SummaryText(bListFiles);
    if (strSummary.empty()) return;
    m_output.EndOpenLine();
    m_output.WriteLine("");
    WriteMessageText(strSummary);
}

void CConsoleUserInterface::WriteHintAfter(const std::string& strText)
{
    const CFirmliftApp* pApp = CFirmliftApp::Current();
    const std::string strHint = RunAgainHint(strText, pApp != nullptr ? pApp->m_nBaudRate : 0);
    if (!strHint.empty()) m_output.WriteLine(strHint);
}

void CConsoleUserInterface::WriteMessageText(const std::string& strText)
{
    const std::string strShown = WithWordsToType(WithSavedDataPathsShown(strText));
    m_output.Write(strShown.empty() || strShown.back() != '\n' ? strShown + "\n" : strShown);
    WriteHintAfter(strText);
}

void CConsoleUserInterface::ShowBox(const std::string& strLabel, const std::string& strText)
{
    m_output.EndOpenLine();
    m_output.WriteLine("");
    WriteLabelled(strLabel, strText);
    WriteHintAfter(strText);
    m_output.Write(kPressEnter);
    std::string strLine;
    ReadAnswer(strLine);   // any line is OK; so are the end of input and a quit request
    NoteStep();
}

void CConsoleUserInterface::WriteLabelled(const std::string& strLabel, const std::string& strText)
{
    // The label stands on a line of its own when the text's first line would not fit beside
    // it: a line of the message that fits the screen is then shown whole.
    const std::string strShown = WithWordsToType(WithSavedDataPathsShown(strText));
    const std::string strFirstLine = strShown.substr(0, strShown.find('\n'));
    const bool bOwnLine = WrappedLineCount(strLabel + strFirstLine, m_output.Columns()) > 1 &&
                          WrappedLineCount(strFirstLine, m_output.Columns()) == 1;
    m_output.Write(bOwnLine ? strLabel + "\n" : strLabel);
    m_output.WriteLine(strShown);
}

void CConsoleUserInterface::ShowError(const std::string& strMessage)
{
    const std::string strText = FailureNamingSavedData(strMessage);
    // A script that reads standard output for progress finds the failure on standard error too;
    // on a terminal the message shown once is enough.
    if (!ConsoleIsTerminal(kStandardOutputDescriptor)) {
        std::fprintf(stderr, "firmlift: error: %s\n", WithSavedDataPathsShown(strText).c_str());
        std::fflush(stderr);
    }
    ShowBox(m_output.Coloured("Error: ", COLOUR_RED), strText);
}

void CConsoleUserInterface::ShowInformation(const std::string& strText)
{
    ShowBox(m_output.Coloured("Note: ", COLOUR_BOLD), strText);
}

QuestionAnswer CConsoleUserInterface::AskYesNo(const std::string& strText) { return AskAboutSavedData(strText); }

QuestionAnswer CConsoleUserInterface::AskAboutSavedData(const std::string& strText)
{
    // A question waits for the person, not for the instrument: while it waits, Ctrl-C (also one
    // noted earlier in the upgrade) is not held back but answers it as no answer, which stops the
    // run keeping every file. The hold is back once the question is answered.
    const bool bHeld = CConsoleSignals::IsHeld();
    if (bHeld) CConsoleSignals::HoldQuit(false);
    const QuestionAnswer eAnswer = ReadYesNo(strText);
    if (bHeld) CConsoleSignals::HoldQuit(true);
    return eAnswer;
}

QuestionAnswer CConsoleUserInterface::ReadYesNo(const std::string& strText)
{
    m_output.EndOpenLine();
    m_output.WriteLine("");
    WriteLabelled(m_output.Coloured("Question: ", COLOUR_BOLD), strText);
    for (;;) {
        m_output.Write(kYesNoPrompt);
        std::string strLine;
        if (!ReadAnswer(strLine)) return ANSWER_NONE;   // end of input, quit request, hang-up
        NoteStep();
        const std::vector<std::string> words = SplitWords(LowerCase(strLine));
        if (words.size() == 1 && (words[0] == "y" || words[0] == "yes")) return ANSWER_YES;
        if (words.size() == 1 && (words[0] == "n" || words[0] == "no")) return ANSWER_NO;
        m_output.WriteLine("Please answer y (yes) or n (no).");
    }
}

void CConsoleUserInterface::SetActivityText(const std::string& strText)
{
    // The engine appends lines by setting the old text with more after it: print what is new,
    // as it stands, so that the terminal shows the activity text line for line. A text that
    // does not end its last line gets a line end here; the line end the text brings later is
    // then the one already printed.
    std::string strNew = strText;
    const bool bAppended = !m_strActivity.empty() && strText.compare(0, m_strActivity.size(), m_strActivity) == 0;
    if (bAppended) {
        strNew = strText.substr(m_strActivity.size());
        if (m_bActivityLineEndAdded && !strNew.empty() && strNew.front() == '\n') strNew.erase(0, 1);
    }
    m_strActivity = strText;
    if (strNew.empty()) {
        m_bActivityLineEndAdded = m_bActivityLineEndAdded && bAppended;
        return;
    }
    m_output.EndOpenLine();
    m_bActivityLineEndAdded = strNew.back() != '\n';
    m_output.Write(m_bActivityLineEndAdded ? strNew + '\n' : strNew);
    WriteHintAfter(strNew);
    NoteStep();
}

void CConsoleUserInterface::SetUnitLine(const std::string& strText)
{
    m_output.EndOpenLine();
    m_output.WriteLine(m_output.Coloured(strText, COLOUR_BOLD));
    NoteStep();
}

void CConsoleUserInterface::SetStatusLine(const std::string& strText)
{
    if (m_pSheet != nullptr && m_pSheet->ActivePage() != nullptr) m_pSheet->ActivePage()->SetStatusText(strText);
    m_output.EndOpenLine();
    if (!strText.empty()) m_output.WriteLine(WithWordsToType(strText));
    NoteStep();
}

void CConsoleUserInterface::ShowProgress(bool bShow)
{
    if (bShow == m_bProgressShown) return;
    if (bShow) {
        m_bProgressShown = true;
        m_cancelledRun.NoteDownloadBegun();
        m_dwRecords = 0;
        m_dwProgressPos = 0;
        m_nLastTenth = 0;
        m_tProgressStart = CRuntime::Clock().NowMs();
        m_tLastDrawn = 0;
        DrawProgress(true);
    } else {
        DrawProgress(true);
        m_bProgressShown = false;
        m_output.EndOpenLine();
        NoteStep();
    }
}

void CConsoleUserInterface::SetProgressRange(uint32_t dwMax)
{
    m_dwProgressMax = dwMax;
}

void CConsoleUserInterface::SetProgressPos(uint32_t dwPos)
{
    if (dwPos > m_dwProgressPos) ++m_dwRecords;
    m_dwProgressPos = dwPos;
    DrawProgress(false);
}

void CConsoleUserInterface::DrawProgress(bool bForce)
{
    if (!m_bProgressShown) return;
    const uint32_t dwMax = m_dwProgressMax;
    const uint32_t dwPos = dwMax == 0 ? 0 : std::min(m_dwProgressPos, dwMax);
    const int nPercent = dwMax == 0 ? 0 : static_cast<int>(uint64_t{dwPos} * 100 / dwMax);

    if (!m_output.IsTerminal()) {
        // A line at every full 10%, for logs and scripts.
        while (m_nLastTenth < nPercent / 10) {
            ++m_nLastTenth;
            m_output.WriteLine("Download: " + std::to_string(m_nLastTenth * 10) + "%");
        }
        return;
    }

    const uint64_t tNow = CRuntime::Clock().NowMs();
    if (!bForce && tNow - m_tLastDrawn < kRedrawMs) return;
    m_tLastDrawn = tNow;

    const int nFilled = nPercent * kBarWidth / 100;
    std::string strBar = "[";
    strBar.append(static_cast<size_t>(nFilled), '#');
    strBar.append(static_cast<size_t>(kBarWidth - nFilled), '.');
    strBar += ']';
    char szFigures[96];
    const uint64_t nElapsedMs = tNow - m_tProgressStart;
    if (nElapsedMs >= 500 && dwPos > 0) {
        const double dSeconds = static_cast<double>(nElapsedMs) / 1000.0;
        const double dRecordsPerSecond = m_dwRecords / dSeconds;
        const double dBytesPerSecond = dwPos / dSeconds;
        const uint64_t nLeft = dBytesPerSecond > 0 ? static_cast<uint64_t>((dwMax - dwPos) / dBytesPerSecond) : 0;
        std::snprintf(szFigures, sizeof(szFigures), " %3d%%  %.0f records/s  %s left", nPercent, dRecordsPerSecond,
                      FormatDuration(nLeft).c_str());
    } else {
        std::snprintf(szFigures, sizeof(szFigures), " %3d%%", nPercent);
    }
    m_output.RewriteLine(m_output.Coloured(strBar, COLOUR_GREEN) + szFigures);
}

void CConsoleUserInterface::SetWizardButtons(int nButtons)
{
    if (m_pSheet != nullptr) m_pSheet->SetWizardButtons(nButtons);
}

void CConsoleUserInterface::SetTitle(const std::string& strTitle)
{
    if (m_pSheet != nullptr) m_pSheet->SetTitle(strTitle);
}

bool CConsoleUserInterface::DispatchPendingEvents()
{
    // The system's messages for this thread; a request to quit among them counts as Ctrl-C.
    if (!DispatchPlatformEvents()) CConsoleSignals::NoteRequest(false);
    if (CConsoleSignals::HeldRequests() > 0 && !m_bHeldNoticeShown) {
        m_bHeldNoticeShown = true;
        m_output.EndOpenLine();
        m_output.WriteLine(kHeldNotice);
    }
    DrawActivityIndicator();
    return !CConsoleSignals::QuitRequested();
}

void CConsoleUserInterface::NoteStep()
{
    m_tStepStart = CRuntime::Clock().NowMs();
    m_tIndicatorDrawn = m_tStepStart;
}

void CConsoleUserInterface::DrawActivityIndicator()
{
    // Only on a terminal, only while the configuration run or the upgrade waits for the
    // instrument (the download has its bar), and at most every kRedrawMs: a step that is over
    // at once shows none.
    if (!m_output.IsTerminal() || m_bProgressShown || m_pSheet == nullptr) return;
    const CWizardPage* pPage = m_pSheet->ActivePage();
    if (pPage == nullptr || (pPage->Kind() != PAGE_CONFIGURATION && pPage->Kind() != PAGE_UPGRADE)) return;
    const uint64_t tNow = CRuntime::Clock().NowMs();
    if (tNow - m_tIndicatorDrawn < kRedrawMs) return;
    m_tIndicatorDrawn = tNow;
    const char cFrame = kIndicatorFrames[m_nIndicatorFrame++ % sizeof(kIndicatorFrames)];
    m_output.DrawTransientLine(std::string("  ") + cFrame + " working " + FormatDuration((tNow - m_tStepStart) / 1000));
}

void CConsoleUserInterface::ReportRunEnd(int nExitStatus)
{
    // A failure's advice ends with the command that gathers it for support.
    const std::string strHint = SupportReportHint(nExitStatus);
    if (!strHint.empty()) m_output.WriteLine(strHint);
}

void CConsoleUserInterface::EndProcess(int nExitStatus)
{
    // A run the user stopped says what it changed; the message just shown named the files.
    if (nExitStatus == EXIT_CANCELLED) {
        if (m_pSheet != nullptr) m_cancelledRun.NoteRunEnd(*m_pSheet);
        ReportCancelledRun(false);
    }
    m_output.EndOpenLine();
    ReportRunEnd(nExitStatus);
    // The port is released: a pseudo-terminal would otherwise stay locked for the next run.
    if (CFirmliftApp* pApp = CFirmliftApp::Current()) pApp->m_serial.Close();
    std::exit(nExitStatus);
}
