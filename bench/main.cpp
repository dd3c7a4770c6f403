// firmlift-bench: how much the program's own time adds to a stop-and-wait download, and how
// several instruments upgraded at once share the machine.
//
// 1. Downloads an image of 20,000 records through firmlift-sim on a pseudo-terminal whose
//    instrument answers at once (--fast, no reply delay, no wire time, no flash erase), with
//    Firmlift's own download and with the smallest possible client (write a record, wait for the
//    line feed), in the same run, and prints records per second, CPU time per record and the
//    device calls per record of both. Each is run several times; the fastest run gives the
//    wall time and the least CPU time of any run the CPU figure, as the ones least disturbed by
//    the rest of the machine.
// 2. Upgrades 1, 4 and 32 simulated instruments at once, each its own firmlift-sim with realistic
//    timing at 115200 baud (FleetRun.h), and prints the wall times, the ratio of 4 to 1 and the
//    CPU time of all upgrading processes as a share of one core.
//
//   firmlift-bench FIRMLIFT-SIM [RECORDS [RUNS]] [--firmlift PROGRAM] [--fleet N,N,...|none]
//                  [--fleet-records N]

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "BenchImage.h"
#include "CBenchUserInterface.h"
#include "CCountingCommDevice.h"
#include "FleetRun.h"
#include "FloorClient.h"
#include "session/CFirmliftApp.h"
#include "engine/DownloadFirmware.h"
#include "session/CRuntime.h"
#include "platform/CSystemClock.h"
#include "serial/posix/CPosixCommDeviceFactory.h"
#include "support/posix/CSimServerProcess.h"

namespace {

constexpr int kDefaultRecords = 20000;
constexpr int kDefaultRuns = 5;
// The fleets upgraded at once, and the data records of their image: a download of some 17 s
// at realistic timing, about a quarter of a whole upgrade (about 70 s).
const std::vector<int> kDefaultFleets = {1, 4, 32};
constexpr int kDefaultFleetRecords = 1000;
constexpr int kStartMs = 5000;
constexpr int kStopMs = 5000;
// A run that takes longer than this has lost the instrument (the floor client waits without a
// time-out of its own): the benchmark gives up.
constexpr unsigned kRunLimitSeconds = 120;

extern "C" void OnRunLimit(int)
{
    static const char kMessage[] = "firmlift-bench: a run took too long; the instrument stopped answering\n";
    (void)!write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
    _exit(1);
}
// A 40-byte record on the wire at 115200 baud, 10 bits per byte.
constexpr double kRecordWireSeconds = 40 * 10 / 115200.0;
// The download's CPU time per record against the floor's: at most this many times.
constexpr double kCpuToFloorTarget = 1.5;
// Targets of the fleets: 4 instruments in at most this many times the time of one, and 32 on at
// most this share of one core in all.
constexpr double kFourToOneTarget = 1.3;
constexpr double kThirtyTwoCoreShareTarget = 0.25;

struct RunFigures {
    bool bOk = false;
    double dSeconds = 0;      // wall-clock time of the record loop
    double dCpuSeconds = 0;   // CPU time of this process in it
    int nRecords = 0;
    double dWritesPerRecord = 0;        // system calls per record: write()
    double dReadsPerRecord = 0;         // read()
    double dOtherCallsPerRecord = 0;    // any other (status queries, input waits)
    DeviceCallCounts calls;             // the download's device calls in the loop

