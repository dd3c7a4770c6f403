#pragma once
// firmlift --list-ports: the serial ports the connection page lists, one a line as the page
// shows them (PortEntryText), so that a script or a person can pick one for --check or for the
// page's "port N".

#include <string>
#include <vector>

#include "serial/EnumeratePorts.h"

// The lines printed for the ports, each ended by a line feed; empty when there is none.
std::string PortListText(const std::vector<SerialPortEntry>& ports);

// The ports as one JSON line, without its line end: a list of {"number", "port", "stable_name"}
// (null when the system gives none), numbered as the connection page numbers them.
std::string PortListJson(const std::vector<SerialPortEntry>& ports);

// Prints the list of ports on standard output, as lines or (bJson) one JSON line; when there is
// none, says so on standard error. Returns the exit status: 0.
int RunListPorts(const std::vector<SerialPortEntry>& ports, bool bJson = false);

// firmlift --list-ports: the ports of this system (EnumeratePorts) printed by RunListPorts, and
// written to the session log (strLogPath, or the default log when it is empty) as every run is.
int RunListPortsMode(const std::string& strLogPath, bool bJson = false);
