#include "ui/console/TypedPortName.h"

#include "dialogue/CNautrecSerialCommand.h"
#include "ui/console/SerialDevicePath.h"

bool TakeTypedPort(const std::string& strTyped, std::string& strPort, std::string& strMessage)
{
    strMessage.clear();
    if (!IsSerialDevicePath(strTyped, strMessage)) return false;
    // The command channel keeps only the first 25 characters of a port name: a longer path
    // (a link such as /dev/serial/by-id/...) is taken as the device it leads to.
    strPort = strTyped;
    if (strPort.size() > static_cast<size_t>(CNautrecSerialCommand::kPortNameMax)) {
        strPort = ResolveDevicePath(strTyped);
        if (strPort.size() > static_cast<size_t>(CNautrecSerialCommand::kPortNameMax)) {
            strMessage = "The device path is too long (at most " +
                         std::to_string(CNautrecSerialCommand::kPortNameMax) + " characters): " + strTyped;
            return false;
        }
        strMessage = strTyped + " is " + strPort + ".";
    }
    return true;
}
