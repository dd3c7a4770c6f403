#include "ui/win32/WindowText.h"

#include <vector>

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

std::string GetControlText(HWND hDialog, int nId)
{
    const HWND hControl = ::GetDlgItem(hDialog, nId);
    if (hControl == nullptr) return std::string();
    const int nLength = ::GetWindowTextLengthA(hControl);
    if (nLength <= 0) return std::string();
    std::vector<char> buffer(static_cast<size_t>(nLength) + 1);
    const int nCopied = ::GetWindowTextA(hControl, buffer.data(), nLength + 1);
    return std::string(buffer.data(), static_cast<size_t>(nCopied > 0 ? nCopied : 0));
}

void SetControlText(HWND hDialog, int nId, const std::string& strText)
{
    const std::string strShown = ToWindowText(strText);
    if (GetControlText(hDialog, nId) == strShown) return;
    ::SetDlgItemTextA(hDialog, nId, strShown.c_str());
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
