#include "ui/win32/CWin32Wizard.h"

#include <commctrl.h>
#include <prsht.h>

#include "ui/CConnectDlg.h"
#include "ui/CFirmliftDlg.h"
#include "ui/CFinishDlg.h"
#include "ui/CSplashDlg.h"
#include "ui/RateTable.h"
#include "ui/StageText.h"
#include "ui/win32/CWin32Detection.h"
#include "ui/win32/CWin32UserInterface.h"
#include "ui/win32/WindowText.h"
#include "ui/win32/WizardResources.h"

namespace {

// Posted to the page on show: make the property sheet follow the logic's sheet.
constexpr UINT WM_FOLLOW_SHEET = WM_APP + 1;

// The working page's timer: its stage line is redrawn twice a second, so the seconds it shows
// never lag by more than half of one.
constexpr UINT_PTR kStageTimer = 1;
constexpr UINT kStageTickMs = 500;
// A note that answers a click stays on the stage line this long.
constexpr ULONGLONG kNoteMs = 6000;
// The moving bar's step interval.
constexpr WPARAM kMarqueeStepMs = 40;

// The lamp pictures by LampColour.
constexpr int kLampBitmaps[] = {IDB_LAMP_GREY, IDB_LAMP_RED, IDB_LAMP_GREEN, IDB_LAMP_YELLOW};

// Counts a page handler as running for its scope.
class CBusy {
public:
    explicit CBusy(int& nDepth) : m_nDepth(nDepth) { ++m_nDepth; }
    ~CBusy() { --m_nDepth; }
    CBusy(const CBusy&) = delete;
    CBusy& operator=(const CBusy&) = delete;

private:
    int& m_nDepth;
};

} // namespace

