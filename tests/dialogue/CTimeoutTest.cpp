/*
 * Checks how CTimeout counts down, on a virtual clock that moves only when a test advances it, so
 * expiry can be tested to the exact millisecond. The fixture's runtime scope is given that clock,
 * which is why no timeout here is handed one.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "dialogue/CTimeout.h"
#include "session/CRuntime.h"
#include "sim/CVirtualClock.h"

namespace {

class CTimeoutTest : public ::testing::Test {
protected:
    CVirtualClock m_clock{5000};
    // Declared after the clock because it takes its address; reverse destruction then lets the
    // clock outlive the scope.
    CRuntimeScope m_scope{&m_clock, nullptr, nullptr};
};

TEST_F(CTimeoutTest, LimitZeroNeverExpires)
{
    CTimeout timeout(0, true);
    m_clock.Advance(10u * 24 * 3600 * 1000);
    EXPECT_FALSE(timeout.IsExpired());
    EXPECT_EQ(timeout.Remaining(), std::numeric_limits<int32_t>::max());
}

TEST_F(CTimeoutTest, ExpiresWhenTheLimitHasPassed)
{
    CTimeout timeout(500, true);
    m_clock.Advance(499);
    EXPECT_FALSE(timeout.IsExpired());
    EXPECT_EQ(timeout.Remaining(), 1);
    m_clock.Advance(1);
    EXPECT_TRUE(timeout.IsExpired());
    EXPECT_EQ(timeout.Elapsed(), 500);
    m_clock.Advance(100);
    // Remaining is not held at zero: 500 - 600 gives -100.
    EXPECT_EQ(timeout.Remaining(), -100);
}

TEST_F(CTimeoutTest, NotStartedHasNothingElapsed)
{
    CTimeout timeout;
    EXPECT_FALSE(timeout.IsStarted());
    EXPECT_FALSE(timeout.IsExpired());
    timeout.SetTimeout(200);
    m_clock.Advance(1000);
    EXPECT_EQ(timeout.Elapsed(), 0);
    EXPECT_EQ(timeout.Remaining(), 200);

    timeout.Start();
    EXPECT_TRUE(timeout.IsStarted());
    m_clock.Advance(200);
    EXPECT_TRUE(timeout.IsExpired());
    // Starting again takes the current time.
    timeout.Start();
    EXPECT_FALSE(timeout.IsExpired());
}

TEST_F(CTimeoutTest, ElapsedIsBoundedForVeryLongWaits)
{
    CTimeout timeout(1000, true);
    // Cut to 32 bits, 2^40 would read as 0 ms elapsed, so Elapsed has to saturate.
    m_clock.Advance(uint64_t{1} << 40);
    EXPECT_EQ(timeout.Elapsed(), std::numeric_limits<int32_t>::max());
    EXPECT_TRUE(timeout.IsExpired());
}

} // namespace
