#pragma once
// A user interface that shows nothing: every message is dropped, every question is answered No
// (saved data are left as they are, never deleted or overwritten), nothing of a page is drawn,
// and the activity text is only kept. It stands in until a front end installs its own, and is
// the base of the front ends that show only a few things of their own (the check's report, the
// benchmark's marks).

#include <cstdint>
#include <cstdlib>
#include <string>

#include "ui/CUserInterface.h"

class CSilentUserInterface : public CUserInterface {
public:
    void ShowError(const std::string&) override {}
    void ShowInformation(const std::string&) override {}
    QuestionAnswer AskYesNo(const std::string&) override { return ANSWER_NO; }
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
    bool DispatchPendingEvents() override { return true; }
    [[noreturn]] void EndProcess(int nExitStatus) override { std::exit(nExitStatus); }

private:
    std::string m_strActivity;
};