    double RecordsPerSecond() const { return nRecords / dSeconds; }
    double CpuMicrosPerRecord() const { return dCpuSeconds * 1e6 / nRecords; }
    double WallMicrosPerRecord() const { return dSeconds * 1e6 / nRecords; }
    double CallsPerRecord() const { return dWritesPerRecord + dReadsPerRecord + dOtherCallsPerRecord; }
};

RunFigures Figures(const BenchMark& start, const BenchMark& end, int nRecords)
{
    RunFigures figures;
    figures.bOk = true;
    figures.dSeconds = end.dWallSeconds - start.dWallSeconds;
    figures.dCpuSeconds = end.dCpuSeconds - start.dCpuSeconds;
    figures.nRecords = nRecords;
    return figures;
}

// The fastest run's wall time, the least CPU time of any run.
void KeepBest(RunFigures& best, const RunFigures& run)
{
    if (!best.bOk) {
        best = run;
        return;
    }
    const double dLeastCpu = std::min(best.dCpuSeconds, run.dCpuSeconds);
    if (run.dSeconds < best.dSeconds) best = run;
    best.dCpuSeconds = dLeastCpu;
}

bool StartSim(CSimServerProcess& sim, const std::string& strSim, const std::vector<std::string>& args,
              std::string& strDevice)
{
    std::string strError;
    if (!sim.Start(strSim, args, strError)) {
        std::fprintf(stderr, "firmlift-bench: %s\n", strError.c_str());
        return false;
    }
    strDevice = sim.ReadFirstLine(kStartMs);
    if (strDevice.empty()) std::fprintf(stderr, "firmlift-bench: firmlift-sim printed no device\n");
    return !strDevice.empty();
}

// The floor: the instrument starts in its boot code at 9600 baud.
RunFigures RunFloor(const std::string& strSim, const BenchImage& image)
{
    CSimServerProcess sim;
    std::string strDevice;
    if (!StartSim(sim, strSim, {"--boot-firmware", "--fast", "--reply-delay", "0"}, strDevice)) return {};
    const FloorResult result = RunFloorClient(strDevice, image.records);
    sim.StopWith(SIGTERM, kStopMs);
    if (!result.bOk) {
        std::fprintf(stderr, "firmlift-bench: floor client: %s\n", result.strError.c_str());
        return {};
    }
    RunFigures figures = Figures(result.start, result.end, static_cast<int>(image.records.size()));
    figures.dWritesPerRecord = static_cast<double>(result.nWrites) / figures.nRecords;
    figures.dReadsPerRecord = static_cast<double>(result.nReads) / figures.nRecords;
    return figures;
}

// Firmlift: the whole download from the application firmware at 115200, the record loop timed
// and its device calls counted.
RunFigures RunFirmlift(const std::string& strSim, const std::string& strImagePath, const BenchImage& image)
{
    CSimServerProcess sim;
    std::string strDevice;
    if (!StartSim(sim, strSim, {"--rate", "115200", "--fast", "--reply-delay", "0", "--wake-delay", "0"}, strDevice)) return {};

    CSystemClock clock;
    CPosixCommDeviceFactory posixFactory;
    CCountingCommDeviceFactory factory(posixFactory);
    CBenchUserInterface ui;
    ui.m_pCounts = &factory.Counts();
    CRuntimeScope scope(&clock, &factory, &ui);
    CFirmliftApp app;
    app.m_serial.SetPortName(strDevice);
    app.m_nBaudRate = 115200;
    RunFigures figures;
    try {
        DownloadFirmware(strImagePath);
        figures = Figures(ui.m_start, ui.m_end, static_cast<int>(image.records.size()));
        figures.calls = ui.m_countsAtEnd - ui.m_countsAtStart;
        const double dRecords = figures.nRecords;
        figures.dWritesPerRecord = static_cast<double>(figures.calls.nWrites) / dRecords;
        figures.dReadsPerRecord = static_cast<double>(figures.calls.nReads) / dRecords;
        figures.dOtherCallsPerRecord =
            static_cast<double>(figures.calls.PosixSystemCalls() - figures.calls.nWrites - figures.calls.nReads) / dRecords;
        if (ui.m_nPositions != static_cast<int>(image.records.size())) {
            std::fprintf(stderr, "firmlift-bench: %d progress positions for %zu records\n", ui.m_nPositions,
                         image.records.size());
            figures.bOk = false;
        }
    } catch (const CBenchFailure& failure) {
        std::fprintf(stderr, "firmlift-bench: the download failed: %s\n", failure.strMessage.c_str());
    }
    sim.StopWith(SIGTERM, kStopMs);
    return figures;
}

void Print(const char* szWho, const RunFigures& f)
{
    std::printf("%-28s %8.0f records/s  %7.1f us/record wall  %6.2f us/record CPU  %4.2f system calls/record\n",
                szWho, f.RecordsPerSecond(), f.WallMicrosPerRecord(), f.CpuMicrosPerRecord(), f.CallsPerRecord());
}

// The download's device calls per record, by kind.
void PrintCalls(const RunFigures& f)
{
    const double n = f.nRecords;
    std::printf("firmlift's device calls per record: %.2f write, %.2f transmit-queue query, %.2f status query "
                "(two system calls), %.2f input wait, %.2f read\n",
                static_cast<double>(f.calls.nWrites) / n, static_cast<double>(f.calls.nTransmitQueries) / n,
                static_cast<double>(f.calls.nStatusQueries) / n, static_cast<double>(f.calls.nInputWaits) / n,
                static_cast<double>(f.calls.nReads) / n);
}

struct Options {
    std::string strSim;
    std::string strFirmlift;
    int nDataRecords = kDefaultRecords;
    int nRuns = kDefaultRuns;
    std::vector<int> fleets = kDefaultFleets;
    int nFleetRecords = kDefaultFleetRecords;
};

bool ParseFleets(const std::string& strList, std::vector<int>& fleets)
{
    fleets.clear();
    if (strList == "none") return true;
    size_t nAt = 0;
    while (nAt <= strList.size()) {
        const size_t nComma = std::min(strList.find(',', nAt), strList.size());
        const int n = std::atoi(strList.substr(nAt, nComma - nAt).c_str());
        if (n < 1) return false;
        fleets.push_back(n);
        nAt = nComma + 1;
    }
    return !fleets.empty();
}

bool ParseOptions(int argc, char** argv, Options& options)
{
    if (argc < 2) return false;
    options.strSim = argv[1];
    options.strFirmlift = (std::filesystem::path(options.strSim).parent_path() / "firmlift").string();
    int nPositional = 0;
    for (int i = 2; i < argc; ++i) {
        const std::string strArg = argv[i];
        const bool bHasValue = i + 1 < argc;
        if (strArg == "--firmlift" && bHasValue) {
            options.strFirmlift = argv[++i];
        } else if (strArg == "--fleet" && bHasValue) {
            if (!ParseFleets(argv[++i], options.fleets)) return false;
        } else if (strArg == "--fleet-records" && bHasValue) {
            options.nFleetRecords = std::max(1, std::atoi(argv[++i]));
        } else if (strArg.rfind("--", 0) != 0 && nPositional == 0) {
            options.nDataRecords = std::max(1, std::atoi(argv[i]));
            ++nPositional;
        } else if (strArg.rfind("--", 0) != 0 && nPositional == 1) {
            options.nRuns = std::max(1, std::atoi(argv[i]));
            ++nPositional;
        } else {
            return false;
        }
    }
    return true;
}

// The download against the floor; false when a run failed.
bool CompareWithFloor(const Options& options, const std::string& strScratchDir)
{
    const BenchImage image = MakeBenchImage(options.nDataRecords);
    const std::string strImagePath = strScratchDir + "/os.a0";
    std::ofstream(strImagePath, std::ios::binary) << image.strText;

    std::printf("Download of %zu records of 40 bytes through firmlift-sim on a pseudo-terminal, answering at once;\n"
                "fastest of %d runs each (CPU time: the least of any run).\n",
                image.records.size(), options.nRuns);
    std::signal(SIGALRM, OnRunLimit);
    RunFigures floor, firmlift;
    for (int nRun = 0; nRun < options.nRuns; ++nRun) {
        alarm(kRunLimitSeconds);
        const RunFigures f = RunFloor(options.strSim, image);
        alarm(kRunLimitSeconds);
        const RunFigures p = RunFirmlift(options.strSim, strImagePath, image);
        alarm(0);
        if (!f.bOk || !p.bOk) return false;
        KeepBest(floor, f);
        KeepBest(firmlift, p);
    }

    Print("floor (write, wait for LF)", floor);
    Print("firmlift", firmlift);
    PrintCalls(firmlift);
    const double dSlower = (firmlift.dSeconds / floor.dSeconds - 1) * 100;
    const double dCpuShare = firmlift.CpuMicrosPerRecord() * 1e-6 / kRecordWireSeconds * 100;
    std::printf("firmlift takes %+.1f%% of the floor's time (target: within 10%%)\n", dSlower);
    std::printf("firmlift's CPU time per record is %.2f times the floor's (target: at most %.1f)\n",
                firmlift.CpuMicrosPerRecord() / floor.CpuMicrosPerRecord(), kCpuToFloorTarget);
    std::printf("firmlift's CPU time per record is %.2f%% of a record's wire time at 115200 baud, %.2f ms "
                "(target: under 1%%)\n",
                dCpuShare, kRecordWireSeconds * 1e3);
    return true;
}

// The fleets one after the other; false when an upgrade failed.
bool UpgradeFleets(const Options& options, const std::string& strScratchDir)
{
    if (options.fleets.empty()) return true;
    FleetSetup setup{options.strFirmlift, options.strSim, strScratchDir, MakeBenchImage(options.nFleetRecords).strText};
    std::printf("\nWhole upgrades at once, each firmlift --port PTY against its own firmlift-sim (realistic timing,\n"
                "115200 baud, an image of %d records of 40 bytes); CPU time of the upgrading processes:\n",
                options.nFleetRecords + 2);
    std::printf("%12s %10s %10s %14s %18s\n", "instruments", "wall", "CPU", "share of core", "firmlift-sim CPU");
    std::fflush(stdout);
    std::vector<FleetFigures> done;
    bool bOk = true;
    for (int nInstruments : options.fleets) {
        const FleetFigures f = RunFleet(setup, nInstruments);
        std::printf("%12d %8.1f s %8.2f s %13.1f%% %16.2f s%s\n", f.nInstruments, f.dWallSeconds, f.dCpuSeconds,
                    f.CoreShare() * 100, f.dSimCpuSeconds, f.bOk ? "" : "  (failed)");
        std::fflush(stdout);
        bOk = bOk && f.bOk;
        done.push_back(f);
    }

    auto find = [&done](int n) -> const FleetFigures* {
        for (const FleetFigures& f : done) {
            if (f.nInstruments == n && f.bOk) return &f;
        }
        return nullptr;
    };
    const FleetFigures* pOne = find(1);
    const FleetFigures* pFour = find(4);
    const FleetFigures* pThirtyTwo = find(32);
    if (pOne != nullptr && pFour != nullptr) {
        const double dRatio = pFour->dWallSeconds / pOne->dWallSeconds;
        std::printf("4 instruments take %.2f times the time of one (target: at most %.1f)%s\n", dRatio,
                    kFourToOneTarget, dRatio <= kFourToOneTarget ? "" : ": NOT MET");
    }
    if (pThirtyTwo != nullptr) {
        std::printf("32 instruments keep %.1f%% of one core busy in all (target: at most %.0f%%)%s\n",
                    pThirtyTwo->CoreShare() * 100, kThirtyTwoCoreShareTarget * 100,
                    pThirtyTwo->CoreShare() <= kThirtyTwoCoreShareTarget ? "" : ": NOT MET");
    }
    return bOk;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: firmlift-bench FIRMLIFT-SIM [RECORDS [RUNS]] [--firmlift PROGRAM] "
                             "[--fleet N,N,...|none] [--fleet-records N]\n");
        return 2;
    }

    // The images and the fleets' folders in a private scratch directory.
    char szDir[] = "/tmp/firmlift-bench-XXXXXX";
    if (mkdtemp(szDir) == nullptr) {
        std::perror("firmlift-bench: mkdtemp");
        return 1;
    }
    const bool bOk = CompareWithFloor(options, szDir) && UpgradeFleets(options, szDir);
    std::filesystem::remove_all(szDir);
    return bOk ? 0 : 1;
}
