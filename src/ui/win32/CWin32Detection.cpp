#include "ui/win32/CWin32Detection.h"

#include <commctrl.h>

#include "ui/win32/WindowText.h"
#include "ui/win32/WizardResources.h"

bool CWin32Detection::RunModal(CDlgAutoConnect& dialog)
{
    m_pDialog = &dialog;
    const INT_PTR nResult = ::DialogBoxParamA(m_hInstance, MAKEINTRESOURCEA(IDD_AUTOCONNECT), m_hOwner, DialogProc,
                                              reinterpret_cast<LPARAM>(this));
    m_pDialog = nullptr;
    return nResult == IDOK;
}

void CWin32Detection::Draw(HWND hDlg)
{
    SetControlText(hDlg, IDC_TRIAL_TEXT, m_pDialog->TrialText());
    ::SendDlgItemMessageA(hDlg, IDC_TRIAL_PROGRESS, PBM_SETPOS, static_cast<WPARAM>(m_pDialog->ProgressPosition()), 0);
}

INT_PTR CALLBACK CWin32Detection::DialogProc(HWND hDlg, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (nMessage == WM_INITDIALOG) ::SetWindowLongPtrA(hDlg, GWLP_USERDATA, lParam);
    auto* pThis = reinterpret_cast<CWin32Detection*>(::GetWindowLongPtrA(hDlg, GWLP_USERDATA));
    if (pThis == nullptr || pThis->m_pDialog == nullptr) return FALSE;
    CDlgAutoConnect& dialog = *pThis->m_pDialog;

    switch (nMessage) {
    case WM_INITDIALOG:
        if (pThis->m_hIcon != nullptr) {
            ::SendMessageA(hDlg, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(pThis->m_hIcon));
        }
        ::SendDlgItemMessageA(hDlg, IDC_TRIAL_PROGRESS, PBM_SETRANGE32, 0, CDlgAutoConnect::ProgressRange());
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
        pThis->m_bInTick = true;
        if (dialog.OnTimer()) {
            ::KillTimer(hDlg, kTimerId);
            ::EndDialog(hDlg, IDOK);
        } else {
            pThis->Draw(hDlg);
        }
        pThis->m_bInTick = false;
        return TRUE;
    case WM_COMMAND:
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
