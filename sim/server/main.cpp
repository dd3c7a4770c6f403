// firmlift-sim: the simulated instrument on a pseudo-terminal, for end-to-end runs of the
// program and for trying it by hand.
//
// Exit status: 0 after SIGTERM or SIGINT with the final state written; 1 when the terminal
// fails or the final state cannot be written; 2 for a malformed command line.

#include <csignal>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/CSystemClock.h"
#include "sim/CSimServerModel.h"
#include "sim/server/CDeviceLink.h"
#include "sim/server/CPseudoTerminal.h"
#include "sim/server/CSignalPipe.h"
#include "sim/server/CSimServer.h"
#include "sim/server/SimServerOptions.h"

namespace {

constexpr int kExitStopped = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

int Fail(int nStatus, const std::string& strReason)
{
    std::fprintf(stderr, "firmlift-sim: %s\n", strReason.c_str());
    return nStatus;
}

} // namespace

int main(int argc, char** argv)
{
    // 1. The command line: own options, the rest builds the instrument.
    SimServerOptions options;
    std::string strError;
    if (!ParseSimServerOptions(argc, argv, options, strError)) {
        return Fail(kExitUsage, strError + " (firmlift-sim --help lists the options)");
    }
    if (options.bHelp) {
        std::printf("%s\n%s", SimServerUsage().c_str(), SimModelUsage().c_str());
        return kExitStopped;
    }
    CSystemClock clock;
    std::unique_ptr<CSimServerModel> pModel = CreateSimModelFromArguments(options.modelArgs, clock, strError);
    if (!pModel) return Fail(kExitUsage, strError + " (firmlift-sim --help lists the options)");

    // 2. Signals end the loop; a reader that went away must not kill the process.
    std::signal(SIGPIPE, SIG_IGN);
    CSignalPipe signals;
    if (!signals.Install(strError)) return Fail(kExitFailed, strError);

    // 3. The pseudo-terminal, the optional link, and the device path for whoever started us.
    CPseudoTerminal terminal;
    if (!terminal.Open(strError)) return Fail(kExitFailed, strError);
    CDeviceLink link;
    if (!options.strLinkPath.empty() && !link.Create(options.strLinkPath, terminal.SlavePath(), strError)) {
        return Fail(kExitFailed, strError);
    }
    std::printf("%s\n", terminal.SlavePath().c_str());
    std::fflush(stdout);

    // 4. Serve until a signal, then leave the instrument's final state behind.
    CSimServer server(clock, *pModel, terminal, signals);
    const bool bServed = server.Run(strError);
    if (!bServed) Fail(kExitFailed, strError);
    std::string strStateError;
    const bool bWritten = pModel->WriteFinalState(strStateError);
    if (!bWritten) Fail(kExitFailed, "final state not written: " + strStateError);
    link.Remove();
    return bServed && bWritten ? kExitStopped : kExitFailed;
}
