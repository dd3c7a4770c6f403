#include "app/console/RunBatch.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "session/CFirmliftApp.h"
#include "app/CSessionLogScope.h"
#include "app/HoldSavedDataFolder.h"
#include "app/InitInstance.h"
#include "engine/CSavedDataFolderLock.h"
#include "session/CRuntime.h"
#include "platform/CTempDirectoryOverride.h"
#include "platform/Utf8Path.h"
#include "ui/console/BatchOptions.h"
#include "ui/console/BatchResult.h"
#include "ui/console/CBatchFrontEnd.h"
#include "ui/console/CBatchUserInterface.h"
#include "ui/console/CConsoleOutput.h"
#include "ui/console/CConsoleSignals.h"
#include "ui/console/ConsolePlatform.h"
#include "ui/console/PortIdentity.h"
#include "app/console/BatchUsageError.h"
#include "app/console/ProgramArguments.h"
#include "app/console/RunSeveralPorts.h"
#include "ui/console/SeveralPortsPlan.h"
#include "ui/console/TypedPortName.h"
#include "ui/console/StandardDescriptors.h"

int RunBatch(int argc, const char* const* argv, const std::string& strLogPath)
{
    // Several ports: a worker run of this program per port, under a supervisor.
    if (CountPortOptions(argc, argv) > 1) return RunSeveralPorts(argc, argv, strLogPath);

    CConsoleOutput output(kStandardOutputDescriptor, false, false);
    CConsoleOutput errors(kStandardErrorDescriptor, false, false);
    // Usage errors are printed before the user interface exists: their lines stay whole too.
    output.SetWrapping(false);
    errors.SetWrapping(false);

    // 1. The command line, and the port it names: nothing is opened for a wrong one.
    BatchOptions options;
    std::string strError;
    if (!ParseBatchArguments(argc, argv, options, strError)) return BatchUsageError(argc, argv, strError, output, errors);
    std::string strPort;
    std::string strPortNote;
    if (!TakeTypedPort(options.strPort, strPort, strPortNote)) {
        return BatchUsageError(argc, argv, "--port " + options.strPort + ": " + strPortNote, output, errors);
    }

    CConsoleSignals::Install();
    CBatchUserInterface ui(options, output, errors);
    if (!strPortNote.empty()) ui.Say(strPortNote);

    // 2. A folder of its own for the saved data (a worker of a run of several ports): named
    //    before the setup folder is entered, so that a relative name means what was typed.
    std::optional<CTempDirectoryOverride> tempDirectory;
    if (!options.strTempDir.empty()) {
        std::error_code error;
        const std::filesystem::path folder = std::filesystem::absolute(PathFromUtf8(options.strTempDir), error);
        std::string strReason = error ? error.message() : std::string();
        if (error || !MakePrivateFolder(Utf8FromPath(folder), strReason)) {
            ui.ShowError("The folder for the saved data " + options.strTempDir + " cannot be used: " + strReason +
                         "\n\nThe upgrade does not start without a place to keep the calibration. Nothing has "
                         "been sent to the instrument.");
            ui.ReportEnd(EXIT_BAD_SETUP);
            return EXIT_BAD_SETUP;
        }
        tempDirectory.emplace(ConsolePlatformServices(), Utf8FromPath(folder));
    }

    // 3. The setup folder is where start-up finds setup.ini, the image and README.TXT.
    if (!options.strSetupDir.empty()) {
        std::error_code error;
        std::filesystem::current_path(PathFromUtf8(options.strSetupDir), error);
        if (error) {
            ui.ShowError("The setup folder " + options.strSetupDir + " cannot be used: " + error.message() +
                         ".\n\nNothing has been sent to the instrument.");
            ui.ReportEnd(EXIT_BAD_SETUP);
            return EXIT_BAD_SETUP;
        }
    }

    // 4. The seams; then the folder of saved data (a worker's: its port's own), this run's alone
    //    until the process ends. Another run in it stops this one before the port is opened,
    //    and before its session log there is touched: the log is the holder's to write and to
    //    shorten.
    CPlatformServices& platform = tempDirectory ? static_cast<CPlatformServices&>(*tempDirectory) : ConsolePlatformServices();
    CRuntimeScope scope(nullptr, &ConsoleDeviceFactory(), &ui, &platform);
    CSavedDataFolderLock folderLock;
    HoldSavedDataFolder(folderLock, strPort);

    // 5. The session log, as for the wizard: a log that cannot be written is said once on
    //    standard error and the run goes on.
    //    Its line carries the "error:" prefix, as every line a script reads on standard error does.
    CSessionLogScope sessionLog(strLogPath, [&errors](const std::string& strText) { errors.WriteLine(kErrorPrefix + strText); });
    if (sessionLog.Log().IsOpen()) ui.NoteSessionLog(sessionLog.Log().Path());
    // --verbose: the exchange as the log takes it, on standard error for the person watching.
    if (options.nVerbosity > 0) {
        sessionLog.Log().SetEcho([&errors](const std::string& strLine) { errors.WriteLine(kExchangePrefix + strLine); },
                                 options.nVerbosity);
    }
    CFirmliftApp app;
    CBatchFrontEnd frontEnd(options, strPort, ui);

    // 6. Start-up with the pages driven from the options; how it ended is the run's outcome,
    //    unless the front end knows better (a connection that never came about has failed).
    int nExitStatus = InitInstance(frontEnd);
    if (frontEnd.EndStatus() >= 0 && nExitStatus != EXIT_COMPLETED) nExitStatus = frontEnd.EndStatus();
    nExitStatus = sessionLog.EndRun(nExitStatus);
    ui.ReportEnd(nExitStatus);
    return nExitStatus;
}
