#include "ui/console/CWorkerSupervisor.h"

#include "platform/CClock.h"
#include "session/CRuntime.h"

CWorkerSupervisor::CWorkerSupervisor(uint32_t nSilenceLimitMs, WaitFunction wait, QuitFunction quit, ShowFunction show)
    : m_nSilenceLimitMs(nSilenceLimitMs), m_wait(std::move(wait)), m_quit(std::move(quit)), m_show(std::move(show))
{
}

void CWorkerSupervisor::Add(std::unique_ptr<CWorkerChannel> pChannel, WorkerReport report)
{
    if (pChannel == nullptr && report.eEnd == WORKER_RUNNING) report.eEnd = WORKER_NOT_STARTED;
    m_workers.push_back({std::move(pChannel), CWorkerLines(), CWorkerLines(), CRuntime::Clock().NowMs()});
    m_reports.push_back(std::move(report));
}

bool CWorkerSupervisor::Read(Worker& worker, WorkerReport& report)
{
    std::string strOutput;
    std::string strErrors;
    worker.pChannel->ReadAvailable(strOutput, strErrors);
    for (const std::string& strLine : worker.output.Add(strOutput)) TakeWorkerOutputLine(report, strLine);
    for (const std::string& strLine : worker.errors.Add(strErrors)) TakeWorkerErrorLine(report, strLine);
    return !strOutput.empty() || !strErrors.empty();
}

void CWorkerSupervisor::Look(Worker& worker, WorkerReport& report, uint64_t tNow)
{
    if (Read(worker, report)) worker.tLastOutput = tNow;

    // 1. Ended by itself (or by a signal): the last unended lines count too.
    int nExitStatus = -1;
    std::string strHow;
    if (worker.pChannel->HasEnded(nExitStatus, strHow)) {
        for (const std::string& strLine : worker.output.Finish()) TakeWorkerOutputLine(report, strLine);
        for (const std::string& strLine : worker.errors.Finish()) TakeWorkerErrorLine(report, strLine);
        report.eEnd = nExitStatus >= 0 ? WORKER_EXITED : WORKER_CRASHED;
        report.nExitStatus = nExitStatus;
        report.strEndNote = strHow;
        return;
    }

    // 2. Silent for longer than any wait of an upgrade: it hangs. It is killed, so that its
    //    port is free again; its saved data stay in its folder.
    if (tNow - worker.tLastOutput > m_nSilenceLimitMs) {
        worker.pChannel->Kill();
        Read(worker, report);
        report.eEnd = WORKER_HUNG;
        report.strEndNote = "no output for " + std::to_string((tNow - worker.tLastOutput) / 1000) + " s";
    }
}

const std::vector<WorkerReport>& CWorkerSupervisor::Run()
{
    for (;;) {
        bool bRunning = false;
        for (const WorkerReport& report : m_reports) bRunning |= report.eEnd == WORKER_RUNNING;
        if (!bRunning) break;

        m_wait(kSliceMs);
        // A quit request reaches every worker still running, each of which takes it as a run
        // of one port does (during its upgrade, once the upgrade is done).
        if (m_quit()) {
            ++m_nInterrupts;
            for (size_t i = 0; i < m_workers.size(); ++i) {
                if (m_reports[i].eEnd == WORKER_RUNNING) m_workers[i].pChannel->Interrupt();
            }
        }
        const uint64_t tNow = CRuntime::Clock().NowMs();
        for (size_t i = 0; i < m_workers.size(); ++i) {
            if (m_reports[i].eEnd == WORKER_RUNNING) Look(m_workers[i], m_reports[i], tNow);
        }
        if (m_show) m_show(m_reports);
    }
    if (m_show) m_show(m_reports);
    return m_reports;
}
