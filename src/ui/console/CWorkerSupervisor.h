#pragma once
// Watches the workers of a run of several ports until every one has ended: takes their lines
// into their reports, passes each quit request (Ctrl-C) on to every worker still running, and
// kills a worker that writes nothing for longer than the silence limit (a hang), reporting it
// for its port while the others go on. Time comes from the installed clock; the wait between
// looks is the caller's (the platform blocks in the system until a pipe has something, a test
// moves a virtual clock).

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "ui/console/CWorkerChannel.h"
#include "ui/console/CWorkerLines.h"
#include "ui/console/WorkerReport.h"

class CWorkerSupervisor {
public:
    // Blocks at most ms, returning early when a worker has written or a quit request came.
    using WaitFunction = std::function<void(uint32_t ms)>;
    // Whether a quit request came since the last call that said so (the caller clears it).
    using QuitFunction = std::function<bool()>;
    // Called after each look, so that the lines of the ports can be drawn.
    using ShowFunction = std::function<void(const std::vector<WorkerReport>&)>;

    // The longest a wait lasts before the workers are looked at again.
    static constexpr uint32_t kSliceMs = 250;

    CWorkerSupervisor(uint32_t nSilenceLimitMs, WaitFunction wait, QuitFunction quit, ShowFunction show);

    // A worker to watch, with its report (port and folder filled in). A null channel is a worker
    // that could not be started: its report says so already.
    void Add(std::unique_ptr<CWorkerChannel> pChannel, WorkerReport report);

    // Watches until every worker has ended; the reports, in the order added.
    const std::vector<WorkerReport>& Run();

    // The number of quit requests passed on.
    int InterruptsPassedOn() const { return m_nInterrupts; }

private:
    struct Worker {
        std::unique_ptr<CWorkerChannel> pChannel;
        CWorkerLines output;
        CWorkerLines errors;
        uint64_t tLastOutput = 0;
    };

    // Reads what the worker wrote; true when it wrote anything.
    bool Read(Worker& worker, WorkerReport& report);
    // Looks at one running worker: its lines, its end, its silence.
    void Look(Worker& worker, WorkerReport& report, uint64_t tNow);

    uint32_t m_nSilenceLimitMs;
    WaitFunction m_wait;
    QuitFunction m_quit;
    ShowFunction m_show;
    std::vector<Worker> m_workers;
    std::vector<WorkerReport> m_reports;
    int m_nInterrupts = 0;
};
