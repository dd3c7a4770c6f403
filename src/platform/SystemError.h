#pragma once
// The calling thread's last operating-system error code and its text: errno and strerror on
// POSIX, GetLastError, SetLastError and FormatMessageA on Windows. The device layer reads the
// last error after every port call, and the port sets its own codes through it so that they
// are recorded the same way.

#include <cstdint>
#include <string>

// The thread's last error code (0 for none).
uint32_t GetLastSystemError();

// Replaces the thread's last error code.
void SetLastSystemError(uint32_t dwCode);

// What a failed open of a port tells the user to do next depends on why it failed: a device
// name that names no device, or a device that another program holds for its own use.
bool IsNoSuchDeviceError(uint32_t dwCode);
bool IsDeviceInUseError(uint32_t dwCode);

// The system's text for a code, in the user's default language; empty when the system has no
// text for it. Leaves the thread's last error as it was.
std::string SystemErrorText(uint32_t dwCode);
