#include "ui/console/SerialDevicePath.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Whether the device is the terminal the wizard itself runs in (its standard input, output or
// error, or /dev/tty, which always means the process's own terminal). Taken as the serial port
// it would be put into raw mode at the line's rate: the wizard could read no more lines and
// Ctrl-C would no longer reach it.
bool IsOwnTerminal(const struct stat& device)
{
    struct stat st {};
    if (stat("/dev/tty", &st) == 0 && S_ISCHR(st.st_mode) && st.st_rdev == device.st_rdev) return true;
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && isatty(fd) && st.st_rdev == device.st_rdev) return true;
    }
    return false;
}

} // namespace

bool IsSerialDevicePath(const std::string& strPath, std::string& strReason)
{
    struct stat st {};
    if (stat(strPath.c_str(), &st) != 0) {
        const int nError = errno;
        strReason = strPath + ": " + std::strerror(nError);
        if (nError == ENOENT || nError == ENOTDIR) strReason += std::string(". ") + kListPortsHint;
        return false;
    }
    if (!S_ISCHR(st.st_mode)) {
        strReason = strPath + " is not a serial device.";
        return false;
    }
    if (IsOwnTerminal(st)) {
        strReason = strPath + " is the terminal Firmlift runs in, not a serial port.";
        return false;
    }
    return true;
}

std::string ResolveDevicePath(const std::string& strPath)
{
    char* pszReal = realpath(strPath.c_str(), nullptr);
    if (pszReal == nullptr) return strPath;
    std::string strReal = pszReal;
    std::free(pszReal);
    return strReal;
}
