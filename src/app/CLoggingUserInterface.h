#pragma once
// A user interface that writes into the session log what the user was shown and answered, and
// hands every call on to the user interface it wraps: every error and message (a page's own
// message box too), every question with its answer (or that none came), every command the user
// typed at a page, what the activity text gained, the status and unit
// lines when they change, the download's progress bar shown and hidden (the log keeps the
// download's exchange short meanwhile), a quit request, and the outcome when the process ends
// here. An error names the log in a last line, so a user who reports a failure knows which
// file to send along.

#include <string>

#include "ui/CUserInterface.h"

class CSessionLog;

class CLoggingUserInterface : public CUserInterface {
public:
    CLoggingUserInterface(CUserInterface& ui, CSessionLog& log) : m_ui(ui), m_log(log) {}

    // The last line an error gets while the log is written.
    static std::string LogLine(const std::string& strPath)
    {
        // Built in steps: GCC 12 warns wrongly about a literal added to a string once inlined.
        std::string strLine = "The session log is ";
        strLine += strPath;
        strLine += '.';
        return strLine;
    }

    void ShowError(const std::string& strText) override;
    void ShowInformation(const std::string& strText) override;
    QuestionAnswer AskYesNo(const std::string& strText) override;
    QuestionAnswer AskAboutSavedData(const std::string& strText) override;
    QuestionAnswer AskToGoOnWithoutCalibration(const std::string& strText) override;
    bool IsUnattended() const override { return m_ui.IsUnattended(); }
    void SetActivityText(const std::string& strText) override;
    std::string GetActivityText() override { return m_ui.GetActivityText(); }
    void SetUnitLine(const std::string& strText) override;
    void SetStatusLine(const std::string& strText) override;
    void ShowProgress(bool bShow) override;
    void SetProgressRange(uint32_t dwMax) override;
    void SetProgressPos(uint32_t dwPos) override;
    void SetWizardButtons(int nButtons) override { m_ui.SetWizardButtons(nButtons); }
    void SetTitle(const std::string& strTitle) override { m_ui.SetTitle(strTitle); }
    bool DispatchPendingEvents() override;
    void NotePageMessage(const std::string& strText) override;
    void NoteTypedCommand(const std::string& strLine) override;
    void BeginStage(RunStage eStage) override { m_ui.BeginStage(eStage); }
    [[noreturn]] void EndProcess(int nExitStatus) override;

private:
    CUserInterface& m_ui;
    CSessionLog& m_log;
    std::string m_strActivity;   // the activity text as last logged
    std::string m_strUnitLine;
    std::string m_strStatusLine;
    bool m_bProgressShown = false;
    uint32_t m_dwProgressMax = 0;
    uint32_t m_dwProgressPos = 0;
    bool m_bQuitNoted = false;
};
