#pragma once
// The native wizard as another process sees it: its sheet, the page on show, its message boxes
// and the detection dialog, found through the window list and driven through window messages
// as a user's clicks would be (a list entry chosen, a button clicked). Every wait is bounded and
// blocks on the wizard's process handle in short slices, so a wizard that ends is noticed at
// once and one that hangs fails the wait.

#include <windows.h>

#include <functional>
#include <string>

// The pages, told apart by a control only that page has.
enum DriverPage : int { DRIVER_NO_PAGE, DRIVER_WELCOME, DRIVER_EXPORT, DRIVER_CONNECT, DRIVER_SPLASH,
                        DRIVER_UPGRADE, DRIVER_FINISH };

class CWizardWindows {
public:
    // Starts the wizard in its working directory; false when it cannot be started.
    bool Start(const std::string& strExe, const std::string& strWorkDir);
    ~CWizardWindows();

    // Waits up to nMs for the condition; false when it did not come (or the wizard ended first
    // while it was still false).
    bool WaitFor(const std::function<bool()>& condition, DWORD nMs);
    // Waits for the wizard's end; its exit code, or -1 when it did not end in time.
    int WaitForExit(DWORD nMs);
    bool HasEnded();

    HWND Sheet();                       // the property sheet; null when not up
    HWND Page();                        // the page on show
    DriverPage PageKind();
    HWND MessageBoxWindow();            // a message box of the wizard; null when none is up
    std::string MessageBoxText();
    HWND DetectionDialog();

    // The sheet's buttons (Back 12323, Next 12324, Finish 12325, Cancel 2).
    bool IsButtonEnabled(int nId);
    bool IsButtonVisible(int nId);
    // Clicks a button of the sheet, a page or a dialog: refused (false) when it is hidden or
    // disabled, as a user could not click it then. Posted, so a long handler does not block.
    bool Click(HWND hDialog, int nId);
    // Presses Enter where the wizard's keyboard focus is (the sheet when nothing has it): the key
    // reaches the sheet's own message loop as a user's would.
    bool PressEnter();
    // The control with the wizard's keyboard focus, by its identifier and class, for a report.
    std::string FocusName();
    // The identifier of the button Enter presses (the sheet's default button); 0 for none.
    int DefaultButton();
    // Chooses the entry with this text in a list of the page, then tells the page.
    bool Choose(HWND hDialog, int nId, const std::string& strEntry);

    std::string Text(HWND hDialog, int nId);
    // The window takes a message within nMs: its thread is not stuck outside its message loop.
    bool Answers(HWND hWnd, DWORD nMs);
    DWORD ProcessId() const { return m_process.dwProcessId; }

private:
    PROCESS_INFORMATION m_process{};
};
