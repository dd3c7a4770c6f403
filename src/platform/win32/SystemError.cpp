// The last error of a Windows system: GetLastError, SetLastError and FormatMessageA.

#include "platform/SystemError.h"

#include <windows.h>

uint32_t GetLastSystemError() { return static_cast<uint32_t>(::GetLastError()); }

void SetLastSystemError(uint32_t dwCode) { ::SetLastError(static_cast<DWORD>(dwCode)); }

bool IsNoSuchDeviceError(uint32_t dwCode)
{
    return dwCode == ERROR_FILE_NOT_FOUND || dwCode == ERROR_PATH_NOT_FOUND;
}

bool IsDeviceInUseError(uint32_t dwCode)
{
    // Windows opens a COM port for one program at a time; the next one is denied access.
    return dwCode == ERROR_ACCESS_DENIED || dwCode == ERROR_SHARING_VIOLATION;
}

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
