#include "serial/posix/PosixPortList.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <string_view>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The device names listed, in the order their groups are shown.
struct PortGroup {
    const char* pszPrefix;
    bool bNeedsUart;   // listed only when the kernel found a UART behind the name
};
constexpr PortGroup kPortGroups[] = {
    {"ttyUSB", false},
    {"ttyACM", false},
    {"ttyS", true},
    {"ttyAMA", false},
};

// A device number has at most this many digits; longer names are not serial ports of ours.
constexpr size_t kMaxNumberDigits = 6;
// A directory is read up to this many entries (/dev holds a few thousand on a large machine).
constexpr size_t kMaxDirectoryEntries = 65536;
// The stable names of USB adapters, below the device directory.
constexpr const char* kByIdDir = "/serial/by-id";
// The kernel's port type of a serial-core tty; "0" means no UART was found there.
constexpr const char* kTypeFile = "/type";
constexpr size_t kMaxTypeChars = 16;

struct FoundPort {
    size_t nGroup;
    unsigned long nNumber;
    std::string strDevice;

    bool operator<(const FoundPort& other) const
    {
        return nGroup != other.nGroup ? nGroup < other.nGroup : nNumber < other.nNumber;
    }
};

// The names of a directory's entries, at most kMaxDirectoryEntries; none when it cannot be read.
std::vector<std::string> DirectoryNames(const std::string& strDir)
{
    std::vector<std::string> names;
    DIR* pDir = opendir(strDir.c_str());
    if (pDir == nullptr) return names;
    while (names.size() < kMaxDirectoryEntries) {
        const dirent* pEntry = readdir(pDir);
        if (pEntry == nullptr) break;
        names.emplace_back(pEntry->d_name);
    }
    closedir(pDir);
    return names;
}

// The group of a device name and its number; false when it is none of ours.
bool ParseDeviceName(std::string_view name, size_t& nGroup, unsigned long& nNumber)
{
    for (size_t i = 0; i < std::size(kPortGroups); ++i) {
        const std::string_view prefix(kPortGroups[i].pszPrefix);
        if (name.substr(0, prefix.size()) != prefix) continue;
        const std::string_view digits = name.substr(prefix.size());
        if (digits.empty() || digits.size() > kMaxNumberDigits) return false;
        if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
        nGroup = i;
        nNumber = std::stoul(std::string(digits));
        return true;
    }
    return false;
}

// Whether the kernel found a UART behind a tty: its "type" reads as a number other than 0.
bool HasUart(const std::string& strTtyClassDir, const std::string& strName)
{
    std::ifstream file(strTtyClassDir + "/" + strName + kTypeFile);
    if (!file) return false;
    std::string strType(kMaxTypeChars, '\0');
    file.read(strType.data(), static_cast<std::streamsize>(strType.size()));
    strType.resize(static_cast<size_t>(file.gcount()));
    const size_t nDigits = strType.find_first_not_of("0123456789");
    const std::string strNumber = strType.substr(0, nDigits);
    return !strNumber.empty() && strNumber.find_first_not_of('0') != std::string::npos;
}

// Device name (as in the device directory) -> the by-id link that points at it.
std::map<std::string, std::string> StableNames(const std::string& strDeviceDir)
{
    std::map<std::string, std::string> names;
    const std::string strByIdDir = strDeviceDir + kByIdDir;
    for (const std::string& strLink : DirectoryNames(strByIdDir)) {
        if (strLink == "." || strLink == "..") continue;
        char szTarget[4096];
        const ssize_t n = readlink((strByIdDir + "/" + strLink).c_str(), szTarget, sizeof szTarget - 1);
        if (n <= 0) continue;
        const std::string strTarget(szTarget, static_cast<size_t>(n));
        const size_t nSlash = strTarget.rfind('/');
        const std::string strDevice = nSlash == std::string::npos ? strTarget : strTarget.substr(nSlash + 1);
        // Several links may name one device (by-id and by-path styles); the first in name order wins.
        auto it = names.find(strDevice);
        if (it == names.end() || strLink < it->second) names[strDevice] = strLink;
    }
    return names;
}

} // namespace

std::vector<SerialPortEntry> ListPosixSerialPorts(const std::string& strDeviceDir, const std::string& strTtyClassDir)
{
    // 1. The device names of our groups that exist as something other than a directory.
    std::vector<FoundPort> found;
    for (const std::string& strName : DirectoryNames(strDeviceDir)) {
        size_t nGroup = 0;
        unsigned long nNumber = 0;
        if (!ParseDeviceName(strName, nGroup, nNumber)) continue;
        struct stat info {};
        if (stat((strDeviceDir + "/" + strName).c_str(), &info) != 0 || S_ISDIR(info.st_mode)) continue;
        // 2. On-board UART names are listed only where the kernel found a UART.
        if (kPortGroups[nGroup].bNeedsUart && !HasUart(strTtyClassDir, strName)) continue;
        found.push_back({nGroup, nNumber, strName});
    }

    // 3. A stable order: by group, then by number (ttyUSB2 before ttyUSB10).
    std::sort(found.begin(), found.end());
    if (found.size() > kMaxSerialPorts) found.resize(kMaxSerialPorts);

    // 4. The device path as the name, its by-id link as the description.
    const std::map<std::string, std::string> stable = StableNames(strDeviceDir);
    std::vector<SerialPortEntry> ports;
    for (const FoundPort& port : found) {
        const auto it = stable.find(port.strDevice);
        ports.push_back({strDeviceDir + "/" + port.strDevice, it == stable.end() ? std::string() : it->second});
    }
    return ports;
}
