#pragma once
// The terminal wizard: draws the current page, then a prompt listing what can be typed, and
// runs each typed line. Words are case-insensitive and a unique prefix is enough; anything else
// prints a one-line help and the prompt comes again. At the end of input, or on a quit request,
// the wizard ends as if cancelled.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/CWizardFrontEnd.h"
#include "ui/console/CConsolePageView.h"

class CConsoleInput;
class CConsoleOutput;
class CConsoleUserInterface;
class CWizardPage;

class CConsoleWizard : public CWizardFrontEnd {
public:
    CConsoleWizard(CConsoleUserInterface& ui, CConsoleInput& input, CConsoleOutput& output);

    void RunModal(CFirmliftDlg& sheet) override;
    std::vector<SerialPortEntry> ListPorts() override;

    // The view that draws a page; views are made on first use and kept for the run.
    CConsolePageView& ViewOf(CWizardPage& page);

private:
    void DrawSheet(CFirmliftDlg& sheet);
    // Lists every command of the prompt, the sheet's after the page's.
    std::vector<ConsoleCommand> PromptCommands(CFirmliftDlg& sheet);
    std::string CommandList(const std::vector<ConsoleCommand>& commands) const;
    // One line typed at the page prompt; true when the page is to be drawn again.
    bool RunLine(CFirmliftDlg& sheet, const std::string& strLine);

    CConsoleUserInterface& m_ui;
    CConsoleInput& m_input;
    CConsoleOutput& m_output;
    CFirmliftDlg* m_pSheet = nullptr;
    std::map<CWizardPage*, std::unique_ptr<CConsolePageView>> m_views;
};
