// The supervisor of several ports in virtual time, with scripted workers in place of
// processes: a worker that falls silent is killed at the silence limit and reported hung for
// its port while another goes on to complete; a crash is reported with what the worker wrote
// before it; each Ctrl-C reaches every worker still running, once.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "session/CRuntime.h"
#include "sim/CVirtualClock.h"
#include "ui/CUserInterface.h"
#include "ui/console/CWorkerSupervisor.h"

namespace {

// A worker as a script of what it writes when (from its start), and how it ends.
struct WorkerScript {
    struct Write {
        uint64_t tAtMs;
        std::string strOutput;
        std::string strErrors;
    };
    std::vector<Write> writes;
    uint64_t tEndMs = UINT64_MAX;   // never ends by itself
    int nExitStatus = 0;            // -1: ended by a signal
};

struct WorkerLog {
    int nInterrupts = 0;
    bool bKilled = false;
    uint64_t tKilledMs = 0;
};

class CScriptedWorker : public CWorkerChannel {
public:
    CScriptedWorker(CVirtualClock& clock, WorkerScript script, WorkerLog& log)
        : m_clock(clock), m_tStartMs(clock.NowMs()), m_script(std::move(script)), m_log(log)
    {
    }

    void ReadAvailable(std::string& strOutput, std::string& strErrors) override
    {
        while (m_nNext < m_script.writes.size() && m_script.writes[m_nNext].tAtMs <= Now()) {
            strOutput += m_script.writes[m_nNext].strOutput;
            strErrors += m_script.writes[m_nNext].strErrors;
            ++m_nNext;
        }
    }
    bool HasEnded(int& nExitStatus, std::string& strHow) override
    {
        if (m_log.bKilled || Now() < m_script.tEndMs || m_nNext < m_script.writes.size()) return false;
        nExitStatus = m_script.nExitStatus;
        if (nExitStatus < 0) strHow = "signal 11";
        return true;
    }
    void Interrupt() override { ++m_log.nInterrupts; }
    void Kill() override
    {
        m_log.bKilled = true;
        m_log.tKilledMs = Now();
    }

private:
    // The script's times count from the worker's start.
    uint64_t Now() { return m_clock.NowMs() - m_tStartMs; }

    CVirtualClock& m_clock;
    uint64_t m_tStartMs;
    WorkerScript m_script;
    WorkerLog& m_log;
    size_t m_nNext = 0;
};

class WorkerSupervisorTest : public ::testing::Test {
protected:
    static constexpr uint32_t kSilenceLimitMs = 3000;

    WorkerSupervisorTest()
        : m_scope(&m_clock, nullptr, nullptr),
          m_supervisor(
              kSilenceLimitMs, [this](uint32_t ms) { m_clock.Sleep(ms); },
              [this] {
                  if (m_quitAt.empty() || m_clock.NowMs() < m_quitAt.front()) return false;
                  m_quitAt.erase(m_quitAt.begin());
                  return true;
              },
              nullptr)
    {
        m_logs.reserve(8);
    }

    void Add(const std::string& strPort, WorkerScript script)
    {
        m_logs.emplace_back();
        WorkerReport report;
        report.strPort = strPort;
        m_supervisor.Add(std::make_unique<CScriptedWorker>(m_clock, std::move(script), m_logs.back()), report);
    }

    CVirtualClock m_clock{1000};
    CRuntimeScope m_scope;
    std::vector<uint64_t> m_quitAt;   // virtual times of the Ctrl-C presses, from the start
    CWorkerSupervisor m_supervisor;
    std::vector<WorkerLog> m_logs;
};

// A whole run of one port: its stages, a progress line a second, its result.
WorkerScript CompletingRun(uint64_t tEndMs)
{
    WorkerScript script;
    script.writes.push_back({1000, "", "stage: download\n"});
    for (uint64_t t = 2000; t < tEndMs; t += 1000) script.writes.push_back({t, "", "progress: download 50%\n"});
    script.writes.push_back({tEndMs, "{\"exit_status\":0}\n", "outcome: completed (exit status 0)\n"});
    script.tEndMs = tEndMs;
    return script;
}

} // namespace

