#pragma once
// The run without a person at the keyboard, from its command line to its exit status (see
// BatchOptions.h for the options, CBatchFrontEnd.h for how the pages are driven and
// CBatchUserInterface.h for what is printed where).
//
// Before anything is opened: the command line (exit status 2 on a usage error, with the
// message and the usage on standard error), the port it names (2 when it is no serial device)
// and the setup folder (5 when it cannot be entered). Then start-up as for the wizard: the
// setup file and the image checked (5), the pages, the restore of the serial settings after
// them. With --json the result is the last line of standard output in every case.

#include <string>

// strLogPath: the session log (--log FILE), empty for the default one.
int RunBatch(int argc, const char* const* argv, const std::string& strLogPath);
