#pragma once
// The serial devices of a POSIX system (Linux device names) that a field engineer would pick,
// from a device directory and the kernel's tty class directory:
//
// - USB adapters: ttyUSB<n> (FTDI, Prolific, CP210x and the like), then ttyACM<n> (CDC-ACM);
// - on-board UARTs: ttyS<n> only when the kernel found a UART there (its "type" in the tty
//   class directory is not 0); a PC always has 32 ttyS placeholders, most with no UART;
// - ttyAMA<n>, the on-board UART of ARM boards.
//
// Sorted by that group order, then by the number. Each device with a link in the device
// directory's serial/by-id folder gets that link's name as its description. Only names of a
// known prefix followed by digits count; at most kMaxSerialPorts are listed.

#include <string>
#include <vector>

#include "serial/EnumeratePorts.h"

std::vector<SerialPortEntry> ListPosixSerialPorts(const std::string& strDeviceDir, const std::string& strTtyClassDir);
