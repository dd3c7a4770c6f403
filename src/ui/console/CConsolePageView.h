#pragma once
// How the terminal draws one page and which words it adds to the sheet's own (next, back,
// cancel, finish, readme). Each page of the wizard has one view; the view only draws the page's
// texts and hands the typed choices to the page.

#include <cstddef>
#include <string>
#include <vector>

class CConsoleOutput;

// The lines a page's own texts may take so that the whole page, from the blank line and the
// title before it to the prompt after it, fits a 24-line screen: 24 less the blank line, the
// title and its underline, a command list of two lines and the prompt line.
inline constexpr size_t kPageBodyRows = 24 - 3 - 2 - 1;

struct ConsoleCommand {
    std::string strWord;      // what is typed: "port"
    std::string strUsage;     // how the prompt shows it: "port N|PATH"
    bool bEnabled = true;
    std::string strRefusal;   // the short reason shown when it is typed while disabled
};

class CConsolePageView {
public:
    virtual ~CConsolePageView() = default;

    // Prints the page's texts.
    virtual void Draw(CConsoleOutput& output) = 0;

    // The page's own commands, in the order the prompt lists them.
    virtual std::vector<ConsoleCommand> Commands() { return {}; }

    // Runs one of the page's commands with the words typed after it. Returns true when the page
    // is to be drawn again; messages about wrong arguments are printed here.
    virtual bool Execute(const std::string&, const std::vector<std::string>&, CConsoleOutput&) { return false; }

    // Why Next cannot be pressed on this page now.
    virtual std::string NextRefusal() const { return "Next is not available on this page."; }

    // Next was typed and its handler has run (the wizard may have left the page): the view
    // may print what the handler found out.
    virtual void AfterNext(CConsoleOutput&) {}
};
