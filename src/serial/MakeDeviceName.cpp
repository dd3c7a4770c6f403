#include "serial/CSerial.h"
#include "serial/DeviceNamespacePrefix.h"

// Port names numbered 10 and up need the "\\.\" device-namespace prefix on Windows; lower
// numbers and names that already carry the prefix are used as they are. The number is the
// decimal value from the first digit of the name (0 when there is none). A POSIX device path
// (a name holding '/') is a path already and is used unchanged.
std::string CSerial::MakeDeviceName(const std::string& strPort)
{
    if (strPort.find('/') != std::string::npos) return strPort;
    long nNumber = 0;
    const size_t nFirstDigit = strPort.find_first_of("0123456789");
    if (nFirstDigit != std::string::npos) {
        // Bounded conversion: stops at the first non-digit and saturates on absurd lengths.
        for (size_t i = nFirstDigit; i < strPort.size() && strPort[i] >= '0' && strPort[i] <= '9'; ++i) {
            if (nNumber < 100000) nNumber = nNumber * 10 + (strPort[i] - '0');
        }
    }
    if (strPort.find(kDeviceNamespacePrefix) == std::string::npos && nNumber >= 10) {
        return kDeviceNamespacePrefix + strPort;
    }
    return strPort;
}
