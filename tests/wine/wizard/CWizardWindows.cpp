/*
 * Drives another process's dialogs from outside: Start fills m_process, and the lookups then pick
 * that process's windows out of a fresh walk over the top-level windows. No window handle is kept
 * between calls, so a sheet or box that has closed simply stops being found. Clicks, keys and list
 * notifications are posted and return before the wizard has handled them, so a caller follows them
 * with WaitFor on the state it expects. Texts and list queries are sent instead, and block until
 * the wizard's thread answers.
 */
#include "CWizardWindows.h"

#include <commctrl.h>
#include <prsht.h>

#include <vector>

namespace {

// The slice of every wait: the wizard's process handle is waited on for this long at a time.
constexpr DWORD kSliceMs = 50;

struct TopWindows {
    DWORD dwProcess;
    std::vector<HWND> windows;
};

// Sheets, message boxes and other dialogs share the window class "#32770", so the lookups must
// tell them apart afterwards by their controls. TRUE keeps the enumeration going after a match,
// since several dialogs can be up at once.
BOOL CALLBACK CollectWindow(HWND hWnd, LPARAM lParam)
{
    auto* pFound = reinterpret_cast<TopWindows*>(lParam);
    DWORD dwProcess = 0;
    ::GetWindowThreadProcessId(hWnd, &dwProcess);
    char szClass[64] = {};
    ::GetClassNameA(hWnd, szClass, sizeof szClass);
    if (dwProcess == pFound->dwProcess && ::IsWindowVisible(hWnd) && std::string(szClass) == "#32770") {
        pFound->windows.push_back(hWnd);
    }
    return TRUE;
}

std::vector<HWND> DialogWindows(DWORD dwProcess)
{
    TopWindows found{dwProcess, {}};
    ::EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&found));
    return found.windows;
}

std::string WindowText(HWND hWnd)
{
    if (hWnd == nullptr) return std::string();
    // WM_GETTEXT is sent because GetWindowText does not fetch a control's text from another
    // process. Longer texts are cut to 4095 characters and the terminating null.
    char szText[4096] = {};
    ::SendMessageA(hWnd, WM_GETTEXT, sizeof szText, reinterpret_cast<LPARAM>(szText));
    return szText;
}

// The controls only one page has.
constexpr struct {
    int nControl;
    DriverPage ePage;
} kPageMarks[] = {{1025, DRIVER_WELCOME}, {1031, DRIVER_EXPORT}, {1053, DRIVER_CONNECT},
                  {1004, DRIVER_SPLASH},  {1014, DRIVER_UPGRADE}, {1017, DRIVER_FINISH}};

} // namespace

bool CWizardWindows::Start(const std::string& strExe, const std::string& strWorkDir)
{
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    // Quoted so that a program path with spaces stays one argument.
    std::string strCommand = "\"" + strExe + "\"";
    return ::CreateProcessA(strExe.c_str(), strCommand.data(), nullptr, nullptr, FALSE, 0, nullptr,
                            strWorkDir.c_str(), &startup, &m_process) != FALSE;
}

CWizardWindows::~CWizardWindows()
{
    // Null when Start was not called or failed: there is nothing to end or close.
    if (m_process.hProcess == nullptr) return;
    // A case that gives up early leaves the wizard running; it must not outlive its driver.
    if (!HasEnded()) ::TerminateProcess(m_process.hProcess, 99);
    ::CloseHandle(m_process.hThread);
    ::CloseHandle(m_process.hProcess);
}

bool CWizardWindows::HasEnded() { return ::WaitForSingleObject(m_process.hProcess, 0) == WAIT_OBJECT_0; }

// The condition is tested before the time, so one that already holds succeeds even with nMs 0. The
// last test, after the end or the timeout, catches a change that came since the one before. The
// condition runs on the calling thread, so a slow one stretches the wait beyond nMs.
bool CWizardWindows::WaitFor(const std::function<bool()>& condition, DWORD nMs)
{
    const ULONGLONG tEnd = ::GetTickCount64() + nMs;
    for (;;) {
        if (condition()) return true;
        if (HasEnded() || ::GetTickCount64() >= tEnd) return condition();
        ::WaitForSingleObject(m_process.hProcess, kSliceMs);
    }
}

int CWizardWindows::WaitForExit(DWORD nMs)
{
    if (::WaitForSingleObject(m_process.hProcess, nMs) != WAIT_OBJECT_0) return -1;
    DWORD dwCode = 0;
    ::GetExitCodeProcess(m_process.hProcess, &dwCode);
    return static_cast<int>(dwCode);
}

// The Next button, 12324, marks the sheet among the process's dialogs; it is found even while
// hidden or disabled.
HWND CWizardWindows::Sheet()
{
    for (HWND hWnd : DialogWindows(m_process.dwProcessId)) {
        if (::GetDlgItem(hWnd, 12324) != nullptr) return hWnd;
    }
    return nullptr;
}

HWND CWizardWindows::Page()
{
    const HWND hSheet = Sheet();
    return hSheet == nullptr ? nullptr
                             : reinterpret_cast<HWND>(::SendMessageA(hSheet, PSM_GETCURRENTPAGEHWND, 0, 0));
}

// GetDlgItem looks only at the page's direct children, and the first mark found decides. No sheet,
// no current page or no known mark all give DRIVER_NO_PAGE.
DriverPage CWizardWindows::PageKind()
{
    const HWND hPage = Page();
    if (hPage == nullptr) return DRIVER_NO_PAGE;
    for (const auto& mark : kPageMarks) {
        if (::GetDlgItem(hPage, mark.nControl) != nullptr) return mark.ePage;
    }
    return DRIVER_NO_PAGE;
}

