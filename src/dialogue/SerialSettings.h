#pragma once
// The line settings of one connection to the instrument, in the codes the serial port takes:
// parity 0 none, 1 odd, 2 even, 3 mark, 4 space; stop bits 0 one, 2 two (1, one and a half,
// is never produced); data bits always 8.

#include <string>

struct SerialSettings {
    // A port name: a device path on POSIX ("/dev/ttyUSB0"), "COM%d" on Windows. Empty until
    // the user picks a port; "None" when the page's lists change while no port is selected.
    std::string strPort;
    int nBaudRate = 9600;
    int nParity = 0;
    int nDataBits = 8;
    int nStopBits = 0;

    bool operator==(const SerialSettings&) const = default;
};
