#pragma once
// The user-interface seam while firmlift --check reads the instrument. The check prints its
// report only at the end, so this shows nothing on standard output: a message goes to standard
// error, a question is answered No (saved data are left as they are) and nothing of a page is
// drawn. Ctrl-C, a closed terminal or a request to end is the quit request, which ends the
// port's waits so that the check ends as cancelled.

#include "ui/CUserInterface.h"

class CCheckUserInterface : public CUserInterface {
public:
    void ShowError(const std::string& strText) override;
    void ShowInformation(const std::string& strText) override;
    bool AskYesNo(const std::string&) override { return false; }
    QuestionAnswer AskAboutSavedData(const std::string&) override { return ANSWER_NONE; }
    void SetActivityText(const std::string& strText) override { m_strActivity = strText; }
    std::string GetActivityText() override { return m_strActivity; }
    void SetUnitLine(const std::string&) override {}
    void SetStatusLine(const std::string&) override {}
    void ShowProgress(bool) override {}
    void SetProgressRange(uint32_t) override {}
    void SetProgressPos(uint32_t) override {}
    void SetWizardButtons(int) override {}
    void SetTitle(const std::string&) override {}
    bool DispatchPendingEvents() override;
    [[noreturn]] void EndProcess(int nExitStatus) override;

private:
    std::string m_strActivity;
};
