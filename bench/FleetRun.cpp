#include "FleetRun.h"

#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>

#include "CBenchUserInterface.h"
#include "StartUpgrades.h"
#include "support/posix/CSimServerProcess.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSimStartMs = 5000;
constexpr int kSimStopMs = 5000;
// A whole upgrade at realistic timing takes about a minute; a fleet that has not ended after
// this long has a run that hangs: it is killed and the fleet counts as failed.
constexpr double kFleetLimitSeconds = 300;
// The instruments' serial numbers count up from here, one per instrument.
constexpr int kFirstSerialNumber = 5001;
// Lines of a failed run's output shown.
constexpr size_t kFailureTailLines = 6;

// A family-16 instrument whose calibration is saved before the download and written back after
// it, at 115200 baud, with the simulator's realistic timing (wire time per byte, reply delays,
// NVRAM writes, flash erase and programming).
std::vector<std::string> SimOptions(int nSerialNumber)
{
    return {"--serial",          std::to_string(nSerialNumber), "--firmware", "16.05", "--loaded-firmware", "16.31",
            "--rate",            "115200"};
}

// setup.ini for the image the simulator takes as firmware 16.31, at 115200 baud.
constexpr const char* kSetupText = "[Setup]\n"
                                   "Unit=Keelmark\n"
                                   "Version=16.31\n"
                                   "BootVersion=1.12\n"
                                   "File=firmware.hex\n"
                                   "Default Rate=115200\n";

bool WriteText(const fs::path& path, const std::string& strText)
{
    std::ofstream out(path, std::ios::binary);
    out << strText;
    return static_cast<bool>(out);
}

double CpuSeconds(const rusage& usage)
{
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// User and system time of every child reaped so far.
double ChildrenCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return CpuSeconds(usage);
}

// How each upgrading process ended.
struct UpgradeEnds {
    std::vector<int> statuses;   // exit status, -1 when ended by a signal or killed
    double dCpuSeconds = 0;
};

// Reaps every process in pids (SIGCHLD blocked by the caller), blocking in sigtimedwait between
// ends; those still running after dLimitSeconds are killed.
UpgradeEnds WaitForUpgrades(const std::vector<pid_t>& pids, double dLimitSeconds)
{
    UpgradeEnds ends;
    ends.statuses.assign(pids.size(), -1);
    std::vector<bool> reaped(pids.size(), false);
    size_t nLeft = pids.size();
    const double tDeadline = BenchNow().dWallSeconds + dLimitSeconds;
    sigset_t childEnded;
    sigemptyset(&childEnded);
    sigaddset(&childEnded, SIGCHLD);

    auto reap = [&](size_t i, int nFlags) {
        int nStatus = 0;
        rusage usage{};
        if (wait4(pids[i], &nStatus, nFlags, &usage) != pids[i]) return;
        reaped[i] = true;
        --nLeft;
        ends.statuses[i] = WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
        ends.dCpuSeconds += CpuSeconds(usage);
    };

    while (nLeft > 0) {
        for (size_t i = 0; i < pids.size(); ++i) {
            if (!reaped[i]) reap(i, WNOHANG);
        }
        if (nLeft == 0) break;
        const double dRemaining = tDeadline - BenchNow().dWallSeconds;
        if (dRemaining <= 0) break;
        const time_t nSeconds = static_cast<time_t>(dRemaining);
        const timespec timeout{nSeconds, static_cast<long>((dRemaining - static_cast<double>(nSeconds)) * 1e9)};
        sigtimedwait(&childEnded, nullptr, &timeout);
    }
    for (size_t i = 0; i < pids.size(); ++i) {
        if (reaped[i]) continue;
        kill(pids[i], SIGKILL);
        reap(i, 0);
        ends.statuses[i] = -1;
    }
    return ends;
}

std::string Tail(const std::string& strPath, size_t nLines)
{
    std::ifstream in(strPath);
    std::vector<std::string> lines;
    for (std::string strLine; std::getline(in, strLine);) lines.push_back(strLine);
    std::string strText;
    for (size_t i = lines.size() > nLines ? lines.size() - nLines : 0; i < lines.size(); ++i) {
        strText += "    " + lines[i] + "\n";
    }
    return strText;
}

} // namespace

