/*
 * Lists the serial ports as text or as one JSON array. RunListPortsMode finds the ports and logs
 * them; RunListPorts does the printing and can be called with any list.
 */
#include "app/console/ListPortsMode.h"

#include <cstdio>

#include "app/CSessionLogScope.h"
#include "session/CRuntime.h"
#include "ui/console/ConsolePlatform.h"
#include "ui/console/PortEntryText.h"
#include "app/console/ReportLogProblem.h"
#include "platform/CJsonWriter.h"

std::string PortListText(const std::vector<SerialPortEntry>& ports)
{
    std::string strText;
    for (size_t i = 0; i < ports.size(); ++i) strText += PortEntryText(i, ports[i]) + "\n";
    return strText;
}

std::string PortListJson(const std::vector<SerialPortEntry>& ports)
{
    CJsonWriter json;
    json.BeginArray();
    for (size_t i = 0; i < ports.size(); ++i) {
        json.BeginObject();
        // Numbers count from 1, so the entry at index 0 is number 1.
        json.Key("number").Integer(static_cast<int64_t>(i + 1));
        json.Key("port").String(ports[i].strName);
        json.Key("stable_name");
        if (ports[i].strDescription.empty()) json.Null();
        else json.String(ports[i].strDescription);
        json.EndObject();
    }
    json.EndArray();
    return json.Text();
}

int RunListPorts(const std::vector<SerialPortEntry>& ports, bool bJson)
{
    std::fputs(bJson ? (PortListJson(ports) + "\n").c_str() : PortListText(ports).c_str(), stdout);
    // Said on standard error, so with JSON standard output still holds a valid empty array.
    // Finding no port is not a failure: the status is 0 either way.
    if (ports.empty()) std::fputs("firmlift: no serial port found; a port can still be named by its path.\n", stderr);
    return 0;
}

int RunListPortsMode(const std::string& strLogPath, bool bJson)
{
    CRuntimeScope scope(nullptr, nullptr, nullptr, &ConsolePlatformServices());
    CSessionLogScope sessionLog(strLogPath, ReportLogProblem);
    const std::vector<SerialPortEntry> ports = EnumeratePorts();
    // Logged before printing, and as text even when the output is JSON.
    sessionLog.Log().Note("ports", ports.empty() ? std::string("none found") : PortListText(ports));
    return sessionLog.EndRun(RunListPorts(ports, bJson), "ports listed");
}
