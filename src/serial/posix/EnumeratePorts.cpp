#include "serial/EnumeratePorts.h"

#include "serial/posix/PosixPortList.h"

namespace {

// Where the devices live and where the kernel describes each tty.
constexpr const char* kDeviceDir = "/dev";
constexpr const char* kTtyClassDir = "/sys/class/tty";

} // namespace

std::vector<SerialPortEntry> EnumeratePorts() { return ListPosixSerialPorts(kDeviceDir, kTtyClassDir); }
