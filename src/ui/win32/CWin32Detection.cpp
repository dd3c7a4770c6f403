/*
 * Shows a modal progress dialog around a CDlgAutoConnect, which does the search while this code
 * supplies the window, the timer and the drawing. RunModal hands its object over as the creation
 * parameter; DialogProc keeps it in the window's user data and turns messages into OnInitDialog,
 * OnTimer and OnCancel calls. RunModal returns true only when OnInitDialog or OnTimer reported
 * success.
 */
#include "ui/win32/CWin32Detection.h"

#include <commctrl.h>

#include "ui/win32/WindowText.h"
#include "ui/win32/WizardResources.h"

bool CWin32Detection::RunModal(CDlgAutoConnect& dialog)
{
    // Set before the dialog is created, since WM_INITDIALOG arrives inside DialogBoxParamA and
    // DialogProc does nothing while this is null.
    m_pDialog = &dialog;
    const INT_PTR nResult = ::DialogBoxParamA(m_hInstance, MAKEINTRESOURCEA(IDD_AUTOCONNECT), m_hOwner, DialogProc,
                                              reinterpret_cast<LPARAM>(this));
    m_pDialog = nullptr;
    // A dialog that could not be created gives 0 or -1 and so counts as not found, like a cancel.
    return nResult == IDOK;
}

namespace {

// The dialog in the middle of its owner (the wizard), kept on the owner's monitor.
void CentreOnOwner(HWND hDlg, HWND hOwner)
{
    RECT owner{};
    RECT dialog{};
    if (hOwner == nullptr || !::GetWindowRect(hOwner, &owner) || !::GetWindowRect(hDlg, &dialog)) return;
    const int nWidth = dialog.right - dialog.left;
    const int nHeight = dialog.bottom - dialog.top;
    // An owner from 100 to 900 and a dialog 300 wide give 100 + (800 - 300) / 2 = 350.
    int nLeft = owner.left + (owner.right - owner.left - nWidth) / 2;
    int nTop = owner.top + (owner.bottom - owner.top - nHeight) / 2;
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    if (::GetMonitorInfoA(::MonitorFromWindow(hOwner, MONITOR_DEFAULTTONEAREST), &monitor)) {
        const RECT& work = monitor.rcWork;
        if (nLeft + nWidth > work.right) nLeft = work.right - nWidth;
        if (nTop + nHeight > work.bottom) nTop = work.bottom - nHeight;
        // Left and top are corrected last, so that a dialog larger than the work area keeps its
        // upper left corner in view.
        if (nLeft < work.left) nLeft = work.left;
        if (nTop < work.top) nTop = work.top;
    }
    ::SetWindowPos(hDlg, nullptr, nLeft, nTop, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace

void CWin32Detection::Draw(HWND hDlg)
{
    // The caption names the pass, since the bar starts over with each.
    const std::string strCaption = m_pDialog->Caption();
    char szCaption[128] = {};
    ::GetWindowTextA(hDlg, szCaption, sizeof szCaption);
    // Written only on a change, which spares the caption a repaint at each tick.
    if (strCaption != szCaption) ::SetWindowTextA(hDlg, strCaption.c_str());
    SetControlText(hDlg, IDC_TRIAL_TEXT, m_pDialog->TrialText());
    ::SendDlgItemMessageA(hDlg, IDC_TRIAL_PROGRESS, PBM_SETPOS, static_cast<WPARAM>(m_pDialog->ProgressPosition()), 0);
}

INT_PTR CALLBACK CWin32Detection::DialogProc(HWND hDlg, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (nMessage == WM_INITDIALOG) ::SetWindowLongPtrA(hDlg, GWLP_USERDATA, lParam);
    auto* pThis = reinterpret_cast<CWin32Detection*>(::GetWindowLongPtrA(hDlg, GWLP_USERDATA));
    // Messages that come before WM_INITDIALOG, such as WM_SETFONT, find no user data yet and get
    // the default handling.
    if (pThis == nullptr || pThis->m_pDialog == nullptr) return FALSE;
    CDlgAutoConnect& dialog = *pThis->m_pDialog;

    switch (nMessage) {
    case WM_INITDIALOG:
        if (pThis->m_hIcon != nullptr) {
            ::SendMessageA(hDlg, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(pThis->m_hIcon));
        }
        ::SendDlgItemMessageA(hDlg, IDC_TRIAL_PROGRESS, PBM_SETRANGE32, 0, CDlgAutoConnect::ProgressRange());
        CentreOnOwner(hDlg, pThis->m_hOwner);
        // 1. The wake-up at 9600: an answer ends the dialog before it is shown.
        if (dialog.OnInitDialog()) {
            ::EndDialog(hDlg, IDOK);
            return TRUE;
        }
        // 2. The search advances on the timer.
        ::SetTimer(hDlg, kTimerId, static_cast<UINT>(CDlgAutoConnect::kTimerMs), nullptr);
        pThis->Draw(hDlg);
        return TRUE;
    case WM_TIMER:
        // A step that waits for a reply can take longer than the period: no step inside a step.
        if (wParam != kTimerId || pThis->m_bInTick) return TRUE;
        // A tick that arrives while this is set is dropped, not queued; the search goes on with a
        // later one.
        pThis->m_bInTick = true;
        if (dialog.OnTimer()) {
            ::KillTimer(hDlg, kTimerId);
            ::EndDialog(hDlg, IDOK);
        } else {
            pThis->Draw(hDlg);
        }
        // EndDialog only marks the dialog for closing and returns here, so the flag is cleared on
        // that path too and the next RunModal can tick.
        pThis->m_bInTick = false;
        return TRUE;
    case WM_COMMAND:
        // Esc and the caption's close button arrive as IDCANCEL as well.
        if (LOWORD(wParam) == IDCANCEL) {
            ::KillTimer(hDlg, kTimerId);
            dialog.OnCancel();
            ::EndDialog(hDlg, IDCANCEL);
        }
        return TRUE;
    default:
        return FALSE;
    }
}
