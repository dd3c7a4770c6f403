#pragma once
// Serial ports typed by name at the connection page (port PATH), checked before they are
// taken: on POSIX a character device path, on Windows a COM port name (COM3, \\.\COM12) or
// another device the system knows.

#include <string>

// What a name that names no device ends with: where to see the names there are.
inline constexpr const char* kListPortsHint = "firmlift --list-ports lists the serial ports there are.";

// Whether the name can be a serial port; a short reason for the user when it cannot (a name
// of no device ends with kListPortsHint).
bool IsSerialDevicePath(const std::string& strPath, std::string& strReason);

// The full name of the device a path leads to (links followed on POSIX), or the path itself
// when it cannot be resolved.
std::string ResolveDevicePath(const std::string& strPath);
