#include "ui/console/SerialDevicePath.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

bool IsSerialDevicePath(const std::string& strPath, std::string& strReason)
{
    struct stat st {};
    if (stat(strPath.c_str(), &st) != 0) {
        strReason = strPath + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISCHR(st.st_mode)) {
        strReason = strPath + " is not a serial device.";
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
