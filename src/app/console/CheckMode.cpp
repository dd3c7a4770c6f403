#include "app/console/CheckMode.h"

#include <cstdio>

#include "session/CFirmliftApp.h"
#include "app/CSessionLogScope.h"
#include "session/CRuntime.h"
#include "ui/console/CCheckUserInterface.h"
#include "ui/console/CConsoleSignals.h"
#include "ui/console/ConsolePlatform.h"
#include "ui/console/SerialDevicePath.h"
#include "app/console/ReportLogProblem.h"

std::string CheckReportText(const CheckReport& report)
{
    std::string strText;
    for (const CheckReportLine& line : report.lines) strText += line.strKey + ": " + line.strValue + "\n";
    return strText;
}

int RunCheckMode(const ProgramOptions& options, const std::string& strLogPath)
{
    // The port named must be one before anything is read (the wizard's "port PATH" rule).
    std::string strReason;
    if (!options.strPort.empty() && !IsSerialDevicePath(options.strPort, strReason)) {
        std::fprintf(stderr, "firmlift: %s\n", strReason.c_str());
        return EXIT_USAGE;
    }

    // The seams: this system's port and services, and Ctrl-C as the quit request; the session
    // log around them, as for an upgrade.
    CConsoleSignals::Install();
    CCheckUserInterface ui;
    CRuntimeScope scope(nullptr, &ConsoleDeviceFactory(), &ui, &ConsolePlatformServices());
    CSessionLogScope sessionLog(strLogPath, ReportLogProblem);
    CFirmliftApp app;

    // The check, then its report.
    const CheckReport report =
        RunCheck({options.strPort, options.nBaudRate, options.nParity, options.nStopBits});
    ui.EndMotion();
    const std::string strReport = CheckReportText(report);
    sessionLog.Log().Note("report", strReport);
    std::fputs(strReport.c_str(), stdout);
    std::fflush(stdout);
    if (report.nExitStatus != EXIT_COMPLETED) {
        std::string strMessage = report.strMessage;
        while (!strMessage.empty() && (strMessage.back() == '\n' || strMessage.back() == ' ')) strMessage.pop_back();
        if (sessionLog.Log().IsOpen()) {
            strMessage += '\n';
            strMessage += CLoggingUserInterface::LogLine(sessionLog.Log().Path());
        }
        std::fprintf(stderr, "firmlift: %s\n", strMessage.c_str());
    }
    // Only a check with nothing against the upgrade ends with status 0: the outcome says so
    // instead of the upgrade's "completed".
    return sessionLog.EndRun(report.nExitStatus,
                             report.nExitStatus == EXIT_COMPLETED ? "checked: nothing against the upgrade" : nullptr);
}
