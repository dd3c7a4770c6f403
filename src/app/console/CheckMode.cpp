/*
 * Runs the check and gives its report out in up to three places: standard output as text or JSON,
 * the session log as text, and standard error for the message of a check that did not complete.
 * RunCheckMode refuses a bad port first, then sets up the runtime, the log and the optional echo,
 * so that all of them are in place when RunCheck starts. Both formats are built from the same list
 * of report lines.
 */
#include "app/console/CheckMode.h"

#include <algorithm>
#include <cstdio>

#include "session/CFirmliftApp.h"
#include "app/CSessionLogScope.h"
#include "session/CRuntime.h"
#include "ui/console/CCheckUserInterface.h"
#include "ui/console/CConsoleSignals.h"
#include "ui/console/ConsolePlatform.h"
#include "ui/console/SerialDevicePath.h"
#include "app/console/ReportLogProblem.h"
#include "platform/CJsonWriter.h"
#include "ui/console/BatchResult.h"

namespace {

// The report's keys that may come more than once: a list in the JSON, empty for "none".
constexpr const char* kListKeys[] = {"set-aside calibration", "set-aside matrix"};
// Stands for an empty list: in a key of kListKeys it is left out of the JSON array, while under
// another key it stays an ordinary string.
constexpr const char* kNoneValue = "none";

// Turns blanks and hyphens into underscores, so "set-aside matrix" becomes "set_aside_matrix".
std::string JsonKey(std::string strKey)
{
    std::replace(strKey.begin(), strKey.end(), ' ', '_');
    std::replace(strKey.begin(), strKey.end(), '-', '_');
    return strKey;
}

} // namespace

std::string CheckReportText(const CheckReport& report)
{
    std::string strText;
    for (const CheckReportLine& line : report.lines) strText += line.strKey + ": " + line.strValue + "\n";
    return strText;
}

std::string CheckReportJson(const CheckReport& report, const std::string& strSessionLog)
{
    CJsonWriter json;
    json.BeginObject();
    json.Key("outcome").String(OutcomeName(report.nExitStatus));
    json.Key("exit_status").Integer(report.nExitStatus);
    json.Key("message");
    // A completed check gives null even if the report has a message.
    if (report.nExitStatus == EXIT_COMPLETED || report.strMessage.empty()) json.Null();
    else json.String(report.strMessage);
    json.Key("report").BeginObject();
    std::vector<std::string> written;
    for (const CheckReportLine& line : report.lines) {
        // A JSON object should hold a key once, so later lines with a key already written are
        // skipped. For a key outside kListKeys this means that its first value stands.
        if (std::find(written.begin(), written.end(), line.strKey) != written.end()) continue;
        written.push_back(line.strKey);
        json.Key(JsonKey(line.strKey));
        const bool bList = std::any_of(std::begin(kListKeys), std::end(kListKeys),
                                       [&line](const char* pszKey) { return line.strKey == pszKey; });
        if (!bList) {
            json.String(line.strValue);
            continue;
        }
        json.BeginArray();
        // Gathers all values of the key at the place of its first line: two "set-aside matrix"
        // lines with a and b give ["a","b"], and a single "none" gives [].
        for (const CheckReportLine& same : report.lines) {
            if (same.strKey == line.strKey && same.strValue != kNoneValue) json.String(same.strValue);
        }
        json.EndArray();
    }
    json.EndObject();
    json.Key("session_log");
    if (strSessionLog.empty()) json.Null();
    else json.String(strSessionLog);
    json.EndObject();
    return json.Text();
}

int RunCheckMode(const ProgramOptions& options, const std::string& strLogPath, bool bJson, int nVerbosity)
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
    if (nVerbosity > 0) {
        // The echo goes to standard error, so standard output still holds only the report, and it
        // is set before RunCheck so that the exchange is shown as it happens.
        sessionLog.Log().SetEcho([](const std::string& strLine) { std::fprintf(stderr, "%s%s\n", kExchangePrefix, strLine.c_str()); },
                                 nVerbosity);
    }
    CFirmliftApp app;

    // The check, then its report.
    const CheckReport report =
        RunCheck({options.strPort, options.nBaudRate, options.nParity, options.nStopBits});
    ui.EndMotion();
    const std::string strReport = CheckReportText(report);
    // The log gets the text form even when JSON is printed.
    sessionLog.Log().Note("report", strReport);
    const std::string strLogFile = sessionLog.Log().IsOpen() ? sessionLog.Log().Path() : std::string();
    // The joined JSON text is a temporary that lives until fputs has returned, so its c_str() is
    // still valid there.
    std::fputs(bJson ? (CheckReportJson(report, strLogFile) + "\n").c_str() : strReport.c_str(), stdout);
    std::fflush(stdout);
    if (report.nExitStatus != EXIT_COMPLETED) {
        // Line ends and blanks at the end are taken off a copy, so the log's line follows directly
        // with no empty line between.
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
