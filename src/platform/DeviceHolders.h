#pragma once
// The other processes that have a device open, as far as the system can tell: on Linux every
// process whose open files (/proc/PID/fd) include the device; elsewhere none can be told. A
// port held open by a forgotten terminal program opens without a fault, and every reply is
// then shared with that program, so an instrument that seems silent is named with its holder.

#include <cstdint>
#include <string>
#include <vector>

struct DeviceHolder {
    uint32_t nProcessId = 0;
    std::string strProgram;   // the process's command name; empty when it cannot be read
};

// The processes other than this one that hold strDevicePath open, in process-id order; at most
// kMaxDeviceHolders of them.
inline constexpr size_t kMaxDeviceHolders = 8;
std::vector<DeviceHolder> DeviceHolders(const std::string& strDevicePath);

// "screen (process 4711), cat (process 4712)", or empty for none.
std::string DeviceHoldersText(const std::vector<DeviceHolder>& holders);
