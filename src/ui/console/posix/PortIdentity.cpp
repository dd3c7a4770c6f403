#include "ui/console/PortIdentity.h"

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

#include "platform/posix/CPosixPlatformServices.h"
#include "serial/EnumeratePorts.h"
#include "ui/console/SerialDevicePath.h"

namespace {

constexpr const char* kDeviceDir = "/dev/";

} // namespace

std::string PortIdentity(const std::string& strPort) { return ResolveDevicePath(strPort); }

std::string PortStableName(const std::string& strPort)
{
    // 1. A listed port whose device is this one, with a by-id name beside it.
    const std::string strDevice = ResolveDevicePath(strPort);
    for (const SerialPortEntry& entry : EnumeratePorts()) {
        if (!entry.strDescription.empty() && ResolveDevicePath(entry.strName) == strDevice) return entry.strDescription;
    }
    // 2. A link the user named the port by (a pseudo-terminal's number changes from run to run;
    //    the link to it does not).
    struct stat st {};
    if (lstat(strPort.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) return strPort;
    // 3. Otherwise the device itself, named below the device directory when it is there.
    if (strDevice.rfind(kDeviceDir, 0) == 0 && strDevice.size() > std::strlen(kDeviceDir)) {
        return strDevice.substr(std::strlen(kDeviceDir));
    }
    return strDevice;
}

bool MakePrivateFolder(const std::string& strPath, std::string& strReason)
{
    errno = 0;
    if (CPosixPlatformServices::MakePrivateDirectory(strPath)) return true;
    strReason = errno != 0 && errno != EEXIST ? std::strerror(errno)
                                              : "it is a link, not a folder, or not the user's own";
    return false;
}
