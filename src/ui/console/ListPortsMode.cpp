/*
 * Prints the numbered list on standard output and the note on an empty one on standard error, so a
 * script reading the list gets no stray line; both cases return 0.
 */
#include "ui/console/ListPortsMode.h"

#include <cstdio>

#include "ui/console/PortEntryText.h"

std::string PortListText(const std::vector<SerialPortEntry>& ports)
{
    std::string strText;
    for (size_t i = 0; i < ports.size(); ++i) strText += PortEntryText(i, ports[i]) + "\n";
    return strText;
}

int RunListPorts(const std::vector<SerialPortEntry>& ports)
{
    std::fputs(PortListText(ports).c_str(), stdout);
    if (ports.empty()) std::fputs("firmlift: no serial port found; a port can still be named by its path.\n", stderr);
    return 0;
}