CWin32Wizard::CWin32Wizard(HINSTANCE hInstance, CWin32UserInterface& ui) : m_hInstance(hInstance), m_ui(ui)
{
    for (size_t i = 0; i < 4; ++i) {
        m_art.hLamps[i] = static_cast<HBITMAP>(
            ::LoadImageA(hInstance, MAKEINTRESOURCEA(kLampBitmaps[i]), IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
    }
    m_hIconBig = static_cast<HICON>(::LoadImageA(hInstance, MAKEINTRESOURCEA(IDI_FIRMLIFT), IMAGE_ICON,
                                                 ::GetSystemMetrics(SM_CXICON), ::GetSystemMetrics(SM_CYICON), 0));
    m_hIconSmall = static_cast<HICON>(::LoadImageA(hInstance, MAKEINTRESOURCEA(IDI_FIRMLIFT), IMAGE_ICON,
                                                   ::GetSystemMetrics(SM_CXSMICON), ::GetSystemMetrics(SM_CYSMICON), 0));
}

CWin32Wizard::~CWin32Wizard()
{
    for (HBITMAP hLamp : m_art.hLamps) {
        if (hLamp != nullptr) ::DeleteObject(hLamp);
    }
    if (m_hIconBig != nullptr) ::DestroyIcon(m_hIconBig);
    if (m_hIconSmall != nullptr) ::DestroyIcon(m_hIconSmall);
}

std::vector<SerialPortEntry> CWin32Wizard::ListPorts() { return EnumeratePorts(); }

CWizardPage& CWin32Wizard::PageAt(size_t nIndex) const { return *m_pSheet->Pages()[nIndex]; }

size_t CWin32Wizard::ActiveIndex() const
{
    const std::vector<CWizardPage*>& pages = m_pSheet->Pages();
    for (size_t i = 0; i < pages.size(); ++i) {
        if (pages[i] == m_pSheet->ActivePage()) return i;
    }
    return 0;
}

HWND CWin32Wizard::PageWindow(PageKind eKind) const
{
    if (m_pSheet == nullptr) return nullptr;
    for (const PageSlot& slot : m_slots) {
        if (PageAt(slot.nIndex).Kind() == eKind) return slot.hWnd;
    }
    return nullptr;
}

void CWin32Wizard::RunModal(CFirmliftDlg& sheet)
{
    m_pSheet = &sheet;
    m_ui.AttachWizard(this, &sheet);
    m_slots.assign(sheet.PageCount(), PageSlot());
    m_nShown = 0;
    m_bEnding = false;
    m_bQuitRequested = false;
    m_bCancelPending = false;
    m_nAppliedButtons = -1;
    m_nAppliedDefault = -1;
    m_bShowingFailure = false;
    m_bFailureSeen = false;

    // The reply box follows each step of a connect as the instrument answers.
    for (CWizardPage* pPage : sheet.Pages()) {
        if (pPage->Kind() != PAGE_CONNECT) continue;
        static_cast<CConnectDlg*>(pPage)->SetReplyObserver([this](const std::string& strTranscript) {
            if (const HWND hPage = PageWindow(PAGE_CONNECT)) {
                SetControlText(hPage, IDC_REPLY_BOX, strTranscript);
                ::SendDlgItemMessageA(hPage, IDC_REPLY_BOX, EM_LINESCROLL, 0, 0x7FFF);
                ::UpdateWindow(hPage);
            }
        });
    }

    std::vector<PROPSHEETPAGEA> pages(sheet.PageCount());
    for (size_t i = 0; i < pages.size(); ++i) {
        m_slots[i].pWizard = this;
        m_slots[i].nIndex = i;
        PROPSHEETPAGEA& page = pages[i];
        page.dwSize = sizeof(page);
        page.dwFlags = PSP_DEFAULT;
        page.hInstance = m_hInstance;
        page.pszTemplate = MAKEINTRESOURCEA(TemplateOfPage(PageAt(i)));
        page.pfnDlgProc = PageProc;
        page.lParam = reinterpret_cast<LPARAM>(&m_slots[i]);
    }
    PROPSHEETHEADERA header{};
    header.dwSize = sizeof(header);
    header.dwFlags = PSH_PROPSHEETPAGE | PSH_WIZARD | PSH_NOAPPLYNOW;
    header.hwndParent = nullptr;
    header.hInstance = m_hInstance;
    header.pszCaption = CFirmliftDlg::kInitialCaption;
    header.nPages = static_cast<UINT>(pages.size());
    header.nStartPage = 0;
    header.ppsp = pages.data();

    sheet.Start();
    if (sheet.IsRunning()) ::PropertySheetA(&header);
    // A sheet that could not be shown, or was closed some other way, ends as cancelled.
    if (sheet.IsRunning()) sheet.EndAsCancelled();

    m_ui.AttachWizard(nullptr, nullptr);
    m_hSheet = nullptr;
    m_slots.clear();
    m_pSheet = nullptr;
}

INT_PTR CALLBACK CWin32Wizard::PageProc(HWND hPage, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (nMessage == WM_INITDIALOG) {
        const auto* pPropPage = reinterpret_cast<const PROPSHEETPAGEA*>(lParam);
        auto* pSlot = reinterpret_cast<PageSlot*>(pPropPage->lParam);
        ::SetWindowLongPtrA(hPage, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(pSlot));
        pSlot->hWnd = hPage;
        pSlot->pWizard->OnInitPage(*pSlot);
        return TRUE;
    }
    auto* pSlot = reinterpret_cast<PageSlot*>(::GetWindowLongPtrA(hPage, GWLP_USERDATA));
    if (pSlot == nullptr || pSlot->pWizard->m_pSheet == nullptr) return FALSE;
    return pSlot->pWizard->OnPageMessage(*pSlot, nMessage, wParam, lParam);
}

void CWin32Wizard::OnInitPage(PageSlot& slot)
{
    m_hSheet = ::GetParent(slot.hWnd);
    InitPageControls(PageAt(slot.nIndex), slot.hWnd, m_art);
}

INT_PTR CWin32Wizard::OnPageMessage(PageSlot& slot, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    switch (nMessage) {
    case WM_NOTIFY: {
        const LRESULT nResult = OnNotify(slot, *reinterpret_cast<const NMHDR*>(lParam));
        ::SetWindowLongPtrA(slot.hWnd, DWLP_MSGRESULT, nResult);
        return TRUE;
    }
    case WM_COMMAND:
        OnCommand(slot, LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    case WM_PAGE_POSTED: {
        // The page is on the screen: what it posted itself runs now (the upgrade page's start).
        if (slot.nIndex == ActiveIndex()) {
            CBusy busy(m_nBusy);
            // The upgrade page starts the upgrade from here: it works until it is over.
            const bool bUpgrade = PageAt(slot.nIndex).Kind() == PAGE_UPGRADE && !m_bShowingFailure;
            if (bUpgrade) BeginWork("Starting the upgrade");
            m_pSheet->DeliverPostedMessage();
            if (bUpgrade) EndWork();
        }
        FollowSheet();
        return TRUE;
    }
    case WM_FOLLOW_SHEET:
        FollowSheet();
        return TRUE;
    case WM_TIMER:
        if (wParam != kStageTimer) return FALSE;
        DrawStageLine();
        return TRUE;
    default:
        return FALSE;
    }
}

LRESULT CWin32Wizard::OnNotify(PageSlot& slot, const NMHDR& header)
{
    switch (header.code) {
    case PSN_SETACTIVE:
        m_nShown = slot.nIndex;
        if (m_hIconBig != nullptr) {
            ::SendMessageA(m_hSheet, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIconBig));
            ::SendMessageA(m_hSheet, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIconSmall));
        }
        m_nAppliedButtons = -1;
        m_nAppliedDefault = -1;
        Refresh();
        ::PostMessageA(slot.hWnd, WM_PAGE_POSTED, 0, 0);
        return 0;
    case PSN_WIZNEXT:
    case PSN_WIZBACK:
        // The logic moves; the property sheet follows once this notification is over.
        if (m_nBusy == 0 && m_pSheet->IsRunning()) {
            CBusy busy(m_nBusy);
            // Next on the configuration page reads the instrument: that works for seconds.
            const bool bReads = header.code == PSN_WIZNEXT && PageAt(ActiveIndex()).Kind() == PAGE_CONFIGURATION;
            if (bReads) BeginWork(StageTitle(STAGE_IDENTIFY));
            if (header.code == PSN_WIZNEXT) m_pSheet->Next();
            else m_pSheet->Back();
            if (bReads) EndWork();
        }
        ::PostMessageA(slot.hWnd, WM_FOLLOW_SHEET, 0, 0);
        return -1;
    case PSN_WIZFINISH:
        // The finish page of a run that did not complete: seen, the process ends.
        if (m_bShowingFailure) {
            m_bFailureSeen = true;
            return TRUE;
        }
        if (m_nBusy == 0) m_pSheet->Finish();
        return m_pSheet->IsRunning() ? TRUE : FALSE;
    case PSN_QUERYCANCEL:
        // TRUE keeps the sheet open.
        if (m_bShowingFailure) {
            m_bFailureSeen = true;
            return TRUE;
        }
        if (!m_pSheet->IsRunning()) return FALSE;
        if (m_nBusy > 0) {
            OnCancelWhileWorking();
            return TRUE;
        }
        m_pSheet->Cancel();
        return m_pSheet->IsRunning() ? TRUE : FALSE;
    default:
        return 0;
    }
}

void CWin32Wizard::OnCommand(PageSlot& slot, int nId, int nCode)
{
    CWizardPage& page = PageAt(slot.nIndex);
    if (m_nBusy > 0 || !m_pSheet->IsRunning() || slot.nIndex != ActiveIndex()) return;
    switch (page.Kind()) {
    case PAGE_WELCOME:
        if (nId == IDC_WELCOME_README && nCode == BN_CLICKED) page.ShowReadMe();
        return;
    case PAGE_CONNECT:
        OnConnectCommand(slot.hWnd, nId, nCode);
        return;
    case PAGE_CONFIGURATION:
        if (nId == IDC_UPGRADE_RATE && nCode == CBN_SELCHANGE) {
            {
                CBusy busy(m_nBusy);
                const int nEntry = ListSelection(slot.hWnd, nId);
                BeginWork("Moving the ADCP to " + std::to_string(RateAtIndex(nEntry)) + " baud");
                static_cast<CSplashDlg&>(page).OnRateSelected(*m_pSheet, nEntry);
                EndWork();
            }
            FollowSheet();
        }
        return;
    default:
        return;
    }
}

void CWin32Wizard::OnConnectCommand(HWND hPage, int nId, int nCode)
{
    auto& page = static_cast<CConnectDlg&>(PageAt(ActiveIndex()));
    if (nCode == CBN_SELCHANGE) {
        const int nEntry = ListSelection(hPage, nId);
        CBusy busy(m_nBusy);
        switch (nId) {
        case IDC_PORT_LIST: page.SelectPort(nEntry); break;
        case IDC_RATE_LIST: page.SelectRate(nEntry); break;
        case IDC_PARITY_LIST: page.SelectParity(nEntry); break;
        case IDC_DATA_LIST: page.SelectDataBits(nEntry); break;
        case IDC_STOP_LIST: page.SelectStopBits(nEntry); break;
        default: return;
        }
    } else if (nCode == BN_CLICKED && (nId == IDC_CONNECT || nId == IDC_AUTO_DETECT)) {
        // The wait cursor while the instrument is woken; the focus goes back where it was,
        // unless the boot firmware answered (its lists are then disabled).
        const HWND hFocus = ::GetFocus();
        const HCURSOR hCursor = ::SetCursor(::LoadCursorA(nullptr, MAKEINTRESOURCEA(32514)));   // IDC_WAIT
        {
            // The page's lists and buttons disabled while it works.
            CBusy busy(m_nBusy);
            Refresh();
            if (nId == IDC_CONNECT) {
                page.OnConnect();
            } else {
                CWin32Detection detection(m_hInstance, m_hSheet, m_hIconBig);
                page.OnAutoDetect(detection);
            }
        }
        Refresh();
        if (!page.Connection().IsBootFirmware() && hFocus != nullptr && ::IsWindowEnabled(hFocus)) ::SetFocus(hFocus);
        ::SetCursor(hCursor);
    } else if (nCode == BN_CLICKED && nId == IDC_CONNECT_README) {
        page.ShowReadMe();
    } else {
        return;
    }
    FollowSheet();
}

void CWin32Wizard::ApplyButtons()
{
    // While a page works neither Back nor Next is offered: a click would do nothing.
    int nFlags = 0;
    if (m_pSheet->CanBack() == CFirmliftDlg::BUTTON_OK && !IsWorking()) nFlags |= PSWIZB_BACK;
    if (m_pSheet->IsFinishShown()) nFlags |= PSWIZB_FINISH;
    else if (m_pSheet->IsNextEnabled() && !IsWorking()) nFlags |= PSWIZB_NEXT;
    if (nFlags != m_nAppliedButtons) {
        // The property sheet makes an enabled button the default, Back too: set again below.
        ::SendMessageA(m_hSheet, PSM_SETWIZBUTTONS, 0, nFlags);
        m_nAppliedButtons = nFlags;
        m_nAppliedDefault = -1;
    }
    ApplyDefaultButton();
    ShowControl(m_hSheet, IDC_SHEET_CANCEL, m_pSheet->IsCancelShown());
    ShowControl(m_hSheet, IDC_SHEET_HELP, false);
}

void CWin32Wizard::ApplyDefaultButton()
{
    const HWND hShown = m_nShown < m_slots.size() ? m_slots[m_nShown].hWnd : nullptr;
    const bool bConnectPage = hShown != nullptr && PageAt(m_nShown).Kind() == PAGE_CONNECT;
    const bool bConnectDefault = bConnectPage && static_cast<CConnectDlg&>(PageAt(m_nShown)).IsConnectTheDefault();
    // A disabled default button takes no Enter: Next before anything can go on, never Back.
    const int nDefault = bConnectDefault ? IDC_CONNECT : m_pSheet->IsFinishShown() ? IDC_SHEET_FINISH : IDC_SHEET_NEXT;
    if (nDefault == m_nAppliedDefault) return;
    // The sheet finds a page's control by its identifier and hands its click to the page; the
    // page's button is drawn as the default by hand, as the sheet only draws its own.
    ::SendMessageA(m_hSheet, DM_SETDEFID, static_cast<WPARAM>(nDefault), 0);
    if (bConnectPage) {
        ::SendDlgItemMessageA(hShown, IDC_CONNECT, BM_SETSTYLE, bConnectDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
    }
    m_nAppliedDefault = nDefault;
}

void CWin32Wizard::BeginWork(const std::string& strName)
{
    if (m_hSheet == nullptr || m_nShown >= m_slots.size()) return;
    const HWND hPage = m_slots[m_nShown].hWnd;
    m_strWork = strName;
    m_nWorkStartMs = ::GetTickCount64();
    if (hPage == nullptr || ::GetDlgItem(hPage, IDC_STAGE_TEXT) == nullptr) return;
    // The line and the moving bar (unless the download's own bar is on show), and the tick.
    if (m_hWorkPage != hPage) {
        m_hWorkPage = hPage;
        ::SetTimer(hPage, kStageTimer, kStageTickMs, nullptr);
    }
    ShowControl(hPage, IDC_STAGE_TEXT, true);
    GiveWayToDownloadBar(m_bBarGivenWay);
    DrawStageLine();
    Refresh();
}

void CWin32Wizard::EndWork()
{
    m_strWork.clear();
    m_strNote.clear();
    if (m_hWorkPage == nullptr) return;
    ::KillTimer(m_hWorkPage, kStageTimer);
    ::SendDlgItemMessageA(m_hWorkPage, IDC_STAGE_BAR, PBM_SETMARQUEE, FALSE, 0);
    ShowControl(m_hWorkPage, IDC_STAGE_BAR, false);
    ShowControl(m_hWorkPage, IDC_STAGE_TEXT, false);
    m_hWorkPage = nullptr;
}

void CWin32Wizard::GiveWayToDownloadBar(bool bShown)
{
    m_bBarGivenWay = bShown;
    if (m_hWorkPage == nullptr) return;
    const bool bMoving = !bShown && !m_strWork.empty();
    ::SendDlgItemMessageA(m_hWorkPage, IDC_STAGE_BAR, PBM_SETMARQUEE, bMoving ? TRUE : FALSE, bMoving ? kMarqueeStepMs : 0);
    ShowControl(m_hWorkPage, IDC_STAGE_BAR, bMoving);
}

void CWin32Wizard::DrawStageLine()
{
    if (m_hWorkPage == nullptr || m_strWork.empty()) return;
    const ULONGLONG nNow = ::GetTickCount64();
    if (!m_strNote.empty() && nNow >= m_nNoteUntilMs) m_strNote.clear();
    SetControlText(m_hWorkPage, IDC_STAGE_TEXT, !m_strNote.empty() ? m_strNote : StageLine(m_strWork, nNow - m_nWorkStartMs));
    ::UpdateWindow(::GetDlgItem(m_hWorkPage, IDC_STAGE_TEXT));
}

void CWin32Wizard::NoteOnStageLine(const std::string& strNote)
{
    m_strNote = strNote;
    m_nNoteUntilMs = ::GetTickCount64() + kNoteMs;
    DrawStageLine();
}

void CWin32Wizard::OnCancelWhileWorking()
{
    // Closing the window while the configuration run reads the instrument stops the run, which
    // then ends the wizard; the upgrade itself is never cut off, and the user is told why.
    // Cancel during a connect or a detection takes effect once it is over.
    const PageKind eKind = PageAt(ActiveIndex()).Kind();
    if (eKind == PAGE_CONFIGURATION) {
        m_bQuitRequested = true;
        NoteOnStageLine("Stopping once the ADCP has answered; the wizard then ends as cancelled.");
    } else if (eKind == PAGE_UPGRADE) {
        NoteOnStageLine(m_ui.WhyUpgradeCannotStop());
    } else {
        m_bCancelPending = true;
    }
}

void CWin32Wizard::ShowFailure(int nExitStatus, const std::string& strMessage)
{
    if (m_pSheet == nullptr || m_hSheet == nullptr || m_bEnding || m_bShowingFailure) return;
    const std::vector<CWizardPage*>& pages = m_pSheet->Pages();
    if (pages.empty() || pages.back()->Kind() != PAGE_FINISH) return;
    // 1. The finish page with the failure, Finish alone; nothing runs any more.
    EndWork();
    static_cast<CFinishDlg*>(pages.back())->SetFailure(nExitStatus, strMessage);
    m_pSheet->ShowLastPage();
    m_bShowingFailure = true;
    m_bFailureSeen = false;
    ::SendMessageA(m_hSheet, PSM_SETCURSEL, pages.size() - 1, 0);
    // 2. The sheet's own keys and clicks until the user has seen it.
    MSG msg{};
    while (!m_bFailureSeen && ::IsWindow(m_hSheet) && ::GetMessageA(&msg, nullptr, 0, 0) > 0) {
        if (PropSheet_IsDialogMessage(m_hSheet, &msg)) continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
}

void CWin32Wizard::Refresh()
{
    if (m_pSheet == nullptr || m_hSheet == nullptr || m_bEnding) return;
    ApplyButtons();
    char szCaption[256] = {};
    ::GetWindowTextA(m_hSheet, szCaption, sizeof szCaption);
    if (m_pSheet->Title() != szCaption) ::SetWindowTextA(m_hSheet, m_pSheet->Title().c_str());
    if (m_nShown < m_slots.size() && m_slots[m_nShown].hWnd != nullptr) {
        const HWND hPage = m_slots[m_nShown].hWnd;
        DrawPage(PageAt(m_nShown), hPage, m_art);
        // While the page works its lists and buttons take no choice: a drop-down would drop it
        // silently, a button do nothing.
        if (IsWorking() && PageAt(m_nShown).Kind() == PAGE_CONFIGURATION) EnableControl(hPage, IDC_UPGRADE_RATE, false);
        if (IsWorking() && PageAt(m_nShown).Kind() == PAGE_CONNECT) {
            for (int nId : {IDC_PORT_LIST, IDC_RATE_LIST, IDC_PARITY_LIST, IDC_DATA_LIST, IDC_STOP_LIST, IDC_CONNECT,
                            IDC_AUTO_DETECT, IDC_CONNECT_README}) {
                EnableControl(hPage, nId, false);
            }
        }
    }
}

void CWin32Wizard::FollowSheet()
{
    if (m_pSheet == nullptr || m_hSheet == nullptr || m_bEnding) return;
    if (m_bCancelPending && m_nBusy == 0) {
        m_bCancelPending = false;
        m_pSheet->Cancel();
    }
    if (!m_pSheet->IsRunning()) {
        // Finish closes the sheet through its Finish handler, anything else through Cancel; the
        // handlers let it close now that the logic has ended.
        m_bEnding = true;
        ::SendMessageA(m_hSheet, PSM_PRESSBUTTON,
                       m_pSheet->Result() == CFirmliftDlg::SHEET_FINISH ? PSBTN_FINISH : PSBTN_CANCEL, 0);
        return;
    }
    const size_t nActive = ActiveIndex();
    if (nActive != m_nShown) {
        ::SendMessageA(m_hSheet, PSM_SETCURSEL, nActive, 0);
        return;
    }
    Refresh();
}
