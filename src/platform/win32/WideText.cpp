/*
 * Converts text between UTF-8 and UTF-16 in two passes: one call measures, the next fills a string
 * of exactly that size. Both widening functions go through Widen and differ only in its flag.
 * Empty input and failure alike give an empty string.
 */
#include "platform/win32/WideText.h"

#include <climits>

#include <windows.h>

namespace {

// dwFlags MB_ERR_INVALID_CHARS fails the whole text on a byte that is not UTF-8; without it such
// a byte becomes U+FFFD.
std::wstring Widen(const std::string& strText, DWORD dwFlags)
{
    if (strText.empty() || strText.size() > static_cast<size_t>(INT_MAX)) return std::wstring();
    const int nBytes = static_cast<int>(strText.size());
    // With an explicit byte count no terminating zero is counted: "é" has nBytes 2 and gives
    // nLength 1.
    const int nLength = ::MultiByteToWideChar(CP_UTF8, dwFlags, strText.data(), nBytes, nullptr, 0);
    if (nLength <= 0) return std::wstring();
    std::wstring strWide(static_cast<size_t>(nLength), L'\0');
    ::MultiByteToWideChar(CP_UTF8, dwFlags, strText.data(), nBytes, strWide.data(), nLength);
    return strWide;
}

} // namespace

std::wstring WideFromUtf8(const std::string& strText) { return Widen(strText, MB_ERR_INVALID_CHARS); }

std::wstring WideTextFromUtf8(const std::string& strText) { return Widen(strText, 0); }

std::string Utf8FromWide(const std::wstring& strText)
{
    // One UTF-16 unit gives at most three UTF-8 bytes, so this bound keeps nLength within an int.
    if (strText.empty() || strText.size() > static_cast<size_t>(INT_MAX / 4)) return std::string();
    const int nChars = static_cast<int>(strText.size());
    const int nLength = ::WideCharToMultiByte(CP_UTF8, 0, strText.data(), nChars, nullptr, 0, nullptr, nullptr);
    if (nLength <= 0) return std::string();
    std::string strUtf8(static_cast<size_t>(nLength), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, strText.data(), nChars, strUtf8.data(), nLength, nullptr, nullptr);
    return strUtf8;
}
