#pragma once
// The run without a person at the keyboard on several ports at once: "--port" given more than
// once, with the options of a run of one port (SeveralPortsPlan.h). Each port is upgraded by a
// worker of its own, this program started again with that port's command line and --json (a
// crash or a hang on one port touches no other); the supervisor draws a line per port while they
// run (CPortLinesView.h), passes Ctrl-C on to every worker, kills a worker that writes nothing
// for longer than any wait of an upgrade, and at the end prints one table on standard output,
// the outcome line on standard error and, with --json, one JSON result with a row per port as
// the last line of standard output (WorkerReport.h).
//
// The exit status is 0 only when every instrument was upgraded and verified; otherwise the most
// serious outcome among the ports (WorkerReport.h: CombinedExitStatus). A wrong command line
// (a port given twice included) is refused before any port is opened, with exit status 2.

#include <string>

// strLogPath: the session log the user named (--log FILE), empty for the default ones.
int RunSeveralPorts(int argc, const char* const* argv, const std::string& strLogPath);

