#pragma once
// The detection dialog (template 236, "Auto Detection in Progress..."): the wake-up at 9600
// when the dialog starts, then one step of the search on each message of the 100 ms window
// timer 1001, with the combination being tried (control 376) and the pass progress (control
// 375, 0 to 180). Cancel and the close box end it without a result.

#include <windows.h>

#include "ui/CDlgAutoConnect.h"

class CWin32Detection : public CDetectionFrontEnd {
public:
    // Timer of the dialog that drives the search.
    static constexpr UINT_PTR kTimerId = 1001;

    CWin32Detection(HINSTANCE hInstance, HWND hOwner, HICON hIcon)
        : m_hInstance(hInstance), m_hOwner(hOwner), m_hIcon(hIcon)
    {
    }

    bool RunModal(CDlgAutoConnect& dialog) override;

private:
    static INT_PTR CALLBACK DialogProc(HWND hDlg, UINT nMessage, WPARAM wParam, LPARAM lParam);
    void Draw(HWND hDlg);

    HINSTANCE m_hInstance;
    HWND m_hOwner;
    HICON m_hIcon;
    CDlgAutoConnect* m_pDialog = nullptr;
    bool m_bInTick = false;
};
