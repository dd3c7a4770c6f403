#pragma once
// One port as the connection page lists it on the terminal, and as --list-ports prints it: its
// number in the list, its name, and its stable name in parentheses when it has one
// ("1) /dev/ttyUSB0  (usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0)").

#include <cstddef>
#include <string>

#include "serial/EnumeratePorts.h"

// nIndex counts from 0; the text numbers from 1, as "port N" takes it.
std::string PortEntryText(size_t nIndex, const SerialPortEntry& entry);
