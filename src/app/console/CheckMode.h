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

// The report as one JSON line (--check --json), without its line end: "outcome", "exit_status",
// "message" (null when none), "report" (each key with its blanks as '_', its value a string; the
// keys of files set aside, which may come more than once, a list) and "session_log" (null when
// none was written).
std::string CheckReportJson(const CheckReport& report, const std::string& strSessionLog);

// Runs the check with the options of the command line; returns the exit status. A port that
// cannot be a serial device is a usage error, reported before anything is read. Otherwise the
// run is written to the session log (strLogPath, or the default log when it is empty) as every
// run is: the exchange with the instrument, the report and the outcome; a message of a check
// that did not end well names the log.
// With bJson standard output holds only the report's JSON line.
// nVerbosity (--verbose): the session log's lines on standard error as they are written.
int RunCheckMode(const ProgramOptions& options, const std::string& strLogPath, bool bJson = false, int nVerbosity = 0);
