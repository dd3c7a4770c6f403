/*
 * Copies the state of the page classes into the controls of their dialog windows, and nothing
 * flows back except the list position that ListSelection reads. TemplateOfPage picks the dialog,
 * InitPageControls prepares its window once, and DrawPage can then be called as often as the state
 * changes. That order matters, because a selection can only be set in a list that is already
 * filled. Most controls are compared with the wanted state first, so repeated drawing leaves an
 * unchanged page still. CPageArt carries what must survive between drawings.
 */
#include "ui/win32/Win32PageControls.h"

#include <commctrl.h>

#include "ui/CConnectDlg.h"
#include "ui/CExportDlg.h"
#include "ui/CFinishDlg.h"
#include "ui/CSplashDlg.h"
#include "ui/CWelcomeDlg.h"
#include "ui/ConnectListTables.h"
#include "ui/RateTable.h"
#include "ui/SavedDataPathsShown.h"
#include "ui/win32/WindowText.h"
#include "ui/win32/WizardResources.h"

namespace {

// Emptying a combo box also drops its selection, so a caller that refills a list on show has to
// select again afterwards.
void FillList(HWND hPage, int nId, const std::vector<std::string>& entries)
{
    ::SendDlgItemMessageA(hPage, nId, CB_RESETCONTENT, 0, 0);
    for (const std::string& strEntry : entries) {
        ::SendDlgItemMessageA(hPage, nId, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(strEntry.c_str()));
    }
}

// names must hold at least nCount entries, none of them null, since each one is turned into a
// std::string.
std::vector<std::string> Names(const char* const* names, int nCount)
{
    return std::vector<std::string>(names, names + nCount);
}

// The eight rates a rate list shows.
std::vector<std::string> VisibleRates()
{
    std::vector<std::string> rates;
    // Entry i of the list is kRateTable[i], so a list position serves directly as an index into
    // the table.
    for (int i = 0; i < kVisibleRates; ++i) rates.push_back(std::to_string(kRateTable[i]));
    return rates;
}

// An nEntry of -1 clears the selection, and it matches the -1 that ListSelection gives for an
// empty one, so a cleared list is not cleared again.
void SelectEntry(HWND hPage, int nId, int nEntry)
{
    if (ListSelection(hPage, nId) != nEntry) ::SendDlgItemMessageA(hPage, nId, CB_SETCURSEL, nEntry, 0);
}

void DrawConnect(CConnectDlg& page, HWND hPage, CPageArt& art)
{
    // The port list follows the ports listed now.
    std::vector<std::string> ports;
    for (const SerialPortEntry& entry : page.Ports()) ports.push_back(entry.strName);
    // Refilling only on a change keeps the list steady while the page is redrawn. It has to come
    // before the selections below, because a refill loses the port selected.
    if (ports != art.shownPorts) {
        FillList(hPage, IDC_PORT_LIST, ports);
        art.shownPorts = ports;
    }
    SelectEntry(hPage, IDC_PORT_LIST, page.PortSelection());
    SelectEntry(hPage, IDC_RATE_LIST, page.RateSelection());
    SelectEntry(hPage, IDC_PARITY_LIST, page.ParitySelection());
    SelectEntry(hPage, IDC_DATA_LIST, page.DataBitsSelection());
    SelectEntry(hPage, IDC_STOP_LIST, page.StopBitsSelection());

    EnableControl(hPage, IDC_PORT_LIST, page.IsPortListEnabled());
    for (int nId : {IDC_RATE_LIST, IDC_PARITY_LIST, IDC_DATA_LIST, IDC_STOP_LIST}) {
        EnableControl(hPage, nId, page.AreSettingListsEnabled());
    }
    EnableControl(hPage, IDC_CONNECT, page.AreButtonsEnabled());
    EnableControl(hPage, IDC_AUTO_DETECT, page.AreButtonsEnabled());
    ShowControl(hPage, IDC_CONNECT_README, page.HasReadMe());
    EnableControl(hPage, IDC_CONNECT_README, page.IsPortListEnabled());

    // The mask keeps the index inside the four lamps: 0 to 3 pass unchanged, and a value of 5
    // would give 1.
    const HBITMAP hLamp = art.hLamps[static_cast<int>(page.Lamp()) & 3];
    if (reinterpret_cast<HBITMAP>(::SendDlgItemMessageA(hPage, IDC_LAMP, STM_GETIMAGE, IMAGE_BITMAP, 0)) != hLamp) {
        ::SendDlgItemMessageA(hPage, IDC_LAMP, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(hLamp));
    }
    SetControlText(hPage, IDC_STATUS_LINE, page.StatusLine());
    SetControlText(hPage, IDC_REPLY_BOX, page.ReplyBox());
    SetControlText(hPage, IDC_MESSAGE_BOX, page.MessageBox());
}

void DrawSplash(CSplashDlg& page, HWND hPage)
{
    SetControlText(hPage, IDC_UNIT_TEXT, page.UnitText());
    SetControlText(hPage, IDC_INSTRUMENT_TEXT, page.InstrumentText());
    SetControlText(hPage, IDC_SPLASH_STATUS, page.StatusText());
    SelectEntry(hPage, IDC_UPGRADE_RATE, page.RateSelection());
    EnableControl(hPage, IDC_UPGRADE_RATE, page.IsRateListEnabled());
}

} // namespace

