#pragma once
// Telling ports apart when several are upgraded at once: two names of one device (a link and
// the device it leads to, COM3 and \\.\COM3) are one port, and each port has a name that stays
// the same across reboots and replugging where the system gives one, from which the folder of
// its saved data is named. Each platform implements these in its own folder.

#include <string>

// The device a port name leads to: the same text for every name of one device.
std::string PortIdentity(const std::string& strPort);

// The port's stable name: on POSIX its /dev/serial/by-id name when it has one, else the link it
// was given by, else the device path below /dev; on Windows the COM name. Never empty for a
// non-empty port.
std::string PortStableName(const std::string& strPort);

// Makes strPath a folder of the user's own for saved calibration (created when missing; on
// POSIX mode 0700, never a symbolic link or another user's folder). False with the reason
// (without the path).
bool MakePrivateFolder(const std::string& strPath, std::string& strReason);
