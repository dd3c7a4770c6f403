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
// window messages, so the sheet repaints and its stage line counts the seconds beside a moving
// bar; Back, Next and the page's lists are disabled then. Closing the window during the
// configuration run stops the run (the wizard ends as cancelled), and the stage line says so;
// during the upgrade it is refused, since a download cut off halfway leaves the instrument
// without firmware, and the stage line says why and for how long; during a connect or a
// detection it takes effect once that is over.
//
// Enter presses Connect on the connection page until the instrument answers, then Next.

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

    // The page on show works (the configuration run, a change of rate, a stage of the upgrade):
    // its stage line names strName with the seconds since it began, redrawn every second beside
    // a moving bar. A second call names the next stage. EndWork hides both.
    void BeginWork(const std::string& strName);
    void EndWork();
    // The download's own bar is on show: the moving bar gives way to it while bShown.
    void GiveWayToDownloadBar(bool bShown);
    // A run that did not complete: the finish page shows what ended it and what to do, until
    // the user presses Finish or closes the window; then returns (the caller ends the process).
    void ShowFailure(int nExitStatus, const std::string& strMessage);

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
    // The button Enter presses: Connect until the instrument answers on the connection page,
    // otherwise Next or Finish; never Back.
    void ApplyDefaultButton();
    // A page handler runs, other than on the finish page of a run that did not complete.
    bool IsWorking() const { return m_nBusy > 0 && !m_bShowingFailure; }
    // Draws the stage line (or a note that answers a click) on the working page.
    void DrawStageLine();
    // Says on the working page, for a few seconds, why a click is not taken or what it does.
    void NoteOnStageLine(const std::string& strNote);
    // Answers Cancel or the close box while a page works.
    void OnCancelWhileWorking();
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
    int m_nAppliedDefault = -1;
    // The work on show: its name, when it began, the page that shows it, and a note over it.
    std::string m_strWork;
    ULONGLONG m_nWorkStartMs = 0;
    HWND m_hWorkPage = nullptr;
    bool m_bBarGivenWay = false;
    std::string m_strNote;
    ULONGLONG m_nNoteUntilMs = 0;
    // The finish page shows a run that did not complete, until Finish or the close box.
    bool m_bShowingFailure = false;
    bool m_bFailureSeen = false;
};
