#pragma once
// The worker processes of a run of several ports, as the platform starts them: this program
// again, with a command line of one port, its standard output and standard error each a pipe to
// the supervisor and its standard input empty. Started with an argument vector, never through a
// shell. Each platform implements these in its own folder.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/console/CWorkerChannel.h"

// The program to start as a worker: this very executable where the system tells it, else the
// name it was started by (pszArgv0). On Windows the path is in UTF-8 (the system gives it in
// wide characters, and a folder name may hold characters the ANSI code page has not).
std::string OwnProgramPath(const char* pszArgv0);

// Starts a worker; null with the reason when it cannot be started. A worker runs in a process
// group of its own, so that the terminal's Ctrl-C reaches the supervisor alone, which passes it
// on to each worker once.
std::unique_ptr<CWorkerChannel> StartWorker(const std::string& strProgram, const std::vector<std::string>& args,
                                            std::string& strError);

// Blocks at most ms, until a running worker has written or ended, or a quit request came.
void WaitForWorkers(uint32_t ms);
