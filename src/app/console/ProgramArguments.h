#pragma once
// The command line of firmlift, read against the option table (OptionTable.h): the action of
// its mode, and the values of the check's options. Anything else is a usage error (exit
// status 2), reported as one line and where to read more (UsageErrorText).

#include <cstdint>
#include <string>

#include "app/console/OptionTable.h"

enum ProgramAction : int {
    ACTION_RUN,
    ACTION_HELP,
    ACTION_VERSION,
    ACTION_USAGE_ERROR,
    ACTION_CHECK,        // --check [--port PORT [--baud RATE] [--parity NAME] [--stop 1|2]]
    ACTION_LIST_PORTS,   // --list-ports
    ACTION_BATCH,        // the run without the wizard (BatchOptions.h reads its arguments)
    ACTION_ARCHIVE,      // --archive, --history or --restore (ArchiveMode.h reads their arguments)
    ACTION_REPORT,       // --report [FILE]: a bundle for support (RunReportMode)
};

// The values the options give; what an option leaves out keeps its default.
struct ProgramOptions {
    std::string strPort;     // --port: a port name or device path; empty when not given
    int32_t nBaudRate = 0;   // --baud: one of the connection page's rates; 0 when not given
    int32_t nParity = 0;     // --parity: a parity code (0 none, 1 odd, 2 even, 3 mark, 4 space)
    int32_t nStopBits = 0;   // --stop: a stop-bits code (0 one, 2 two)
};

// Exit status of a usage error.
inline constexpr int kUsageExitStatus = 2;

ProgramAction ParseProgramArguments(int argc, const char* const* argv, std::string& strError);
// The same, with the values of the options that take one (--port, --baud, --parity, --stop)
// into options. A missing or wrong value, an option given twice, a line setting without
// --check and --port, or --list-ports with anything else is a usage error.
ProgramAction ParseProgramArguments(int argc, const char* const* argv, ProgramOptions& options, std::string& strError);

// The action of a command line read without error, and the values of its port options.
ProgramAction ProgramActionOf(const CommandLine& line);
ProgramOptions ProgramOptionsOf(const CommandLine& line);

// What a usage error prints on standard error: the line at fault and where to read more.
std::string UsageErrorText(const std::string& strError);

// Takes "--log FILE" (or "--log=FILE") out of the command line, leaving the rest in argv for
// ParseProgramArguments, and gives FILE in strLogPath (empty when the option is not there).
// ACTION_USAGE_ERROR, with strError, for --log without a file name (a missing or empty one, or
// one that begins with '-') and for --log given twice; ACTION_RUN otherwise.
ProgramAction TakeLogArgument(int& argc, char** argv, std::string& strLogPath, std::string& strError);

// One of the line options --port, --baud, --parity, --stop with its value into options: 1 when
// taken, 0 with strError for a wrong value, -1 when strName is none of them.
int ParseLineOption(const std::string& strName, const std::string& strValue, ProgramOptions& options,
                    std::string& strError);

// Takes "--archive-dir DIR" (or "--archive-dir=DIR") out of the command line as TakeLogArgument
// takes --log, and gives DIR in strFolder (empty when the option is not there).
ProgramAction TakeArchiveDirArgument(int& argc, char** argv, std::string& strFolder, std::string& strError);

// The --help text (at most 80 columns), and its first lines: how each mode is started.
std::string ProgramHelp();
std::string ProgramUsage();
