#pragma once
// A run without a person at the keyboard on several ports at once ("--port A --port B ..."):
// the command line split into the ports and the options every port shares, and each port's
// worker command line. Everything is checked before any port is opened: the shared options as
// a run of one port checks them, each port as --port checks it, and no port may be given twice
// under any of its names (a link and the device it leads to are one port).
//
// Each port keeps its saved data and its session log in a folder of its own under the
// temporary directory, "ports" followed by the port's stable name (PortIdentity.h), so that
// the files of two ports never meet and a later run on the same port finds its own again.

#include <string>
#include <vector>

#include "engine/FindOwnSavedData.h"
#include "ui/console/BatchOptions.h"

// The most ports one run takes: a bench of instruments, not a system's every terminal.
inline constexpr size_t kMaxPortsAtOnce = 64;
// The longest folder name of a port; a longer one keeps its end.
inline constexpr size_t kMaxPortFolderName = 120;

struct PortWork {
    std::string strTyped;    // as given with --port
    std::string strPort;     // as the connection takes it (TakeTypedPort)
    std::string strFolder;   // the name of its folder for saved data (PortFolderName)
};

struct SeveralPortsPlan {
    std::vector<PortWork> ports;           // in the order given
    std::vector<std::string> sharedArgs;   // every other argument but --json, in its order
    BatchOptions shared;                   // what the shared arguments say
    bool bJson = false;                    // --json: the combined result as the last line
};

// How many times --port is given (as "--port X" or "--port=X").
int CountPortOptions(int argc, const char* const* argv);

// The plan of the run; false with the message for the user on a usage error.
bool PlanSeveralPorts(int argc, const char* const* argv, SeveralPortsPlan& plan, std::string& strError);

// A folder name for a port's stable name: letters, digits, '.', '_' and '-' kept, '/' as '+',
// any other byte as %XX, so that two names never give one folder and none leaves its parent;
// at most kMaxPortFolderName bytes, the end kept. A name Windows keeps for a device (CON, NUL,
// COM5, LPT1, also with a '.' and more after it) would open the device instead of a folder:
// the last letter of that device name is escaped too ("COM5" gives "COM%35"), two bytes more.
std::string PortFolderName(const std::string& strStableName);

// The command line of one port's worker, without the program itself: the shared arguments,
// the port, --json, and its folder (strTempDir) for the saved data. strLogPath: the session
// log the user named for the whole run (empty for none); each worker then writes its own,
// that name with the port's folder name after a '.'.
std::vector<std::string> WorkerArguments(const SeveralPortsPlan& plan, const PortWork& port,
                                         const std::string& strTempDir, const std::string& strLogPath);
