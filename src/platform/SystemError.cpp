#include "platform/SystemError.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <cstring>
#endif

#ifdef _WIN32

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
    return std::string(szText, nLength < sizeof szText ? nLength : sizeof szText - 1);
}

#else

uint32_t GetLastSystemError() { return static_cast<uint32_t>(errno); }

void SetLastSystemError(uint32_t dwCode) { errno = static_cast<int>(dwCode); }

std::string SystemErrorText(uint32_t dwCode)
{
    // The C library names codes it does not know "Unknown error N" (musl: "No error
    // information"); such a code has no text of the system's own.
    static constexpr const char* kNoTextMarks[] = {"Unknown error", "No error information"};

    const int nSaved = errno;   // strerror may set errno for a code it does not know
    std::string strText = std::strerror(static_cast<int>(dwCode));
    errno = nSaved;
    for (const char* pszMark : kNoTextMarks) {
        if (strText.rfind(pszMark, 0) == 0) return std::string();
    }
    return strText;
}

#endif
