#include "ui/console/SerialDevicePath.h"

#include <vector>

#include <windows.h>

#include "platform/SystemError.h"
#include "serial/DeviceNamespacePrefix.h"

namespace {

// The name to open: a bare name (COM3, or another device such as a USB adapter's) is looked up
// among the devices; a path is taken as it is.
std::string DeviceName(const std::string& strPath)
{
    if (strPath.rfind(kDeviceNamespacePrefix, 0) == 0) return strPath;
    if (strPath.find_first_of("\\/:") != std::string::npos) return strPath;
    return kDeviceNamespacePrefix + strPath;
}

// The system's text for an error, without the full stop and line end it ends with.
std::string ErrorText(DWORD dwError)
{
    std::string strText = SystemErrorText(dwError);
    while (!strText.empty() && (strText.back() == '.' || strText.back() == ' ')) strText.pop_back();
    return strText.empty() ? "error " + std::to_string(dwError) : strText;
}

} // namespace

bool IsSerialDevicePath(const std::string& strPath, std::string& strReason)
{
    // 1. A folder is no port (and would not open without access below).
    const DWORD dwAttributes = ::GetFileAttributesA(strPath.c_str());
    if (dwAttributes != INVALID_FILE_ATTRIBUTES && (dwAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        strReason = strPath + " is not a serial device.";
        return false;
    }

    // 2. Opened without access, as the port list looks at ports: a character device is taken.
    HANDLE hDevice = ::CreateFileA(DeviceName(strPath).c_str(), 0, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (hDevice != INVALID_HANDLE_VALUE) {
        const DWORD dwType = ::GetFileType(hDevice);
        ::CloseHandle(hDevice);
        if (dwType == FILE_TYPE_CHAR) return true;
        strReason = strPath + " is not a serial device.";
        return false;
    }

    // 3. A port in use by another program is still a port: connecting says it is busy.
    const DWORD dwError = ::GetLastError();
    if (dwError == ERROR_ACCESS_DENIED || dwError == ERROR_SHARING_VIOLATION) return true;

    // 4. No device of that name: a file of that name is no port either.
    strReason = dwAttributes != INVALID_FILE_ATTRIBUTES
                    ? strPath + " is not a serial device."
                    : strPath + ": " + ErrorText(dwError) + ". " + kListPortsHint;
    return false;
}

std::string ResolveDevicePath(const std::string& strPath)
{
    const DWORD dwNeeded = ::GetFullPathNameA(strPath.c_str(), 0, nullptr, nullptr);
    if (dwNeeded == 0) return strPath;
    std::vector<char> buffer(dwNeeded + 1, '\0');
    const DWORD dwLength = ::GetFullPathNameA(strPath.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
    if (dwLength == 0 || dwLength >= buffer.size()) return strPath;
    return std::string(buffer.data(), dwLength);
}
