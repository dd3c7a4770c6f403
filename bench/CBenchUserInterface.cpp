#include "CBenchUserInterface.h"

#include <time.h>

namespace {

double Seconds(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

} // namespace

BenchMark BenchNow() { return {Seconds(CLOCK_MONOTONIC), Seconds(CLOCK_PROCESS_CPUTIME_ID)}; }

void CBenchUserInterface::ShowProgress(bool bShow)
{
    if (bShow) {
        m_nPositions = 0;
        if (m_pCounts != nullptr) m_countsAtStart = *m_pCounts;
        m_start = BenchNow();
    }
}

void CBenchUserInterface::SetProgressPos(uint32_t dwPos)
{
    // Only the end is timed: the clocks are not read per record, as the floor does not.
    ++m_nPositions;
    if (dwPos != m_dwRange) return;
    m_end = BenchNow();
    if (m_pCounts != nullptr) m_countsAtEnd = *m_pCounts;
}
