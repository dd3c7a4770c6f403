#pragma once
// The command line of firmlift: nothing (run the wizard), --help or --version. Anything else is
// a usage error (exit status 2).

#include <string>

enum ProgramAction : int {
    ACTION_RUN,
    ACTION_HELP,
    ACTION_VERSION,
    ACTION_USAGE_ERROR,
    ACTION_BATCH,   // the run without the wizard (BatchOptions.h reads its arguments)
};

// Exit status of a usage error.
inline constexpr int kUsageExitStatus = 2;

ProgramAction ParseProgramArguments(int argc, const char* const* argv, std::string& strError);

// The --help text; strTempRule says where the temporary files are kept.
std::string ProgramHelp();
std::string ProgramUsage();
