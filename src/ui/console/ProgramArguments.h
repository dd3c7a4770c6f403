#pragma once
// The command line of firmlift: nothing (run the wizard), --help or --version, and --log FILE
// with any of them. Anything else is a usage error (exit status 2).

#include <string>

enum ProgramAction : int {
    ACTION_RUN,
    ACTION_HELP,
    ACTION_VERSION,
    ACTION_USAGE_ERROR,
};

// Exit status of a usage error.
inline constexpr int kUsageExitStatus = 2;

ProgramAction ParseProgramArguments(int argc, const char* const* argv, std::string& strError);

// Takes "--log FILE" (or "--log=FILE") out of the command line, leaving the rest in argv for
// ParseProgramArguments, and gives FILE in strLogPath (empty when the option is not there).
// ACTION_USAGE_ERROR, with strError, for --log without a file name (a missing or empty one, or
// one that begins with '-') and for --log given twice; ACTION_RUN otherwise.
ProgramAction TakeLogArgument(int& argc, char** argv, std::string& strLogPath, std::string& strError);

// The --help text; strTempRule says where the temporary files are kept.
std::string ProgramHelp();
std::string ProgramUsage();
