#pragma once
// firmlift --check: the check before an upgrade (RunCheck) on the terminal. The report goes to
// standard output, one "key: value" a line; a key may come more than once (one line per file
// set aside). Any other end than "nothing against the upgrade" also puts its message on
// standard error, after "firmlift: ".

#include <string>

#include "app/RunCheck.h"
#include "app/console/ProgramArguments.h"

// The report's lines as printed.
std::string CheckReportText(const CheckReport& report);

// Runs the check with the options of the command line; returns the exit status. A port that
// cannot be a serial device is a usage error, reported before anything is read. Otherwise the
// run is written to the session log (strLogPath, or the default log when it is empty) as every
// run is: the exchange with the instrument, the report and the outcome; a message of a check
// that did not end well names the log.
int RunCheckMode(const ProgramOptions& options, const std::string& strLogPath);
