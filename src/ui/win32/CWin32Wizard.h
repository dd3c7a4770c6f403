#pragma once
// The native wizard: a property sheet in wizard mode whose pages are the dialog templates of
// Firmlift.rc, drawn from the page logic of src/ui. The logic's sheet (CFirmliftDlg) decides
// which page is current and which buttons can be pressed; this class only follows it:
//
// - Next, Back, Finish and Cancel of the property sheet are handed to the logic's sheet, which
//   runs the page handlers; the property sheet is then moved to the page the logic made
//   current (a posted message, so that no page change happens inside a notification), or
//   closed when the logic ended the wizard.
// - A page's own controls (lists, Connect, Auto Detect, Read Me) call the page's handlers; the
//   page is then drawn again from its state.
// - The message a page posts to itself at the end of its activation (WM_USER + 100) is posted
//   to the page window once it is shown; the upgrade page runs the upgrade from it.
//
// While a handler runs (the configuration run, the upgrade), the port's waits dispatch the
// window messages, so the sheet repaints; Next and Back are not taken then. Closing the window
// during the configuration run stops the run (the wizard ends as cancelled); during the upgrade
// it is refused, since a download cut off halfway leaves the instrument without firmware; during
// a connect or a detection it takes effect once that is over.

#include <windows.h>

#include <string>
#include <vector>

#include "ui/CWizardFrontEnd.h"
#include "ui/CWizardPage.h"
#include "ui/win32/Win32PageControls.h"

class CFirmliftDlg;
class CWin32UserInterface;

class CWin32Wizard : public CWizardFrontEnd {
public:
    CWin32Wizard(HINSTANCE hInstance, CWin32UserInterface& ui);
    ~CWin32Wizard() override;
    CWin32Wizard(const CWin32Wizard&) = delete;
    CWin32Wizard& operator=(const CWin32Wizard&) = delete;

    void RunModal(CFirmliftDlg& sheet) override;
    std::vector<SerialPortEntry> ListPorts() override;

    // The property sheet's window while the wizard runs; null otherwise.
    HWND SheetWindow() const { return m_hSheet; }
    // The window of the page of that kind; null until the page has first been shown.
    HWND PageWindow(PageKind eKind) const;
    // Draws the sheet's buttons, its title and the page on show from the logic's state.
    void Refresh();
    // The user closed the window while the configuration run was reading the instrument.
    bool QuitRequested() const { return m_bQuitRequested; }

private:
    struct PageSlot {
        CWin32Wizard* pWizard = nullptr;
        size_t nIndex = 0;
        HWND hWnd = nullptr;
    };

    static INT_PTR CALLBACK PageProc(HWND hPage, UINT nMessage, WPARAM wParam, LPARAM lParam);
    INT_PTR OnPageMessage(PageSlot& slot, UINT nMessage, WPARAM wParam, LPARAM lParam);
    void OnInitPage(PageSlot& slot);
    LRESULT OnNotify(PageSlot& slot, const NMHDR& header);
    void OnCommand(PageSlot& slot, int nId, int nCode);
    void OnConnectCommand(HWND hPage, int nId, int nCode);
    // Moves the property sheet to the logic's current page, or closes it when the logic ended.
    void FollowSheet();
    void ApplyButtons();
    size_t ActiveIndex() const;
    CWizardPage& PageAt(size_t nIndex) const;

    HINSTANCE m_hInstance;
    CWin32UserInterface& m_ui;
    CFirmliftDlg* m_pSheet = nullptr;
    HWND m_hSheet = nullptr;
    HICON m_hIconBig = nullptr;
    HICON m_hIconSmall = nullptr;
    std::vector<PageSlot> m_slots;
    CPageArt m_art;
    size_t m_nShown = 0;          // the page the property sheet shows
    int m_nBusy = 0;              // depth of page handlers running now
    bool m_bEnding = false;       // the property sheet has been asked to close
    bool m_bQuitRequested = false;
    bool m_bCancelPending = false;   // Cancel pressed while a connect or a detection ran
    int m_nAppliedButtons = -1;
};
