// firmlift-sim: the simulated instrument on a pseudo-terminal, for end-to-end runs of the
// program and for trying it by hand.
//
// Exit status: 0 after SIGTERM or SIGINT with the final state written; 1 when the terminal
// fails or the final state cannot be written; 2 for a malformed command line.
// With --replay LOG: 0 when every step of the log matched, 3 at the first divergence (and when
// stopped by a signal before the end), 4 for a log that cannot be replayed.

#include <csignal>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/CSystemClock.h"
#include "sim/CReplayInstrument.h"
#include "sim/ReadReplayScript.h"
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
constexpr int kExitReplayDiverged = 3;
constexpr int kExitReplayBadLog = 4;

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
    std::unique_ptr<CSimServerModel> pModel;
    CReplayInstrument* pReplay = nullptr;
    if (!options.strReplayPath.empty()) {
        // A recorded instrument: only the pace may be chosen, the rest is in the log.
        bool bFast = false;
        for (const std::string& strArg : options.modelArgs) {
            if (strArg != "--fast") {
                return Fail(kExitUsage, "--replay takes only --fast and --link, not " + strArg +
                                            " (firmlift-sim --help lists the options)");
            }
            bFast = true;
        }
        ReplayScript script;
        if (!ReadReplayScriptFile(options.strReplayPath, script, strError)) {
            return Fail(kExitReplayBadLog, "cannot replay " + strError);
        }
        auto pInstrument = std::make_unique<CReplayInstrument>(std::move(script), !bFast);
        pReplay = pInstrument.get();
        pModel = std::move(pInstrument);
    } else {
        pModel = CreateSimModelFromArguments(options.modelArgs, clock, strError);
    }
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
    if (pReplay != nullptr) {
        // The outcome of the replay, on standard output; a divergence on standard error too.
        pReplay->Stop(clock.NowMs());
        link.Remove();
        const ReplayOutcome& outcome = pReplay->Outcome();
        std::printf("%s\n", outcome.Text().c_str());
        std::fflush(stdout);
        if (!bServed) return kExitFailed;
        if (outcome.eState == ReplayOutcome::REPLAY_MATCHED) return kExitStopped;
        return Fail(kExitReplayDiverged, outcome.Text());
    }
    std::string strStateError;
    const bool bWritten = pModel->WriteFinalState(strStateError);
    if (!bWritten) Fail(kExitFailed, "final state not written: " + strStateError);
    link.Remove();
    return bServed && bWritten ? kExitStopped : kExitFailed;
}
