// The Windows port list: COM1 to COM257 in ascending order, each listed when the system has a
// default configuration for it and its device can be opened.

#include "serial/EnumeratePorts.h"

#include <cstdio>

#include <windows.h>

#include "serial/DeviceNamespacePrefix.h"

namespace {

// The highest port number the listing tries.
constexpr int kHighestPortNumber = 257;

// True when the system knows a default configuration for the port name.
bool HasDefaultConfig(const char* pszName)
{
    // The configuration record carries provider data after its fixed part; room for it.
    alignas(COMMCONFIG) unsigned char abyConfig[sizeof(COMMCONFIG) + 256] = {};
    COMMCONFIG* pConfig = reinterpret_cast<COMMCONFIG*>(abyConfig);
    DWORD dwSize = sizeof abyConfig;
    pConfig->dwSize = dwSize;
    return ::GetDefaultCommConfigA(pszName, pConfig, &dwSize) != FALSE;
}

// True when the port's device exists and can be opened (no access asked, no sharing).
bool DeviceOpens(const char* pszDevice)
{
    HANDLE hDevice = ::CreateFileA(pszDevice, 0, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (hDevice == INVALID_HANDLE_VALUE) return false;
    ::CloseHandle(hDevice);
    return true;
}

} // namespace

std::vector<SerialPortEntry> EnumeratePorts()
{
    std::vector<SerialPortEntry> ports;
    for (int nPort = 1; nPort <= kHighestPortNumber && ports.size() < kMaxSerialPorts; ++nPort) {
        char szName[16];
        char szDevice[24];
        std::snprintf(szName, sizeof szName, "COM%d", nPort);
        std::snprintf(szDevice, sizeof szDevice, "%s%s", kDeviceNamespacePrefix, szName);
        if (HasDefaultConfig(szName) && DeviceOpens(szDevice)) ports.push_back({szName, ""});
    }
    return ports;
}
