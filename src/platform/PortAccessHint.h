#pragma once
// The next step for a serial port the system refuses to open for this user. On Linux a serial
// device belongs to a group (usually dialout) whose members alone may open it; a user outside
// it gets "Permission denied" and nothing says what to do about it.

#include <cstdint>
#include <string>

// One line naming the device's group and how to join it when dwError is the system's "access
// denied" for opening strPath; empty for any other error, and where the system has no such rule.
std::string PortAccessHint(uint32_t dwError, const std::string& strPath);
