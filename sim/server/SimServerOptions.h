#pragma once
// The command line of firmlift-sim: its own options, and the scenario options it hands on to
// the simulated instrument.

#include <string>
#include <vector>

struct SimServerOptions {
    bool bHelp = false;
    std::string strLinkPath;               // --link PATH; empty for none
    std::string strReplayPath;             // --replay LOG: a recorded instrument; empty for none
    std::vector<std::string> modelArgs;    // everything else, in order
};

// Splits argv[1..]. False with a reason when an own option is malformed.
bool ParseSimServerOptions(int argc, const char* const* argv, SimServerOptions& options, std::string& strError);

// The server's own options, for --help.
std::string SimServerUsage();
