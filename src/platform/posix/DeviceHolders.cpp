// The processes holding a device open, from Linux's /proc: a descriptor of each process is a
// link to the file it has open; a device is matched by its device number, whatever the name it
// was opened under (/dev/ttyUSB0, /dev/serial/by-id/...). A process that also holds the master
// side of a pseudo-terminal slave is the line's far end and is not counted.

#include "platform/DeviceHolders.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "platform/OwnProcessId.h"

namespace {

#ifdef __linux__
// The file under /proc that holds a process's command name, and its longest content (the
// kernel cuts a command name at 15 characters).
constexpr const char* kProcRoot = "/proc";
constexpr size_t kMaxCommandChars = 64;
// A machine runs thousands of processes at most; the scan stops past this many descriptors of
// one process, so one process with a huge table cannot hold the error message up.
constexpr int kMaxDescriptorsPerProcess = 65536;

bool ParseProcessId(const char* pszName, uint32_t& nProcessId)
{
    if (*pszName == '\0') return false;
    uint64_t nValue = 0;
    for (const char* p = pszName; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9') return false;
        nValue = nValue * 10u + static_cast<uint64_t>(*p - '0');
        if (nValue > UINT32_MAX) return false;
    }
    nProcessId = static_cast<uint32_t>(nValue);
    return true;
}

std::string CommandName(const std::string& strProcessDir)
{
    std::ifstream file(strProcessDir + "/comm");
    std::string strName;
    std::getline(file, strName);
    if (strName.size() > kMaxCommandChars) strName.resize(kMaxCommandChars);
    return strName;
}

// The pseudo-terminal multiplexer (/dev/ptmx), whose descriptors are the master sides; and the
// majors of the slave sides, 256 slaves to a major.
constexpr unsigned kPtmxMajor = 5;
constexpr unsigned kPtmxMinor = 2;
constexpr unsigned kPtySlaveFirstMajor = 136;
constexpr unsigned kPtySlaveLastMajor = 143;
constexpr unsigned kPtySlavesPerMajor = 256;
// The line of a master's fdinfo that names its slave.
constexpr const char* kTtyIndexField = "tty-index:";

// The index of a pseudo-terminal slave (/dev/pts/N: N), or -1 for any other device.
long PtySlaveIndex(dev_t device)
{
    if (major(device) < kPtySlaveFirstMajor || major(device) > kPtySlaveLastMajor) return -1;
    return static_cast<long>((major(device) - kPtySlaveFirstMajor) * kPtySlavesPerMajor + minor(device));
}

// Whether the descriptor is the master side of slave nIndex: the program at the line's far end
// (a terminal emulator, a simulated instrument), not one that competes for its replies.
bool IsMasterOf(const std::string& strProcessDir, const char* pszFd, long nIndex)
{
    std::ifstream info(strProcessDir + "/fdinfo/" + pszFd);
    std::string strLine;
    for (int nLines = 0; nLines < 32 && std::getline(info, strLine); ++nLines) {
        if (strLine.rfind(kTtyIndexField, 0) != 0) continue;
        return std::strtol(strLine.c_str() + std::char_traits<char>::length(kTtyIndexField), nullptr, 10) == nIndex;
    }
    return false;
}

bool HoldsDevice(const std::string& strProcessDir, dev_t device)
{
    const std::string strFdDir = strProcessDir + "/fd";
    DIR* pDir = opendir(strFdDir.c_str());
    if (pDir == nullptr) return false;   // another user's process, or one that just ended
    bool bHolds = false;
    bool bFarEnd = false;
    int nSeen = 0;
    while (const dirent* pEntry = readdir(pDir)) {
        if (pEntry->d_name[0] == '.') continue;
        if (++nSeen > kMaxDescriptorsPerProcess) break;
        struct stat st {};
        const std::string strLink = strFdDir + "/" + pEntry->d_name;
        if (stat(strLink.c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) continue;
        if (st.st_rdev == device) bHolds = true;
        const long nIndex = PtySlaveIndex(device);
        if (nIndex >= 0 && major(st.st_rdev) == kPtmxMajor && minor(st.st_rdev) == kPtmxMinor &&
            IsMasterOf(strProcessDir, pEntry->d_name, nIndex)) {
            bFarEnd = true;
        }
    }
    closedir(pDir);
    return bHolds && !bFarEnd;
}
#endif

} // namespace

std::vector<DeviceHolder> DeviceHolders(const std::string& strDevicePath)
{
    std::vector<DeviceHolder> holders;
#ifdef __linux__
    // 1. The device's number: only a character device can be a serial port.
    //    A bare name is one under /dev, as the port opens it.
    const std::string strPath = strDevicePath.find('/') == std::string::npos ? "/dev/" + strDevicePath : strDevicePath;
    struct stat device {};
    if (stat(strPath.c_str(), &device) != 0 || !S_ISCHR(device.st_mode)) return holders;

    // 2. Every process but this one, whose descriptors the system lets this user see.
    DIR* pProc = opendir(kProcRoot);
    if (pProc == nullptr) return holders;
    const uint32_t nOwnId = OwnProcessId();
    while (const dirent* pEntry = readdir(pProc)) {
        uint32_t nProcessId = 0;
        if (!ParseProcessId(pEntry->d_name, nProcessId) || nProcessId == nOwnId) continue;
        const std::string strProcessDir = std::string(kProcRoot) + "/" + pEntry->d_name;
        if (HoldsDevice(strProcessDir, device.st_rdev)) holders.push_back({nProcessId, CommandName(strProcessDir)});
    }
    closedir(pProc);

    // 3. In a stable order, bounded.
    std::sort(holders.begin(), holders.end(),
              [](const DeviceHolder& a, const DeviceHolder& b) { return a.nProcessId < b.nProcessId; });
    if (holders.size() > kMaxDeviceHolders) holders.resize(kMaxDeviceHolders);
#else
    (void)strDevicePath;
#endif
    return holders;
}
