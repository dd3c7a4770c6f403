/*
 * Scripted answers and quit requests steer the code under test, while the calls it makes are
 * logged for the test to read back.
 */
#include "support/CRecordingUserInterface.h"

std::vector<std::string> CRecordingUserInterface::TextsOf(const std::string& strWhat) const
{
    std::vector<std::string> texts;
    for (const Call& call : m_calls) {
        if (call.strWhat == strWhat) texts.push_back(call.strText);
    }
    return texts;
}

QuestionAnswer CRecordingUserInterface::NextAnswer(const std::string& strText)
{
    Record("AskYesNo", strText);
    if (m_answers.empty()) return ANSWER_NO;
    const QuestionAnswer eAnswer = m_answers.front();
    m_answers.pop_front();
    return eAnswer;
}

QuestionAnswer CRecordingUserInterface::AskYesNo(const std::string& strText) { return NextAnswer(strText); }

// Recorded as "AskYesNo" too, so Questions() lists both kinds and they share one answer queue.
QuestionAnswer CRecordingUserInterface::AskAboutSavedData(const std::string& strText) { return NextAnswer(strText); }

void CRecordingUserInterface::SetActivityText(const std::string& strText)
{
    m_strActivity = strText;
    Record("SetActivityText", strText);
}

bool CRecordingUserInterface::DispatchPendingEvents()
{
    ++m_nDispatchCount;
    // The count is already raised, so a condition reading DispatchCount() sees 1 at the first
    // dispatch.
    if (m_quitWhen && m_quitWhen()) m_bQuit = true;
    return !m_bQuit;
}

void CRecordingUserInterface::EndProcess(int nExitStatus)
{
    // Set before the throw, so a test catching CProcessEnded can read them.
    m_bEnded = true;
    m_nExitStatus = nExitStatus;
    Record("EndProcess", std::to_string(nExitStatus));
    throw CProcessEnded{};
}
