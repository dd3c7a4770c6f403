#pragma once
// What the logic needs of a window. The terminal wizard, the native Windows wizard and the
// recording test double implement it; the connection logic, the configuration run and the
// upgrade engine reach the user only through it.

#include <cstdint>
#include <string>

// Wizard button combinations, as the sheet takes them.
enum WizardButtons : int {
    WIZB_NONE = 0,
    WIZB_BACK = 1,
    WIZB_NEXT = 2,
    WIZB_BACK_NEXT = 3,
    WIZB_FINISH = 4,
};

class CUserInterface {
public:
    virtual ~CUserInterface() = default;

    // A message with the error icon and an OK button; returns when the user has seen it.
    virtual void ShowError(const std::string& strText) = 0;

    // A message with the information icon and an OK button.
    virtual void ShowInformation(const std::string& strText) = 0;

    // A yes/no question with the question icon; true for Yes.
    virtual bool AskYesNo(const std::string& strText) = 0;

    // The current activity (several lines); the engine appends to it by reading it back.
    virtual void SetActivityText(const std::string& strText) = 0;
    virtual std::string GetActivityText() = 0;

    // The centred line naming what is being upgraded.
    virtual void SetUnitLine(const std::string& strText) = 0;

    // The page's status line.
    virtual void SetStatusLine(const std::string& strText) = 0;

    // The download progress bar: hidden except while records are being sent.
    virtual void ShowProgress(bool bShow) = 0;
    virtual void SetProgressRange(uint32_t dwMax) = 0;
    virtual void SetProgressPos(uint32_t dwPos) = 0;

    // The wizard's buttons (a WizardButtons combination) and its title.
    virtual void SetWizardButtons(int nButtons) = 0;
    virtual void SetTitle(const std::string& strTitle) = 0;

    // Lets the user interface handle its pending events while a port waits. Returns false when
    // the user has asked to quit; the request stays pending for the program's own loop.
    virtual bool DispatchPendingEvents() = 0;

    // Ends the process at once with exit status 0, without clean-up: the temporary files stay
    // for the next run. Does not return.
    [[noreturn]] virtual void EndProcess() = 0;
};
