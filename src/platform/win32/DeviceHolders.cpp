// Windows opens a serial port for one program at a time: a port held by another program does
// not open at all (access denied), so no holder is ever named here.

#include "platform/DeviceHolders.h"

std::vector<DeviceHolder> DeviceHolders(const std::string& /*strDevicePath*/)
{
    return {};
}
