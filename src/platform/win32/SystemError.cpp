// The last error of a Windows system: GetLastError, SetLastError and FormatMessageA.

#include "platform/SystemError.h"

#include <windows.h>

uint32_t GetLastSystemError() { return static_cast<uint32_t>(::GetLastError()); }

void SetLastSystemError(uint32_t dwCode) { ::SetLastError(static_cast<DWORD>(dwCode)); }

std::string SystemErrorText(uint32_t dwCode)
{
    const DWORD dwSaved = ::GetLastError();
    char szText[512] = {};
    const DWORD nLength =
        ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                         static_cast<DWORD>(dwCode), MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), szText,
                         static_cast<DWORD>(sizeof szText), nullptr);
    ::SetLastError(dwSaved);
    // FormatMessageA never writes more than the buffer holds; the bound is kept all the same.
    std::string strText(szText, nLength < sizeof szText ? nLength : sizeof szText - 1);
    // The system ends its texts with a line break, which has no place inside a message.
    while (!strText.empty() && (strText.back() == '\n' || strText.back() == '\r')) strText.pop_back();
    return strText;
}
