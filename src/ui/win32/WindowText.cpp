#include "ui/win32/WindowText.h"

#include <vector>

#include "platform/win32/WideText.h"

std::string ToWindowText(const std::string& strText)
{
    std::string strOut;
    strOut.reserve(strText.size() + strText.size() / 16);
    for (size_t i = 0; i < strText.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(strText[i]);
        if (c == '\r') {
            strOut += "\r\n";
            if (i + 1 < strText.size() && strText[i + 1] == '\n') ++i;
        } else if (c == '\n') {
            strOut += "\r\n";
        } else if (c < 0x20 && c != '\t') {
            strOut += '.';
        } else {
            strOut += static_cast<char>(c);
        }
    }
    return strOut;
}

namespace {

// The control's text as the system holds it (wide); empty for a missing control.
std::wstring GetControlWideText(HWND hDialog, int nId)
{
    const HWND hControl = ::GetDlgItem(hDialog, nId);
    if (hControl == nullptr) return std::wstring();
    const int nLength = ::GetWindowTextLengthW(hControl);
    if (nLength <= 0) return std::wstring();
    std::vector<wchar_t> buffer(static_cast<size_t>(nLength) + 1);
    const int nCopied = ::GetWindowTextW(hControl, buffer.data(), nLength + 1);
    return std::wstring(buffer.data(), static_cast<size_t>(nCopied > 0 ? nCopied : 0));
}

} // namespace

// Texts are UTF-8 in the page logic (a path in any script) and wide in the controls.
std::string GetControlText(HWND hDialog, int nId) { return Utf8FromWide(GetControlWideText(hDialog, nId)); }

void SetControlText(HWND hDialog, int nId, const std::string& strText)
{
    // Compared as shown: a reply byte that is no UTF-8 shows as U+FFFD and is not set again.
    const std::wstring strShown = WideTextFromUtf8(ToWindowText(strText));
    if (GetControlWideText(hDialog, nId) == strShown) return;
    ::SetDlgItemTextW(hDialog, nId, strShown.c_str());
}

void EnableControl(HWND hDialog, int nId, bool bEnable)
{
    const HWND hControl = ::GetDlgItem(hDialog, nId);
    if (hControl != nullptr && (::IsWindowEnabled(hControl) != FALSE) != bEnable) ::EnableWindow(hControl, bEnable);
}

void ShowControl(HWND hDialog, int nId, bool bShow)
{
    const HWND hControl = ::GetDlgItem(hDialog, nId);
    const bool bVisible = hControl != nullptr && (::GetWindowLongPtrA(hControl, GWL_STYLE) & WS_VISIBLE) != 0;
    if (hControl != nullptr && bVisible != bShow) ::ShowWindow(hControl, bShow ? SW_SHOW : SW_HIDE);
}
