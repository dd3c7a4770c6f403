#pragma once
// What start-up needs of a front end: run the wizard sheet modally, drawing its pages and
// handing them the user's choices, until the sheet has ended (Finish, Cancel, or a page ending
// it as if cancelled).

#include <vector>

#include "serial/EnumeratePorts.h"

class CFirmliftDlg;

class CWizardFrontEnd {
public:
    virtual ~CWizardFrontEnd() = default;
    virtual void RunModal(CFirmliftDlg& sheet) = 0;
    // The serial ports the connection page lists (the platform's EnumeratePorts).
    virtual std::vector<SerialPortEntry> ListPorts() = 0;
};