int ListSelection(HWND hPage, int nId)
{
    const LRESULT nSel = ::SendDlgItemMessageA(hPage, nId, CB_GETCURSEL, 0, 0);
    // CB_ERR becomes a plain -1, so callers can compare the result with a page's selection without
    // knowing the message's error code.
    return nSel == CB_ERR ? -1 : static_cast<int>(nSel);
}

// The switch has no default, which lets a compiler warn about a page kind without a template; the
// return after it covers values outside the enumeration.
int TemplateOfPage(const CWizardPage& page)
{
    switch (page.Kind()) {
    case PAGE_WELCOME: return IDD_WELCOME;
    case PAGE_EXPORT: return IDD_EXPORT;
    case PAGE_CONNECT: return IDD_CONNECT;
    case PAGE_CONFIGURATION: return IDD_SPLASH;
    case PAGE_UPGRADE: return IDD_PROGRESS;
    case PAGE_FINISH: return IDD_FINISH;
    }
    return IDD_WELCOME;
}

// Call this for each newly created page window before its first DrawPage. Running it later would
// empty the fixed lists and hide controls that may be in use.
void InitPageControls(CWizardPage& page, HWND hPage, CPageArt& art)
{
    switch (page.Kind()) {
    case PAGE_CONNECT:
        // The grey lamp first; the lists of line settings hold the same entries always.
        ::SendDlgItemMessageA(hPage, IDC_LAMP, STM_SETIMAGE, IMAGE_BITMAP,
                              reinterpret_cast<LPARAM>(art.hLamps[LampGrey]));
        FillList(hPage, IDC_RATE_LIST, VisibleRates());
        FillList(hPage, IDC_PARITY_LIST, Names(kParityNames, kParityEntries));
        FillList(hPage, IDC_DATA_LIST, Names(kDataBitsNames, kDataBitsEntries));
        FillList(hPage, IDC_STOP_LIST, Names(kStopBitsNames, kStopBitsEntries));
        // A new window starts with an empty port list. If the remembered ports stayed, say COM1
        // and COM3, DrawConnect would find them equal to the current ones and leave the list
        // empty.
        art.shownPorts.clear();
        break;
    case PAGE_CONFIGURATION:
        FillList(hPage, IDC_UPGRADE_RATE, VisibleRates());
        // No stage line or moving bar until the page works.
        ShowControl(hPage, IDC_STAGE_TEXT, false);
        ShowControl(hPage, IDC_STAGE_BAR, false);
        break;
    case PAGE_UPGRADE:
        // No bar until records are sent; no stage line or moving bar until the upgrade starts.
        ShowControl(hPage, IDC_PROGRESS, false);
        ShowControl(hPage, IDC_STAGE_TEXT, false);
        ShowControl(hPage, IDC_STAGE_BAR, false);
        break;
    default:
        break;
    }
}

// The window must belong to the page passed with it. Control numbers repeat between templates, for
// example 1005 is both the port list and the configuration page's status text, so a mismatched
// pair would write to the wrong control. The casts below likewise rely on Kind() naming the real
// class.
void DrawPage(CWizardPage& page, HWND hPage, CPageArt& art)
{
    switch (page.Kind()) {
    case PAGE_WELCOME: {
        const auto& welcome = static_cast<const CWelcomeDlg&>(page);
        SetControlText(hPage, IDC_DESCRIPTION, welcome.Description());
        SetControlText(hPage, IDC_INSTRUCTIONS, welcome.Instructions());
        break;
    }
    case PAGE_EXPORT:
        SetControlText(hPage, IDC_NOTICE, static_cast<const CExportDlg&>(page).Notice());
        break;
    case PAGE_CONNECT:
        DrawConnect(static_cast<CConnectDlg&>(page), hPage, art);
        break;
    case PAGE_CONFIGURATION:
        DrawSplash(static_cast<CSplashDlg&>(page), hPage);
        break;
    case PAGE_FINISH: {
        const auto& finish = static_cast<const CFinishDlg&>(page);
        SetControlText(hPage, IDC_FINISH_TEXT, finish.Text());
        SetControlText(hPage, IDC_FINISH_SUMMARY, WithSavedDataPathsShown(finish.Summary()));
        break;
    }
    case PAGE_UPGRADE:
        // The engine writes the unit line, the activity text and the bar through the seam.
        break;
    }
}
