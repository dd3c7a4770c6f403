#include "app/console/ListPortsMode.h"

#include <cstdio>

#include "app/CSessionLogScope.h"
#include "session/CRuntime.h"
#include "ui/console/ConsolePlatform.h"
#include "ui/console/PortEntryText.h"
#include "app/console/ReportLogProblem.h"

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

int RunListPortsMode(const std::string& strLogPath)
{
    CRuntimeScope scope(nullptr, nullptr, nullptr, &ConsolePlatformServices());
    CSessionLogScope sessionLog(strLogPath, ReportLogProblem);
    const std::vector<SerialPortEntry> ports = EnumeratePorts();
    sessionLog.Log().Note("ports", ports.empty() ? std::string("none found") : PortListText(ports));
    return sessionLog.EndRun(RunListPorts(ports), "ports listed");
}