HWND CWizardWindows::MessageBoxWindow()
{
    // A message box holds its text in the static control 0xFFFF.
    for (HWND hWnd : DialogWindows(m_process.dwProcessId)) {
        // The second test rules out the sheet, whatever static controls it holds itself.
        if (::GetDlgItem(hWnd, 0xFFFF) != nullptr && ::GetDlgItem(hWnd, 12324) == nullptr) return hWnd;
    }
    return nullptr;
}

std::string CWizardWindows::MessageBoxText() { return Text(MessageBoxWindow(), 0xFFFF); }

HWND CWizardWindows::DetectionDialog()
{
    for (HWND hWnd : DialogWindows(m_process.dwProcessId)) {
        if (::GetDlgItem(hWnd, 376) != nullptr) return hWnd;
    }
    return nullptr;
}

bool CWizardWindows::IsButtonEnabled(int nId)
{
    const HWND hButton = ::GetDlgItem(Sheet(), nId);
    return hButton != nullptr && ::IsWindowVisible(hButton) && ::IsWindowEnabled(hButton);
}

bool CWizardWindows::IsButtonVisible(int nId)
{
    const HWND hButton = ::GetDlgItem(Sheet(), nId);
    return hButton != nullptr && ::IsWindowVisible(hButton);
}

bool CWizardWindows::Click(HWND hDialog, int nId)
{
    const HWND hButton = ::GetDlgItem(hDialog, nId);
    // Checked here because a posted WM_COMMAND would reach the dialog's handler even for a hidden
    // or disabled button.
    if (hButton == nullptr || !::IsWindowVisible(hButton) || !::IsWindowEnabled(hButton)) return false;
    // The identifier goes in the low word and the notification in the high one. True means queued,
    // not yet handled.
    return ::PostMessageA(hDialog, WM_COMMAND, MAKEWPARAM(nId, BN_CLICKED), reinterpret_cast<LPARAM>(hButton)) != FALSE;
}

bool CWizardWindows::PressEnter()
{
    const HWND hSheet = Sheet();
    if (hSheet == nullptr) return false;
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    const DWORD nThread = ::GetWindowThreadProcessId(hSheet, nullptr);
    // Focus belongs to a thread, so the sheet's thread is asked for its own. The key is posted, as
    // a sent message would bypass the message loop, where dialog keys such as Enter are turned
    // into button presses.
    const HWND hTarget = ::GetGUIThreadInfo(nThread, &info) && info.hwndFocus != nullptr ? info.hwndFocus : hSheet;
    // The key's scan code 0x1C in the key messages' flags, as the keyboard sends them.
    constexpr LPARAM kDown = 0x001C0001;
    // Beyond kDown's repeat count of 1 and scan code, bits 30 and 31 say that the key was down
    // before and is now released.
    constexpr LPARAM kUp = static_cast<LPARAM>(0xC01C0001u);
    return ::PostMessageA(hTarget, WM_KEYDOWN, VK_RETURN, kDown) != FALSE &&
           ::PostMessageA(hTarget, WM_KEYUP, VK_RETURN, kUp) != FALSE;
}

int CWizardWindows::DefaultButton()
{
    const HWND hSheet = Sheet();
    if (hSheet == nullptr) return 0;
    const LRESULT nDefault = ::SendMessageA(hSheet, DM_GETDEFID, 0, 0);
    // The high word tells whether there is a default button at all: 0x534B3024 holds DC_HASDEFID
    // and 0x3024, which is 12324, the Next button.
    return HIWORD(nDefault) == DC_HASDEFID ? LOWORD(nDefault) : 0;
}

std::string CWizardWindows::FocusName()
{
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    const HWND hSheet = Sheet();
    if (hSheet == nullptr || !::GetGUIThreadInfo(::GetWindowThreadProcessId(hSheet, nullptr), &info) ||
        info.hwndFocus == nullptr) {
        return "nothing";
    }
    char szClass[64] = {};
    ::GetClassNameA(info.hwndFocus, szClass, sizeof szClass);
    return std::to_string(::GetDlgCtrlID(info.hwndFocus)) + " (" + szClass + ")";
}

bool CWizardWindows::Choose(HWND hDialog, int nId, const std::string& strEntry)
{
    const HWND hList = ::GetDlgItem(hDialog, nId);
    if (hList == nullptr || !::IsWindowEnabled(hList)) return false;
    // Index -1 searches the list from its start, and the whole entry must match, though not its
    // case.
    const LRESULT nIndex = ::SendMessageA(hList, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                          reinterpret_cast<LPARAM>(strEntry.c_str()));
    if (nIndex == CB_ERR) return false;
    ::SendMessageA(hList, CB_SETCURSEL, static_cast<WPARAM>(nIndex), 0);
    // CB_SETCURSEL does not notify the parent, so the page would not learn of the choice without
    // this message.
    return ::PostMessageA(hDialog, WM_COMMAND, MAKEWPARAM(nId, CBN_SELCHANGE), reinterpret_cast<LPARAM>(hList)) != FALSE;
}

// Empty for a missing dialog, a missing control and an empty text alike.
std::string CWizardWindows::Text(HWND hDialog, int nId)
{
    return hDialog == nullptr ? std::string() : WindowText(::GetDlgItem(hDialog, nId));
}

bool CWizardWindows::Answers(HWND hWnd, DWORD nMs)
{
    DWORD_PTR nResult = 0;
    // WM_NULL has no effect, so a reply shows only that the thread takes messages.
    // SMTO_ABORTIFHUNG gives up before nMs if the system already counts the thread as hung.
    return hWnd != nullptr && ::SendMessageTimeoutA(hWnd, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, nMs, &nResult) != 0;
}
