// firmlift: the terminal wizard, or the run without a person at the keyboard (RunBatch.h).

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "session/CFirmliftApp.h"
#include "app/CSessionLogScope.h"
#include "app/HoldSavedDataFolder.h"
#include "app/InitInstance.h"
#include "engine/ArchiveFolder.h"
#include "engine/CSavedDataFolderLock.h"
#include "session/CRuntime.h"
#include "app/console/ArchiveMode.h"
#include "ui/console/CConsoleInput.h"
#include "ui/console/CConsoleOutput.h"
#include "ui/console/CConsoleSignals.h"
#include "ui/console/CConsoleUserInterface.h"
#include "ui/console/CConsoleWizard.h"
#include "app/console/CheckMode.h"
#include "ui/console/ConsolePlatform.h"
#include "app/console/ListPortsMode.h"
#include "app/console/ProgramArguments.h"
#include "app/console/ProgramName.h"
#include "app/console/ReportLogProblem.h"
#include "app/console/RunBatch.h"

namespace {

// The C runtime's descriptor of standard input.
constexpr int kStandardInput = 0;

// A folder named on the command line, as a full path; empty stays empty.
std::string AbsoluteFolder(const std::string& strFolder)
{
    if (strFolder.empty()) return strFolder;
    std::error_code error;
    const std::filesystem::path path = std::filesystem::absolute(strFolder, error);
    return error ? strFolder : path.string();
}

} // namespace

int main(int argc, char** argv)
{
    std::string strError;
    ProgramOptions options;
    std::string strLogPath;
    std::string strArchiveFolder;
    ProgramAction eAction = TakeLogArgument(argc, argv, strLogPath, strError);
    if (eAction != ACTION_USAGE_ERROR) eAction = TakeArchiveDirArgument(argc, argv, strArchiveFolder, strError);
    // Taken as a full path: the run without the wizard enters its setup folder.
    if (eAction != ACTION_USAGE_ERROR) SetArchiveFolderOption(AbsoluteFolder(strArchiveFolder));
    if (eAction != ACTION_USAGE_ERROR) eAction = ParseProgramArguments(argc, argv, options, strError);
    switch (eAction) {
    case ACTION_HELP:
        std::fputs(WithProgramName(ProgramHelp(), ProgramBaseName(argv[0])).c_str(), stdout);
        return 0;
    case ACTION_VERSION: {
        CRuntimeScope scope(nullptr, nullptr, nullptr, &ConsolePlatformServices());
        CFirmliftApp app;
        app.ReadVersionInfo();
        std::printf("%s %s\n", app.m_strProductName.c_str(), app.m_strFileVersion.c_str());
        return 0;
    }
    case ACTION_USAGE_ERROR:
        std::fprintf(stderr, "firmlift: %s\n%s", strError.c_str(), ProgramUsage().c_str());
        return kUsageExitStatus;
    case ACTION_CHECK:
        return RunCheckMode(options, strLogPath);
    case ACTION_LIST_PORTS:
        return RunListPortsMode(strLogPath);
    case ACTION_ARCHIVE:
        return RunArchiveMode(argc, argv, strLogPath);
    case ACTION_BATCH:
        return RunBatch(argc, argv, strLogPath);
    case ACTION_RUN:
        break;
    }

    CConsoleSignals::Install();
    CConsoleInput input(kStandardInput);
    CConsoleOutput output = CConsoleOutput::ForStandardOutput();
    CConsoleUserInterface ui(input, output);
    CRuntimeScope scope(nullptr, &ConsoleDeviceFactory(), &ui, &ConsolePlatformServices());
    // The folder of saved data is this run's alone until the process ends (the port is chosen
    // in the wizard). Another run in it stops this one before its session log there is touched:
    // the log is the holder's to write and to shorten.
    CSavedDataFolderLock folderLock;
    HoldSavedDataFolder(folderLock, std::string());

    CSessionLogScope sessionLog(strLogPath, ReportLogProblem);

    CFirmliftApp app;
    if (sessionLog.Log().IsOpen()) app.m_runRecord.strSessionLogPath = sessionLog.Log().Path();
    CConsoleWizard wizard(ui, input, output);
    const int nExitStatus = sessionLog.EndRun(InitInstance(wizard));
    // A cancelled run says what it changed, after the instrument's settings were set back.
    if (nExitStatus == EXIT_CANCELLED) ui.ReportCancelledRun(true);
    return nExitStatus;
}