TEST_F(WorkerSupervisorTest, SilentWorkerIsKilledAtTheLimitWhileTheOtherCompletes)
{
    Add("/dev/ttyUSB0", CompletingRun(12000));
    WorkerScript silent;
    silent.writes.push_back({1500, "", "stage: download\nprogress: download 3%\n"});
    Add("/dev/ttyUSB1", silent);

    const std::vector<WorkerReport>& reports = m_supervisor.Run();

    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].eEnd, WORKER_EXITED);
    EXPECT_EQ(reports[0].nExitStatus, 0);
    EXPECT_EQ(reports[0].strResultLine, "{\"exit_status\":0}");
    EXPECT_FALSE(m_logs[0].bKilled);

    EXPECT_EQ(reports[1].eEnd, WORKER_HUNG);
    EXPECT_EQ(reports[1].strStage, "download");
    EXPECT_EQ(reports[1].strProgress, "download 3%");
    EXPECT_TRUE(m_logs[1].bKilled);
    // Killed within one slice after the limit counted from its last line, not from the start.
    const uint64_t tLastLine = 1500;
    EXPECT_GT(m_logs[1].tKilledMs, tLastLine + kSilenceLimitMs);
    EXPECT_LE(m_logs[1].tKilledMs, tLastLine + kSilenceLimitMs + CWorkerSupervisor::kSliceMs);
    EXPECT_EQ(CombinedExitStatus(reports), EXIT_FAILED);
}

TEST_F(WorkerSupervisorTest, CrashIsReportedWithWhatTheWorkerWroteBeforeIt)
{
    WorkerScript crash;
    crash.writes.push_back({500, "> next\n", "stage: restore\nerror: Block 15 was refused"});   // no line end
    crash.tEndMs = 800;
    crash.nExitStatus = -1;
    Add("/dev/ttyUSB0", crash);
    Add("/dev/ttyUSB1", CompletingRun(3000));

    const std::vector<WorkerReport>& reports = m_supervisor.Run();

    EXPECT_EQ(reports[0].eEnd, WORKER_CRASHED);
    EXPECT_EQ(reports[0].strEndNote, "signal 11");
    EXPECT_EQ(reports[0].strStage, "restore");
    EXPECT_EQ(reports[0].errors, (std::vector<std::string>{"Block 15 was refused"}));
    EXPECT_EQ(reports[1].eEnd, WORKER_EXITED);
    EXPECT_EQ(WorkerExitStatus(reports[0]), EXIT_FAILED);
}

TEST_F(WorkerSupervisorTest, EachCtrlCReachesEveryWorkerStillRunningOnce)
{
    WorkerScript early;
    early.writes.push_back({100, "", "outcome: refused (exit status 4)\n"});
    early.tEndMs = 100;
    early.nExitStatus = EXIT_REFUSED;
    Add("/dev/ttyUSB0", early);
    Add("/dev/ttyUSB1", CompletingRun(6000));
    Add("/dev/ttyUSB2", CompletingRun(8000));
    m_quitAt = {1000 + 2000, 1000 + 4000};

    m_supervisor.Run();

    EXPECT_EQ(m_supervisor.InterruptsPassedOn(), 2);
    EXPECT_EQ(m_logs[0].nInterrupts, 0);   // it had ended before
    EXPECT_EQ(m_logs[1].nInterrupts, 2);
    EXPECT_EQ(m_logs[2].nInterrupts, 2);
}

TEST_F(WorkerSupervisorTest, WorkerThatCouldNotStartIsReportedAndTheOthersRun)
{
    WorkerReport report;
    report.strPort = "/dev/ttyUSB0";
    report.errors.push_back("the folder for its saved data cannot be used");
    m_supervisor.Add(nullptr, report);
    Add("/dev/ttyUSB1", CompletingRun(3000));

    const std::vector<WorkerReport>& reports = m_supervisor.Run();

    EXPECT_EQ(reports[0].eEnd, WORKER_NOT_STARTED);
    EXPECT_EQ(reports[1].eEnd, WORKER_EXITED);
    EXPECT_EQ(CombinedExitStatus(reports), EXIT_FAILED);
}
