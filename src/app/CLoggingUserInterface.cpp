/*
 * Passes user interface calls on to the wrapped interface and records in the session log what was
 * shown, asked and answered. Entries are mostly written before the wrapped call, while answers and
 * quit requests can only follow it. Activity, unit and status texts are remembered so that repeats
 * stay out of the log, yet the wrapped interface still gets every call. Showing or hiding the
 * progress bar also switches the log's bulk transfer mode.
 */
#include "app/CLoggingUserInterface.h"

#include <cstdlib>

#include "app/CSessionLog.h"

namespace {

// A text without the line ends around it; empty when it holds nothing else.
std::string Trimmed(const std::string& strText)
{
    const size_t nFirst = strText.find_first_not_of("\r\n");
    if (nFirst == std::string::npos) return std::string();
    // A first character was found, so the search from the end finds one too. For "\r\nReady\r\n"
    // the positions are 2 and 6, giving a length of 5. Spaces are kept.
    return strText.substr(nFirst, strText.find_last_not_of("\r\n") + 1 - nFirst);
}

const char* AnswerText(QuestionAnswer eAnswer)
{
    switch (eAnswer) {
    case ANSWER_YES: return "yes";
    case ANSWER_NO: return "no";
    // Shares the text after the switch, which also serves a value outside the enumeration.
    case ANSWER_NONE: break;
    case ANSWER_UNDECIDED: return "none (a decision is needed: no option answers it)";
    }
    return "none (no answer came)";
}

} // namespace

void CLoggingUserInterface::ShowError(const std::string& strText)
{
    // Noted before the log is asked whether it is open: a failed write closes the log, and the
    // error shown should then not point to it. The entry itself goes without the log's path.
    m_log.Note("error", strText);
    m_ui.ShowError(m_log.IsOpen() ? strText + "\n\n" + LogLine(m_log.Path()) : strText);
}

void CLoggingUserInterface::ShowInformation(const std::string& strText)
{
    m_log.Note("message", strText);
    m_ui.ShowInformation(strText);
}

QuestionAnswer CLoggingUserInterface::AskYesNo(const std::string& strText)
{
    // Written before the wrapped call, so the question is on record even if the run ends while
    // waiting for an answer.
    m_log.Note("question", strText);
    const QuestionAnswer eAnswer = m_ui.AskYesNo(strText);
    m_log.Note("answer", AnswerText(eAnswer));
    return eAnswer;
}

QuestionAnswer CLoggingUserInterface::AskAboutSavedData(const std::string& strText)
{
    m_log.Note("question", strText);
    const QuestionAnswer eAnswer = m_ui.AskAboutSavedData(strText);
    m_log.Note("answer", AnswerText(eAnswer));
    return eAnswer;
}

QuestionAnswer CLoggingUserInterface::AskToGoOnWithoutCalibration(const std::string& strText)
{
    m_log.Note("question", strText);
    const QuestionAnswer eAnswer = m_ui.AskToGoOnWithoutCalibration(strText);
    m_log.Note("answer", AnswerText(eAnswer));
    return eAnswer;
}

void CLoggingUserInterface::SetActivityText(const std::string& strText)
{
    // The engine appends to the text: only what it gained is new; a new text is logged whole.
    const bool bAppended = strText.size() >= m_strActivity.size() && strText.compare(0, m_strActivity.size(), m_strActivity) == 0;
    // After "Reading\r\n", the text "Reading\r\nDone\r\n" logs only "Done". The same text again
    // gains nothing and is not logged.
    const std::string strNew = Trimmed(bAppended ? strText.substr(m_strActivity.size()) : strText);
    if (!strNew.empty()) m_log.Note("activity", strNew);
    m_strActivity = strText;
    m_ui.SetActivityText(strText);
}

void CLoggingUserInterface::SetUnitLine(const std::string& strText)
{
    // The comparison uses the text as last set, even if that was empty: "A", "" and "A" again log
    // "A" twice, while "A" set twice in a row logs it once.
    if (strText != m_strUnitLine && !Trimmed(strText).empty()) m_log.Note("unit", Trimmed(strText));
    m_strUnitLine = strText;
    m_ui.SetUnitLine(strText);
}

void CLoggingUserInterface::SetStatusLine(const std::string& strText)
{
    if (strText != m_strStatusLine && !Trimmed(strText).empty()) m_log.Note("status", Trimmed(strText));
    m_strStatusLine = strText;
    m_ui.SetStatusLine(strText);
}

void CLoggingUserInterface::ShowProgress(bool bShow)
{
    // Only a real change gets through. Passing a repeated show to the log would reset its count of
    // transfer lines and let it write the opening lines of a transfer again.
    if (bShow != m_bProgressShown) {
        m_log.Note("progress", bShow ? "download bar shown, range " + std::to_string(m_dwProgressMax)
                                     : "download bar hidden at " + std::to_string(m_dwProgressPos) + " of " +
                                           std::to_string(m_dwProgressMax));
        m_log.SetBulkTransfer(bShow);
        m_bProgressShown = bShow;
    }
    m_ui.ShowProgress(bShow);
}

void CLoggingUserInterface::SetProgressRange(uint32_t dwMax)
{
    // Range and position are only remembered here, for the entries ShowProgress writes. The range
    // has to be set before the bar is shown to appear in that entry.
    m_dwProgressMax = dwMax;
    m_ui.SetProgressRange(dwMax);
}

void CLoggingUserInterface::SetProgressPos(uint32_t dwPos)
{
    m_dwProgressPos = dwPos;
    m_ui.SetProgressPos(dwPos);
}

void CLoggingUserInterface::NotePageMessage(const std::string& strText)
{
    if (!Trimmed(strText).empty()) m_log.Note("message", Trimmed(strText));
    m_ui.NotePageMessage(strText);
}

void CLoggingUserInterface::NoteTypedCommand(const std::string& strLine)
{
    // An empty line is typed too (it lists the commands again).
    m_log.Note("command", strLine.empty() ? std::string("(an empty line)") : strLine);
    m_ui.NoteTypedCommand(strLine);
}

bool CLoggingUserInterface::DispatchPendingEvents()
{
    const bool bGoOn = m_ui.DispatchPendingEvents();
    if (!bGoOn && !m_bQuitNoted) m_log.Note("quit", "the user asked to stop");
    // Repeated stop results give one entry, and a result of true arms the note again.
    m_bQuitNoted = !bGoOn;
    return bGoOn;
}

void CLoggingUserInterface::EndProcess(int nExitStatus)
{
    // Must come before the wrapped call, which does not return: it writes the outcome and closes
    // the log. If the run was already ended, it adds nothing.
    m_log.EndRun(nExitStatus);
    m_ui.EndProcess(nExitStatus);
    // EndProcess does not return; should the wrapped one break that promise, stop here anyway.
    std::abort();
}
