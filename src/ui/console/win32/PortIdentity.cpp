/*
 * Brings the spellings of a port name to one form that can be compared, and creates a folder or
 * accepts one already there.
 */
#include "ui/console/PortIdentity.h"

#include <cctype>

#include <windows.h>

#include "platform/SystemError.h"
#include "platform/win32/WideText.h"
#include "serial/DeviceNamespacePrefix.h"

std::string PortIdentity(const std::string& strPort)
{
    // Device names are not case-sensitive, and COM12 and \\.\COM12 name one port.
    std::string strName = strPort.rfind(kDeviceNamespacePrefix, 0) == 0 ? strPort.substr(sizeof kDeviceNamespacePrefix - 1) : strPort;
    // Turns \\.\com12, its prefix cut off above, into COM12. The cast matters because toupper is
    // undefined for a negative char.
    for (char& c : strName) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return strName;
}

std::string PortStableName(const std::string& strPort) { return PortIdentity(strPort); }

// Creates the last folder of the path alone, so a missing parent fails with the system's text. The
// reason is written only on failure.
bool MakePrivateFolder(const std::string& strPath, std::string& strReason)
{
    const std::wstring strWidePath = WideFromUtf8(strPath);
    if (!::CreateDirectoryW(strWidePath.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS) {
        strReason = SystemErrorText(::GetLastError());
        return false;
    }
    // A folder, and not a link to one elsewhere.
    const DWORD dwAttributes = ::GetFileAttributesW(strWidePath.c_str());
    // ERROR_ALREADY_EXISTS comes for a plain file of that name too, so the attributes decide.
    if (dwAttributes == INVALID_FILE_ATTRIBUTES || (dwAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
        (dwAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        strReason = "it is a file or a link, not a folder";
        return false;
    }
    return true;
}
