#include "platform/PortAccessHint.h"

#include <cerrno>
#include <grp.h>
#include <sys/stat.h>
#include <vector>

namespace {

// The group that owns serial ports on Debian and its kin: named when the device's own group
// cannot be told (a link that leads nowhere, a group without a name).
constexpr const char* kUsualSerialGroup = "dialout";

// A group entry's strings fit in this; a larger one is taken as nameless.
constexpr size_t kGroupBufferBytes = 16384;

// A port given by a bare name (ttyUSB0) lies in /dev, as the device opens it.
std::string DevicePath(const std::string& strPath)
{
    return strPath.find('/') == std::string::npos ? "/dev/" + strPath : strPath;
}

// The name of the group that owns the device, or empty when it cannot be told.
std::string OwningGroup(const std::string& strDevice)
{
    struct stat st {};
    if (stat(strDevice.c_str(), &st) != 0) return std::string();
    std::vector<char> buffer(kGroupBufferBytes);
    group entry{};
    group* pFound = nullptr;
    if (getgrgid_r(st.st_gid, &entry, buffer.data(), buffer.size(), &pFound) != 0 || pFound == nullptr ||
        pFound->gr_name == nullptr) {
        return std::string();
    }
    return pFound->gr_name;
}

} // namespace

std::string PortAccessHint(uint32_t dwError, const std::string& strPath)
{
    // 1. Only a refusal for want of permission has this remedy.
    if (dwError != static_cast<uint32_t>(EACCES) && dwError != static_cast<uint32_t>(EPERM)) return std::string();

    // 2. Name the group that owns the device, so that the command can be typed as it stands.
    const std::string strDevice = DevicePath(strPath);
    std::string strGroup = OwningGroup(strDevice);
    if (strGroup.empty() || strGroup == "root") {
        return "Your user may not open " + strDevice + ": serial ports belong to a group (usually " +
               kUsualSerialGroup + "); join it (sudo usermod -aG " + kUsualSerialGroup +
               " $USER), then log out and in again.";
    }
    return "Your user may not open " + strDevice + ": it belongs to the group " + strGroup +
           "; join it (sudo usermod -aG " + strGroup + " $USER), then log out and in again.";
}
