// firmlift: the terminal wizard, or the run without a person at the keyboard (RunBatch.h).

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "session/CFirmliftApp.h"
#include "app/CSessionLogScope.h"
#include "app/HoldSavedDataFolder.h"
#include "app/InitInstance.h"
#include "app/SessionLogCommandLine.h"
#include "engine/ArchiveFolder.h"
#include "engine/CSavedDataFolderLock.h"
#include "platform/Utf8Arguments.h"
#include "platform/Utf8Path.h"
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
#include "app/console/ReportMode.h"
#include "app/console/ReportLogProblem.h"
#include "app/console/RunBatch.h"
#include "app/console/BatchUsageError.h"
#include "app/console/OptionTable.h"
#include "ui/console/StandardDescriptors.h"

namespace {

// The C runtime's descriptor of standard input.
constexpr int kStandardInput = 0;

// A folder named on the command line, as a full path; empty stays empty.
std::string AbsoluteFolder(const std::string& strFolder)
{
    if (strFolder.empty()) return strFolder;
    std::error_code error;
    const std::filesystem::path path = std::filesystem::absolute(PathFromUtf8(strFolder), error);
    return error ? strFolder : Utf8FromPath(path);
}

// The command line as the mode reads it: the program, then the options given but those left out.
std::vector<std::string> ModeArguments(const char* pszProgram, const CommandLine& line,
                                       const std::vector<OptionId>& leftOut)
{
    std::vector<std::string> args{pszProgram != nullptr ? pszProgram : "firmlift"};
    const std::vector<std::string> given = line.Arguments(leftOut);
    args.insert(args.end(), given.begin(), given.end());
    return args;
}

std::vector<const char*> ArgumentPointers(const std::vector<std::string>& args)
{
    std::vector<const char*> pointers;
    for (const std::string& strArg : args) pointers.push_back(strArg.c_str());
    return pointers;
}

} // namespace

int main(int argc, char** argv)
{
    // Every argument as UTF-8, as every path inside the program is (a folder in any script).
    UseUtf8Arguments(argc, argv);
    SetSessionLogCommandLine(argc, argv);
    // 1. The command line, read once against the option table: a mistake is one line on
    //    standard error (and the result with --json), before anything is opened.
    CommandLine line;
    if (!ParseCommandLine(argc, argv, line)) {
        CConsoleOutput output(kStandardOutputDescriptor, false, false);
        CConsoleOutput errors(kStandardErrorDescriptor, false, false);
        output.SetWrapping(false);
        errors.SetWrapping(false);
        return BatchUsageError(argc, argv, line.strError, output, errors);
    }
    const std::string strLogPath = line.Value(OPTION_LOG);
    // Taken as a full path: the run without the wizard enters its setup folder.
    SetArchiveFolderOption(AbsoluteFolder(line.Value(OPTION_ARCHIVE_DIR)));

    // 2. The mode.
    switch (ProgramActionOf(line)) {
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
        return kUsageExitStatus;
    case ACTION_CHECK:
        return RunCheckMode(ProgramOptionsOf(line), strLogPath, line.Has(OPTION_JSON), line.nCount[OPTION_VERBOSE]);
    case ACTION_LIST_PORTS:
        return RunListPortsMode(strLogPath, line.Has(OPTION_JSON));
    case ACTION_ARCHIVE: {
        const std::vector<std::string> args = ModeArguments(
            argv[0], line, {OPTION_LOG, OPTION_ARCHIVE_DIR, OPTION_JSON, OPTION_QUIET, OPTION_VERBOSE});
        const std::vector<const char*> pointers = ArgumentPointers(args);
        return RunArchiveMode(static_cast<int>(pointers.size()), pointers.data(), strLogPath, line.Has(OPTION_JSON));
    }
    case ACTION_BATCH: {
        const std::vector<std::string> args = ModeArguments(argv[0], line, {OPTION_LOG, OPTION_ARCHIVE_DIR});
        const std::vector<const char*> pointers = ArgumentPointers(args);
        return RunBatch(static_cast<int>(pointers.size()), pointers.data(), strLogPath);
    }
    case ACTION_REPORT:
        return RunReportMode(line.Value(OPTION_REPORT), strLogPath, line.Value(OPTION_SERIAL));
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
    ui.ReportRunEnd(nExitStatus);
    return nExitStatus;
}
