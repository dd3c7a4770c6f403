// firmlift-bench: how much the program's own time adds to a stop-and-wait download.
//
// Downloads an image of 20,000 records through firmlift-sim on a pseudo-terminal whose
// instrument answers at once (--fast, no reply delay, no wire time, no flash erase), with Firmlift's own download and
// with the smallest possible client (write a record, wait for the line feed), in the same run,
// and prints records per second and CPU time per record of both. Each is run several times and
// the best run is kept, as the one least disturbed by the rest of the machine.
//
//   firmlift-bench FIRMLIFT-SIM [RECORDS [RUNS]]

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "BenchImage.h"
#include "CBenchUserInterface.h"
#include "FloorClient.h"
#include "app/CFirmliftApp.h"
#include "engine/DownloadFirmware.h"
#include "platform/CRuntime.h"
#include "platform/CSystemClock.h"
#include "serial/posix/CPosixCommDeviceFactory.h"
#include "support/posix/CSimServerProcess.h"

namespace {

constexpr int kDefaultRecords = 20000;
constexpr int kDefaultRuns = 3;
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

struct RunFigures {
    bool bOk = false;
    double dSeconds = 0;      // wall-clock time of the record loop
    double dCpuSeconds = 0;   // CPU time of this process in it
    int nRecords = 0;
    double RecordsPerSecond() const { return nRecords / dSeconds; }
    double CpuMicrosPerRecord() const { return dCpuSeconds * 1e6 / nRecords; }
    double WallMicrosPerRecord() const { return dSeconds * 1e6 / nRecords; }
};

RunFigures Figures(const BenchMark& start, const BenchMark& end, int nRecords)
{
    return {true, end.dWallSeconds - start.dWallSeconds, end.dCpuSeconds - start.dCpuSeconds, nRecords};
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
    return Figures(result.start, result.end, static_cast<int>(image.records.size()));
}

// Firmlift: the whole download from the application firmware at 115200, the record loop timed.
RunFigures RunFirmlift(const std::string& strSim, const std::string& strImagePath, const BenchImage& image)
{
    CSimServerProcess sim;
    std::string strDevice;
    if (!StartSim(sim, strSim, {"--rate", "115200", "--fast", "--reply-delay", "0", "--wake-delay", "0"}, strDevice)) return {};

    CSystemClock clock;
    CPosixCommDeviceFactory factory;
    CBenchUserInterface ui;
    CRuntimeScope scope(&clock, &factory, &ui);
    CFirmliftApp app;
    app.m_serial.SetPortName(strDevice);
    app.m_nBaudRate = 115200;
    RunFigures figures;
    try {
        DownloadFirmware(strImagePath);
        figures = Figures(ui.m_start, ui.m_end, static_cast<int>(image.records.size()));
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
    std::printf("%-28s %8.0f records/s  %7.1f us/record wall  %6.2f us/record CPU\n", szWho, f.RecordsPerSecond(),
                f.WallMicrosPerRecord(), f.CpuMicrosPerRecord());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: firmlift-bench FIRMLIFT-SIM [RECORDS [RUNS]]\n");
        return 2;
    }
    const std::string strSim = argv[1];
    const int nDataRecords = argc > 2 ? std::max(1, std::atoi(argv[2])) : kDefaultRecords;
    const int nRuns = argc > 3 ? std::max(1, std::atoi(argv[3])) : kDefaultRuns;

    // The image in a private scratch directory.
    char szDir[] = "/tmp/firmlift-bench-XXXXXX";
    if (mkdtemp(szDir) == nullptr) {
        std::perror("firmlift-bench: mkdtemp");
        return 1;
    }
    const BenchImage image = MakeBenchImage(nDataRecords);
    const std::string strImagePath = std::string(szDir) + "/os.a0";
    std::ofstream(strImagePath, std::ios::binary) << image.strText;

    std::printf("Download of %zu records of 40 bytes through firmlift-sim on a pseudo-terminal, answering at once;\n"
                "best of %d runs each.\n",
                image.records.size(), nRuns);
    std::signal(SIGALRM, OnRunLimit);
    RunFigures floor, firmlift;
    for (int nRun = 0; nRun < nRuns; ++nRun) {
        alarm(kRunLimitSeconds);
        const RunFigures f = RunFloor(strSim, image);
        alarm(kRunLimitSeconds);
        const RunFigures p = RunFirmlift(strSim, strImagePath, image);
        alarm(0);
        if (!f.bOk || !p.bOk) {
            std::filesystem::remove_all(szDir);
            return 1;
        }
        if (!floor.bOk || f.dSeconds < floor.dSeconds) floor = f;
        if (!firmlift.bOk || p.dSeconds < firmlift.dSeconds) firmlift = p;
    }
    std::filesystem::remove_all(szDir);

    Print("floor (write, wait for LF)", floor);
    Print("firmlift", firmlift);
    const double dSlower = (firmlift.dSeconds / floor.dSeconds - 1) * 100;
    const double dCpuShare = firmlift.CpuMicrosPerRecord() * 1e-6 / kRecordWireSeconds * 100;
    std::printf("firmlift takes %+.1f%% of the floor's time (target: within 10%%)\n", dSlower);
    std::printf("firmlift's CPU time per record is %.2f%% of a record's wire time at 115200 baud, %.2f ms "
                "(target: under 1%%)\n",
                dCpuShare, kRecordWireSeconds * 1e3);
    return 0;
}
