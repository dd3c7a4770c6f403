#pragma once
// The user-interface test double: records every call in order, answers yes/no questions from
// a script and ends the process by throwing CProcessEnded, which nothing in the logic catches.

#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ui/CUserInterface.h"

struct CProcessEnded {};

class CRecordingUserInterface : public CUserInterface {
public:
    struct Call {
        std::string strWhat;   // "ShowError", "AskYesNo", "SetActivityText", ...
        std::string strText;   // the text, or the number as text
    };

    // Answers for the next questions, in order; an unscripted question is answered No.
    void ScriptAnswers(std::initializer_list<bool> answers)
    {
        for (const bool bAnswer : answers) m_answers.push_back(bAnswer ? ANSWER_YES : ANSWER_NO);
    }
    // The next question gets no answer at all (end of input, Ctrl-C, a closed terminal).
    void ScriptNoAnswer() { m_answers.push_back(ANSWER_NONE); }

    // From the next dispatch on, report a pending quit request (it stays pending).
    void RequestQuit(bool bQuit = true) { m_bQuit = bQuit; }
    // The user asks to quit at the first dispatch at which bWhen() holds (Ctrl-C pressed at a
    // given moment of a run); the request then stays pending.
    void RequestQuitWhen(std::function<bool()> bWhen) { m_quitWhen = std::move(bWhen); }
    int DispatchCount() const { return m_nDispatchCount; }

    const std::vector<Call>& Calls() const { return m_calls; }
    std::vector<std::string> TextsOf(const std::string& strWhat) const;
    std::vector<std::string> Errors() const { return TextsOf("ShowError"); }
    std::vector<std::string> Questions() const { return TextsOf("AskYesNo"); }
    bool Ended() const { return m_bEnded; }
    // The exit status EndProcess was given; -1 while the process has not ended.
    int ExitStatus() const { return m_nExitStatus; }

    void ShowError(const std::string& strText) override { Record("ShowError", strText); }
    void ShowInformation(const std::string& strText) override { Record("ShowInformation", strText); }
    QuestionAnswer AskYesNo(const std::string& strText) override;
    QuestionAnswer AskAboutSavedData(const std::string& strText) override;
    void SetActivityText(const std::string& strText) override;
    std::string GetActivityText() override { return m_strActivity; }
    void SetUnitLine(const std::string& strText) override { Record("SetUnitLine", strText); }
    void SetStatusLine(const std::string& strText) override { Record("SetStatusLine", strText); }
    void ShowProgress(bool bShow) override { Record("ShowProgress", bShow ? "1" : "0"); }
    void SetProgressRange(uint32_t dwMax) override { Record("SetProgressRange", std::to_string(dwMax)); }
    void SetProgressPos(uint32_t dwPos) override { Record("SetProgressPos", std::to_string(dwPos)); }
    void SetWizardButtons(int nButtons) override { Record("SetWizardButtons", std::to_string(nButtons)); }
    void SetTitle(const std::string& strTitle) override { Record("SetTitle", strTitle); }
    void NotePageMessage(const std::string& strText) override { Record("NotePageMessage", strText); }
    void NoteTypedCommand(const std::string& strLine) override { Record("NoteTypedCommand", strLine); }
    bool DispatchPendingEvents() override;
    [[noreturn]] void EndProcess(int nExitStatus) override;

private:
    void Record(const char* pszWhat, const std::string& strText) { m_calls.push_back({pszWhat, strText}); }

    std::vector<Call> m_calls;
    QuestionAnswer NextAnswer(const std::string& strText);

    std::deque<QuestionAnswer> m_answers;
    int m_nExitStatus = -1;
    std::string m_strActivity;
    bool m_bQuit = false;
    std::function<bool()> m_quitWhen;
    bool m_bEnded = false;
    int m_nDispatchCount = 0;
};
