// The last error of a POSIX system: errno and strerror.

#include "platform/SystemError.h"

#include <cerrno>
#include <cstring>

uint32_t GetLastSystemError() { return static_cast<uint32_t>(errno); }

void SetLastSystemError(uint32_t dwCode) { errno = static_cast<int>(dwCode); }

bool IsNoSuchDeviceError(uint32_t dwCode)
{
    // No such file; a device node whose driver or hardware is gone.
    return dwCode == ENOENT || dwCode == ENXIO || dwCode == ENODEV;
}

bool IsDeviceInUseError(uint32_t dwCode)
{
    // The exclusive lock of another run, or TIOCEXCL set by another program.
    return dwCode == EBUSY;
}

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