FleetFigures RunFleet(const FleetSetup& setup, int nInstruments)
{
    FleetFigures figures;
    figures.nInstruments = nInstruments;
    const fs::path fleetDir = fs::path(setup.strScratchDir) / ("fleet-" + std::to_string(nInstruments));

    // 1. A setup folder and a home of its own per instrument.
    std::vector<UpgradeTarget> targets(static_cast<size_t>(nInstruments));
    for (int i = 0; i < nInstruments; ++i) {
        const fs::path dir = fleetDir / std::to_string(i + 1);
        UpgradeTarget& target = targets[static_cast<size_t>(i)];
        target.strSetupDir = (dir / "setup").string();
        target.strHomeDir = (dir / "home").string();
        target.strOutput = (dir / "output.txt").string();
        std::error_code error;
        fs::create_directories(target.strSetupDir, error);
        fs::create_directories(target.strHomeDir, error);
        if (error || !WriteText(dir / "setup" / "setup.ini", kSetupText) ||
            !WriteText(dir / "setup" / "firmware.hex", setup.strImageText) ||
            !WriteText(dir / "setup" / "README.TXT", "Bench image\n")) {
            std::fprintf(stderr, "firmlift-bench: cannot write the setup folder %s\n", target.strSetupDir.c_str());
            return figures;
        }
    }

    // 2. The instruments, each on its own pseudo-terminal.
    const double dChildrenCpuBefore = ChildrenCpuSeconds();
    std::vector<std::unique_ptr<CSimServerProcess>> sims;
    for (int i = 0; i < nInstruments; ++i) {
        sims.push_back(std::make_unique<CSimServerProcess>());
        std::string strError;
        if (!sims.back()->Start(setup.strSim, SimOptions(kFirstSerialNumber + i), strError)) {
            std::fprintf(stderr, "firmlift-bench: %s\n", strError.c_str());
            return figures;
        }
        targets[static_cast<size_t>(i)].strPort = sims.back()->ReadFirstLine(kSimStartMs);
        if (targets[static_cast<size_t>(i)].strPort.empty()) {
            std::fprintf(stderr, "firmlift-bench: firmlift-sim printed no device\n");
            return figures;
        }
    }

    // 3. Every upgrade at once; SIGCHLD stays blocked until all have been reaped, so that no
    //    end is missed between two waits.
    sigset_t childEnded, previous;
    sigemptyset(&childEnded);
    sigaddset(&childEnded, SIGCHLD);
    sigprocmask(SIG_BLOCK, &childEnded, &previous);
    const BenchMark start = BenchNow();
    std::vector<pid_t> pids;
    std::string strError;
    const bool bStarted = StartUpgrades(setup.strFirmlift, targets, pids, strError);
    const UpgradeEnds ends = WaitForUpgrades(pids, bStarted ? kFleetLimitSeconds : 0);
    const BenchMark end = BenchNow();
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    if (!bStarted) std::fprintf(stderr, "firmlift-bench: %s\n", strError.c_str());

    // 4. The simulators stop; what they used is what the children used besides the upgrades.
    for (std::unique_ptr<CSimServerProcess>& pSim : sims) pSim->StopWith(SIGTERM, kSimStopMs);
    sims.clear();

    figures.dWallSeconds = end.dWallSeconds - start.dWallSeconds;
    figures.dCpuSeconds = ends.dCpuSeconds;
    figures.dSimCpuSeconds = ChildrenCpuSeconds() - dChildrenCpuBefore - ends.dCpuSeconds;
    figures.bOk = bStarted;
    for (size_t i = 0; i < ends.statuses.size(); ++i) {
        if (ends.statuses[i] == 0) continue;
        figures.bOk = false;
        const std::string strHow = ends.statuses[i] < 0 ? "was killed (time limit or signal)"
                                                        : "ended with exit status " + std::to_string(ends.statuses[i]);
        std::fprintf(stderr, "firmlift-bench: the upgrade of instrument %zu of %d %s; the end of its output:\n%s", i + 1,
                     nInstruments, strHow.c_str(), Tail(targets[i].strOutput, kFailureTailLines).c_str());
    }
    return figures;
}
