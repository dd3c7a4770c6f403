#include "ui/console/CheckMode.h"

#include <cstdio>

#include "app/CFirmliftApp.h"
#include "platform/CRuntime.h"
#include "ui/console/CCheckUserInterface.h"
#include "ui/console/CConsoleSignals.h"
#include "ui/console/ConsolePlatform.h"
#include "ui/console/SerialDevicePath.h"

std::string CheckReportText(const CheckReport& report)
{
    std::string strText;
    for (const CheckReportLine& line : report.lines) strText += line.strKey + ": " + line.strValue + "\n";
    return strText;
}

int RunCheckMode(const ProgramOptions& options)
{
    // 1. The port named must be one before anything is read (the wizard's "port PATH" rule).
    std::string strReason;
    if (!options.strPort.empty() && !IsSerialDevicePath(options.strPort, strReason)) {
        std::fprintf(stderr, "firmlift: %s\n", strReason.c_str());
        return EXIT_USAGE;
    }

    // 2. The seams: this system's port and services, and Ctrl-C as the quit request.
    CConsoleSignals::Install();
    CCheckUserInterface ui;
    CRuntimeScope scope(nullptr, &ConsoleDeviceFactory(), &ui, &ConsolePlatformServices());
    CFirmliftApp app;

    // 3. The check, then its report.
    const CheckReport report =
        RunCheck({options.strPort, options.nBaudRate, options.nParity, options.nStopBits});
    std::fputs(CheckReportText(report).c_str(), stdout);
    std::fflush(stdout);
    if (report.nExitStatus != EXIT_COMPLETED) {
        std::string strMessage = report.strMessage;
        while (!strMessage.empty() && (strMessage.back() == '\n' || strMessage.back() == ' ')) strMessage.pop_back();
        std::fprintf(stderr, "firmlift: %s\n", strMessage.c_str());
    }
    return report.nExitStatus;
}
