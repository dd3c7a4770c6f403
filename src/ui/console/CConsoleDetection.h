#pragma once
// The detection dialog on the terminal: "Trying:" with the combination being tried and the pass
// progress, redrawn in place on a terminal (a line per combination otherwise). Enter or
// "cancel" cancels; so do Ctrl-C and, on a terminal, the end of input (Ctrl-D). A scripted line
// that is neither stays for the next prompt: nothing is taken from a script that the detection
// does not use. The end of a script is not a press of Cancel: the search goes on. As a script
// cannot press Cancel, a scripted detection ends as cancelled after a whole pass (all 180 trial
// periods) without an answer.

#include "ui/CDlgAutoConnect.h"

class CConsoleInput;
class CConsoleOutput;

class CConsoleDetection : public CDetectionFrontEnd {
public:
    CConsoleDetection(CConsoleInput& input, CConsoleOutput& output) : m_input(input), m_output(output) {}
    bool RunModal(CDlgAutoConnect& dialog) override;

private:
    // Waits one timer period for the user; true when the user cancels.
    bool UserCancels(int nWaitMs);

    CConsoleInput& m_input;
    CConsoleOutput& m_output;
    // The script holds nothing more for the detection: a line for a later prompt is pending,
    // or the script has ended.
    bool m_bScriptLineWaiting = false;
};
