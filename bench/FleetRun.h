#pragma once
// Whole upgrades of several simulated instruments at once: each its own firmlift-sim on its own
// pseudo-terminal with realistic timing at 115200 baud, all upgraded side by side (see
// StartUpgrades.h). Measures the wall time from the first start to the last end and the CPU
// time of the upgrading processes, and apart from it that of the simulators.

#include <string>

struct FleetSetup {
    std::string strFirmlift;     // the firmlift program
    std::string strSim;          // firmlift-sim
    std::string strScratchDir;   // a private folder; each fleet gets a folder in it
    std::string strImageText;    // the firmware image every instrument is given
};

struct FleetFigures {
    bool bOk = false;            // every instrument upgraded and verified (exit status 0)
    int nInstruments = 0;
    double dWallSeconds = 0;     // from the start of the first upgrade to the end of the last
    double dCpuSeconds = 0;      // user and system time of all upgrading processes
    double dSimCpuSeconds = 0;   // user and system time of all firmlift-sim processes
    double CoreShare() const { return dWallSeconds > 0 ? dCpuSeconds / dWallSeconds : 0; }
};

// Upgrades nInstruments instruments at once. A run that fails, or does not end within the
// bench's limit, is reported on standard error with the end of its output.
FleetFigures RunFleet(const FleetSetup& setup, int nInstruments);
