#include "ui/console/CConsoleDetection.h"

#include "session/CRuntime.h"
#include "ui/CUserInterface.h"

#include "ui/console/CConsoleInput.h"
#include "ui/console/CConsoleOutput.h"
#include "ui/console/MatchWord.h"

namespace {

// An empty line or any beginning of "cancel" cancels the detection.
bool IsCancelLine(const std::string& strLine)
{
    const std::vector<std::string> words = SplitWords(strLine);
    return words.empty() || (words.size() == 1 && MatchWord(words[0], {"cancel"}).nIndex == 0);
}

} // namespace

bool CConsoleDetection::UserCancels(int nWaitMs)
{
    std::string strLine;
    if (m_bScriptLineWaiting) return m_input.WaitForQuit(nWaitMs) == INPUT_QUIT;
    if (m_input.IsTerminal()) {
        switch (m_input.ReadLine(strLine, nWaitMs)) {
        case INPUT_TIMEOUT: return false;
        case INPUT_LINE:
            CRuntime::UserInterface().NoteTypedCommand(strLine);
            if (IsCancelLine(strLine)) return true;
            m_output.WriteLine("Press Enter or type cancel to stop the detection.");
            return false;
        default: return true;   // end of input or quit
        }
    }
    switch (m_input.PeekLine(strLine, nWaitMs)) {
    case INPUT_TIMEOUT: return false;
    case INPUT_LINE:
        if (IsCancelLine(strLine)) {
            m_input.ReadLine(strLine);
            m_output.WriteLine(strLine);
            CRuntime::UserInterface().NoteTypedCommand(strLine);
            return true;
        }
        // Meant for a later prompt: left where it is.
        m_bScriptLineWaiting = true;
        return m_input.WaitForQuit(nWaitMs) == INPUT_QUIT;
    case INPUT_END:
        // The script is over: nobody pressed Cancel, so the search goes on.
        m_bScriptLineWaiting = true;
        return m_input.WaitForQuit(nWaitMs) == INPUT_QUIT;
    default: return true;   // a quit request
    }
}

bool CConsoleDetection::RunModal(CDlgAutoConnect& dialog)
{
    m_bScriptLineWaiting = false;
    m_output.EndOpenLine();
    m_output.WriteLine("");
    m_output.WriteLine(m_output.Coloured(CDlgAutoConnect::kCaption, COLOUR_BOLD));
    if (dialog.OnInitDialog()) {
        m_output.WriteLine("The instrument answered at 9600 baud.");
        return true;
    }
    // A pass at the slow rates takes minutes: how long, and what it tries, is said up front.
    const std::string strPassSeconds = std::to_string((CAutoConnectSearch::PassDurationMs() + 999) / 1000);
    m_output.WriteLine("One pass of about " + strPassSeconds + " s tries " + CAutoConnectSearch::PassText() + ".");
    m_output.WriteLine("Press Enter or type cancel to stop.");

    std::string strShown;
    int nLastPosition = 0;
    for (;;) {
        if (dialog.OnTimer()) {
            m_output.EndOpenLine();
            m_output.WriteLine("Found: " + dialog.TrialText());
            return true;
        }
        const std::string strLine = std::string(CDlgAutoConnect::kTryingLabel) + " " + dialog.TrialText() +
                                    "   (trial " + std::to_string(dialog.ProgressPosition() + 1) + " of " +
                                    std::to_string(CDlgAutoConnect::ProgressRange()) + ")";
        if (m_output.IsTerminal()) {
            m_output.RewriteLine(strLine);
        } else if (dialog.TrialText() != strShown) {
            m_output.WriteLine(strLine);
        }
        strShown = dialog.TrialText();
        // A script cannot press Cancel: after a whole pass without an answer the detection
        // gives up rather than keep the script waiting for ever.
        const bool bPassOver = dialog.ProgressPosition() < nLastPosition;
        nLastPosition = dialog.ProgressPosition();
        if (bPassOver && !m_input.IsTerminal()) {
            dialog.OnCancel();
            m_output.WriteLine("No answer in a whole pass of the detection (" + strPassSeconds + " s), which tried " +
                               CAutoConnectSearch::PassText() + ": cancelled. Check that the ADCP has power and "
                               "that its cable is in this port.");
            return false;
        }
        if (UserCancels(CDlgAutoConnect::kTimerMs)) {
            dialog.OnCancel();
            m_output.EndOpenLine();
            m_output.WriteLine("Detection cancelled.");
            return false;
        }
    }
}
