#pragma once
// The serial ports the user can pick on the connection page. Each platform implements
// EnumeratePorts in one file of its own folder (serial/posix, serial/win32); nothing above
// this header knows which one runs.

#include <string>
#include <vector>

struct SerialPortEntry {
    // What is opened and stored as the port: a device path on POSIX ("/dev/ttyUSB0"),
    // "COM%d" on Windows.
    std::string strName;
    // A name to show beside it that stays the same across reboots and replugging (on Linux
    // the /dev/serial/by-id name of a USB adapter); empty when there is none.
    std::string strDescription;

    bool operator==(const SerialPortEntry&) const = default;
};

// The most ports ever listed (COM1 to COM257 on Windows).
constexpr size_t kMaxSerialPorts = 257;

// The usable serial ports, in a stable ascending order, at most kMaxSerialPorts. A port that
// disappears after the listing simply does not answer when it is used.
std::vector<SerialPortEntry> EnumeratePorts();
