#pragma once
// Starts the upgrades of several simulated instruments at once, each by a firmlift run without
// a person at the keyboard. The one place that knows how the upgrading processes are started.

#include <string>
#include <vector>

#include <sys/types.h>

// One instrument of the fleet: its port and the folders its run uses alone.
struct UpgradeTarget {
    std::string strPort;       // the pseudo-terminal its firmlift-sim serves
    std::string strSetupDir;   // setup.ini, the image it names and README.TXT
    std::string strHomeDir;    // XDG_STATE_HOME and XDG_DATA_HOME below it: saved data, session log
    std::string strOutput;     // standard output and standard error of the run
};

// Starts one "firmlift --port PORT --setup DIR --json" per target, all at once, with standard
// input from /dev/null and an environment that keeps each run's files apart; does not wait.
// pids receives the processes that upgrade, to be reaped with wait4: the CPU time wait4 reports
// for a process includes that of the children it reaped itself, so a single firmlift given
// --port once per target (one worker process per port) can take this function's place and be
// measured the same way. False with a reason when a process could not be started (those
// already started are in pids).
bool StartUpgrades(const std::string& strFirmlift, const std::vector<UpgradeTarget>& targets,
                   std::vector<pid_t>& pids, std::string& strError);
