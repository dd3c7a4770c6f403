#pragma once
// The system-configuration page on the terminal: the unit and target version, the upgrade
// baud rate (typed as "baud RATE"), the status line, what the session knows of the instrument
// (serial number and firmware version, once the configuration run has read them) and what next
// does. Next starts the configuration run, then the upgrade; what the run found is printed as
// soon as it is over.

#include "ui/console/CConsolePageView.h"

class CFirmliftDlg;
class CSplashDlg;

class CConsoleSplashView : public CConsolePageView {
public:
    CConsoleSplashView(CSplashDlg& page, CFirmliftDlg& sheet) : m_page(page), m_sheet(sheet) {}

    void Draw(CConsoleOutput& output) override;
    std::vector<ConsoleCommand> Commands() override;
    bool Execute(const std::string& strWord, const std::vector<std::string>& args, CConsoleOutput& output) override;
    void AfterNext(CConsoleOutput& output) override;

private:
    CSplashDlg& m_page;
    CFirmliftDlg& m_sheet;
};
