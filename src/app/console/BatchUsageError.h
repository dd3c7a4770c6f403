#pragma once
// A wrong command line of the run without a person at the keyboard (one port or several): the
// message and the usage on standard error, and with --json the result on standard output, so a
// script reads exit status 2 and the reason alike.

#include <string>

class CConsoleOutput;

int BatchUsageError(int argc, const char* const* argv, const std::string& strError, CConsoleOutput& output,
                    CConsoleOutput& errors);
