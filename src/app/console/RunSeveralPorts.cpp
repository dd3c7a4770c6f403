#include "app/console/RunSeveralPorts.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "session/CFirmliftApp.h"
#include "session/SetupKeys.h"
#include "identification/SystemListing.h"
#include "platform/CJsonWriter.h"
#include "platform/CPlatformServices.h"
#include "ui/CUserInterface.h"
#include "ui/console/BatchResult.h"
#include "ui/console/CConsoleOutput.h"
#include "ui/console/CConsoleSignals.h"
#include "ui/console/CPortLinesView.h"
#include "ui/console/CWorkerSupervisor.h"
#include "ui/console/ConsolePlatform.h"
#include "ui/console/PortIdentity.h"
#include "app/console/BatchUsageError.h"
#include "app/console/ProgramArguments.h"
#include "ui/console/SeveralPortsPlan.h"
#include "ui/console/WorkerProcess.h"
#include "ui/console/StandardDescriptors.h"
#include "ui/console/SupportReportHint.h"

namespace {

// A worker that writes nothing for this long hangs. The longest wait of an upgrade is the
// system listing's time limit, or four "Comm Timeout"s (a record the instrument programs into
// its flash is given two) with a slow setup; a margin on top. The download writes its progress
// at least every few seconds, and so does every other stage that takes long.
constexpr uint32_t kCommTimeoutsPerLongestWait = 4;
constexpr uint32_t kSilenceMarginMs = 30000;

uint32_t SilenceLimitMs(const BatchOptions& shared)
{
    CPlatformServices& platform = ConsolePlatformServices();
    const std::string strDir = shared.strSetupDir.empty() ? platform.GetWorkingDirectory() : shared.strSetupDir;
    const std::string strSetup = strDir + platform.PathSeparator() + CFirmliftApp::kSetupFileName;
    int nCommTimeout = platform.ReadProfileInt(CFirmliftApp::kSetupSection, SetupKeys::kKeyCommTimeout, CFirmliftApp::kDefaultCommTimeoutMs, strSetup);
    if (nCommTimeout <= 0) nCommTimeout = CFirmliftApp::kDefaultCommTimeoutMs;
    const uint64_t nLongest = std::max<uint64_t>(kListingTimeLimitMs, uint64_t{kCommTimeoutsPerLongestWait} * static_cast<uint32_t>(nCommTimeout));
    return static_cast<uint32_t>(std::min<uint64_t>(nLongest + kSilenceMarginMs, UINT32_MAX));
}

} // namespace

int RunSeveralPorts(int argc, const char* const* argv, const std::string& strLogPath)
{
    CConsoleOutput output = CConsoleOutput::ForStandardOutput();
    CConsoleOutput errors(kStandardErrorDescriptor, false, false);
    output.SetWrapping(false);
    errors.SetWrapping(false);

    // 1. The command line: every port and every shared option checked, no port opened yet.
    std::string strError;
    SeveralPortsPlan plan;
    if (!PlanSeveralPorts(argc, argv, plan, strError)) return BatchUsageError(argc, argv, strError, output, errors);

    CConsoleSignals::Install();
    CPlatformServices& platform = ConsolePlatformServices();
    const char cSeparator = platform.PathSeparator();
    const std::string strPortsDir = platform.GetTempDirectory() + kPortFoldersName;
    const std::string strProgram = OwnProgramPath(argc > 0 ? argv[0] : nullptr);
    // --quiet leaves standard output to the result: the lines per port go to standard error.
    const bool bQuiet = plan.shared.bQuiet;
    CConsoleOutput& shown = bQuiet ? errors : output;
    shown.WriteLine("Upgrading " + std::to_string(plan.ports.size()) + " instruments at once, each on its own port.");

    // 2. A worker per port, with a folder of its own for the saved data: a port without one is
    //    not started (the upgrade never starts without a place to keep the calibration).
    CPortLinesView view(shown, errors);
    CWorkerSupervisor supervisor(
        SilenceLimitMs(plan.shared), [](uint32_t ms) { WaitForWorkers(ms); },
        [] {
            if (!CConsoleSignals::QuitRequested()) return false;
            CConsoleSignals::ClearRequests();
            return true;
        },
        [&view](const std::vector<WorkerReport>& reports) { view.Show(reports); });
    std::string strPortsReason;
    const bool bPortsDir = MakePrivateFolder(strPortsDir, strPortsReason);
    for (const PortWork& port : plan.ports) {
        WorkerReport report;
        report.strPort = port.strTyped;
        report.strFolderPath = strPortsDir + cSeparator + port.strFolder;
        std::string strReason = strPortsReason;
        std::unique_ptr<CWorkerChannel> pWorker;
        if (bPortsDir && MakePrivateFolder(report.strFolderPath, strReason)) {
            pWorker = StartWorker(strProgram, WorkerArguments(plan, port, report.strFolderPath, strLogPath), strReason);
        } else {
            strReason = "the folder for its saved data " + report.strFolderPath + " cannot be used: " + strReason +
                        ". The upgrade does not start without a place to keep the calibration.";
        }
        if (pWorker == nullptr) report.errors.push_back(strReason);
        supervisor.Add(std::move(pWorker), std::move(report));
    }

    // 3. Watch them all until each has ended, drawing their lines; then the table, the outcome
    //    and the combined result.
    const std::vector<WorkerReport>& reports = supervisor.Run();
    view.Finish(reports);
    const int nExitStatus = CombinedExitStatus(reports);
    if (supervisor.InterruptsPassedOn() > 0) {
        shown.WriteLine("Interrupted: the request was passed on to every port's run, each of which ended as a run "
                         "of one port does (an upgrade under way finishes first).");
    }
    shown.WriteLine("");
    shown.Write(WorkerResultTable(reports));
    const std::string strHint = SupportReportHint(nExitStatus);
    if (!strHint.empty()) errors.WriteLine(strHint);
    errors.WriteLine(OutcomeLine(nExitStatus));
    if (plan.bJson) {
        output.WriteLine(CombinedResultJson(reports));
    } else if (bQuiet) {
        output.WriteLine(OutcomeLine(nExitStatus).substr(std::string("outcome: ").size()) + ", " +
                         std::to_string(reports.size()) + " ports");
    }
    return nExitStatus;
}
