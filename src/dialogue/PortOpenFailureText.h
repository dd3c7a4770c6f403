#pragma once
// What the user reads when a serial port cannot be opened: the system's own reason as it gives
// it, and on a line of its own the next step where one is known (a port the user may not open).

#include <cstdint>
#include <string>

std::string PortOpenFailureText(const std::string& strPort, uint32_t dwError);
