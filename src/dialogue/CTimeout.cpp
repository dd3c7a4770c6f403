/*
 * Measures time from a stored start on the program's clock and derives expiry from what remains of
 * the limit.
 */
#include "dialogue/CTimeout.h"

#include <algorithm>
#include <limits>

#include "platform/CClock.h"
#include "session/CRuntime.h"

namespace {
constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();
constexpr int64_t kInt32Min = std::numeric_limits<int32_t>::min();
} // namespace

CTimeout::CTimeout(int32_t nLimitMs, bool bStartNow) : m_nLimitMs(nLimitMs)
{
    if (bStartNow) Start();
}

void CTimeout::Start()
{
    m_nStartMs = CRuntime::Clock().NowMs();
    m_bStarted = true;
}

int32_t CTimeout::Elapsed() const
{
    if (!m_bStarted) return 0;
    const uint64_t nNowMs = CRuntime::Clock().NowMs();
    // A clock reading before the start counts as 0; the unsigned difference would wrap to a huge
    // value.
    const uint64_t nElapsed = nNowMs > m_nStartMs ? nNowMs - m_nStartMs : 0;
    return static_cast<int32_t>(std::min<uint64_t>(nElapsed, static_cast<uint64_t>(kInt32Max)));
}

int32_t CTimeout::Remaining() const
{
    if (m_nLimitMs == 0) return static_cast<int32_t>(kInt32Max);
    // Goes negative once overdue: limit 100 with 130 elapsed gives -30.
    const int64_t nRemaining = static_cast<int64_t>(m_nLimitMs) - Elapsed();
    return static_cast<int32_t>(std::clamp(nRemaining, kInt32Min, kInt32Max));
}
