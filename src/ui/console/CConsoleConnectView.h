#pragma once
// The connection page on the terminal: the port list, the five settings, the lamp as a
// coloured word, the status line, the reply box and the message box. Commands: port N or
// port PATH, baud RATE, parity NAME, data 8, stop 1|2, connect, detect; and "more" while the
// port list is longer than the screen has room for: the list then shows one page of ports
// under the title (the selected port's page first) and more turns to the next.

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

    // The rows of the port list that fit on a 24-line screen with the rest of the page.
    size_t PortRows(const std::string& strRest, size_t nColumns) const;

    CConnectDlg& m_page;
    CConsoleDetection m_detection;
    size_t m_nFirstPort = 0;      // the first port of the page shown
    size_t m_nPortsPerPage = 0;   // ports per page; 0 while the whole list fits
    bool m_bTurnPage = false;     // more was typed: the next draw shows the next page
    int m_nShownSelection = -1;   // the port chosen when the page was last laid out
};

