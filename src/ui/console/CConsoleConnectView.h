#pragma once
// The connection page on the terminal: the port list, the five settings, the lamp as a
// coloured word, the status line, the reply box and the message box. Commands: port N or
// port PATH, baud RATE, parity NAME, data 8, stop 1|2, connect, detect.

#include "ui/console/CConsolePageView.h"
#include "ui/console/CConsoleDetection.h"

class CConnectDlg;
class CConsoleInput;

class CConsoleConnectView : public CConsolePageView {
public:
    CConsoleConnectView(CConnectDlg& page, CConsoleInput& input, CConsoleOutput& output);

    void Draw(CConsoleOutput& output) override;
    std::vector<ConsoleCommand> Commands() override;
    bool Execute(const std::string& strWord, const std::vector<std::string>& args, CConsoleOutput& output) override;
    std::string NextRefusal() const override;

private:
    bool ChoosePort(const std::vector<std::string>& args, CConsoleOutput& output);
    bool ChooseFromList(const std::string& strWord, const std::vector<std::string>& args, CConsoleOutput& output);

    CConnectDlg& m_page;
    CConsoleDetection m_detection;
};

