#include "support/CRecordingUserInterface.h"

std::vector<std::string> CRecordingUserInterface::TextsOf(const std::string& strWhat) const
{
    std::vector<std::string> texts;
    for (const Call& call : m_calls) {
        if (call.strWhat == strWhat) texts.push_back(call.strText);
    }
    return texts;
}

bool CRecordingUserInterface::AskYesNo(const std::string& strText)
{
    Record("AskYesNo", strText);
    if (m_answers.empty()) return false;
    const bool bAnswer = m_answers.front();
    m_answers.pop_front();
    return bAnswer;
}

void CRecordingUserInterface::SetActivityText(const std::string& strText)
{
    m_strActivity = strText;
    Record("SetActivityText", strText);
}

bool CRecordingUserInterface::DispatchPendingEvents()
{
    ++m_nDispatchCount;
    return !m_bQuit;
}

void CRecordingUserInterface::EndProcess()
{
    m_bEnded = true;
    Record("EndProcess", "");
    throw CProcessEnded{};
}
