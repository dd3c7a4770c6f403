#include "ui/win32/CWin32Wizard.h"

#include <commctrl.h>
#include <prsht.h>

#include "ui/CConnectDlg.h"
#include "ui/CFirmliftDlg.h"
#include "ui/CSplashDlg.h"
#include "ui/win32/CWin32Detection.h"
#include "ui/win32/CWin32UserInterface.h"
#include "ui/win32/WindowText.h"
#include "ui/win32/WizardResources.h"

namespace {

// Posted to the page on show: make the property sheet follow the logic's sheet.
constexpr UINT WM_FOLLOW_SHEET = WM_APP + 1;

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
            m_pSheet->DeliverPostedMessage();
        }
        FollowSheet();
        return TRUE;
    }
    case WM_FOLLOW_SHEET:
        FollowSheet();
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
        Refresh();
        ::PostMessageA(slot.hWnd, WM_PAGE_POSTED, 0, 0);
        return 0;
    case PSN_WIZNEXT:
    case PSN_WIZBACK:
        // The logic moves; the property sheet follows once this notification is over.
        if (m_nBusy == 0 && m_pSheet->IsRunning()) {
            CBusy busy(m_nBusy);
            if (header.code == PSN_WIZNEXT) m_pSheet->Next();
            else m_pSheet->Back();
        }
        ::PostMessageA(slot.hWnd, WM_FOLLOW_SHEET, 0, 0);
        return -1;
    case PSN_WIZFINISH:
        if (m_nBusy == 0) m_pSheet->Finish();
        return m_pSheet->IsRunning() ? TRUE : FALSE;
    case PSN_QUERYCANCEL:
        // TRUE keeps the sheet open.
        if (!m_pSheet->IsRunning()) return FALSE;
        if (m_nBusy > 0) {
            // Closing the window while the configuration run reads the instrument stops the
            // run, which then ends the wizard; the upgrade itself is never cut off. Cancel
            // during a connect or a detection takes effect once it is over.
            const PageKind eKind = PageAt(ActiveIndex()).Kind();
            if (eKind == PAGE_CONFIGURATION) m_bQuitRequested = true;
            else if (eKind != PAGE_UPGRADE) m_bCancelPending = true;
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
                static_cast<CSplashDlg&>(page).OnRateSelected(*m_pSheet, ListSelection(slot.hWnd, nId));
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
            CBusy busy(m_nBusy);
            if (nId == IDC_CONNECT) {
                Refresh();
                page.OnConnect();
            } else {
                CWin32Detection detection(m_hInstance, m_hSheet, m_hIconBig);
                page.OnAutoDetect(detection);
            }
        }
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
    int nFlags = 0;
    if (m_pSheet->CanBack() == CFirmliftDlg::BUTTON_OK) nFlags |= PSWIZB_BACK;
    if (m_pSheet->IsFinishShown()) nFlags |= PSWIZB_FINISH;
    else if (m_pSheet->IsNextEnabled()) nFlags |= PSWIZB_NEXT;
    if (nFlags != m_nAppliedButtons) {
        ::SendMessageA(m_hSheet, PSM_SETWIZBUTTONS, 0, nFlags);
        m_nAppliedButtons = nFlags;
    }
    ShowControl(m_hSheet, IDC_SHEET_CANCEL, m_pSheet->IsCancelShown());
    ShowControl(m_hSheet, IDC_SHEET_HELP, false);
}

void CWin32Wizard::Refresh()
{
    if (m_pSheet == nullptr || m_hSheet == nullptr || m_bEnding) return;
    ApplyButtons();
    char szCaption[256] = {};
    ::GetWindowTextA(m_hSheet, szCaption, sizeof szCaption);
    if (m_pSheet->Title() != szCaption) ::SetWindowTextA(m_hSheet, m_pSheet->Title().c_str());
    if (m_nShown < m_slots.size() && m_slots[m_nShown].hWnd != nullptr) {
        DrawPage(PageAt(m_nShown), m_slots[m_nShown].hWnd, m_art);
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
