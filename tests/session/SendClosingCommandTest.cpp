#include <gtest/gtest.h>

#include "session/CFirmliftApp.h"
#include "support/LoopbackFixture.h"

namespace {

constexpr int kClosingCommTimeoutMs = 500;

class SendClosingCommandTest : public LoopbackFixture {
protected:
    // A session that targets the given firmware version, its port open on COM1.
    void OpenSession(const char* pszTargetVersion)
    {
        m_app.m_strVersion = pszTargetVersion;
        m_app.m_nCommTimeout = kClosingCommTimeoutMs;
        m_app.m_serial.SetPortName("COM1");
        ASSERT_EQ(m_app.m_serial.Open(), 1);
        m_line.ClearEvents();
    }

    CFirmliftApp m_app;
};

} // namespace

TEST_F(SendClosingCommandTest, CommandFollowsTheTargetFamily)
{
    const struct {
        const char* pszVersion;
        const char* pszSent;
    } cases[] = {
        {"30.05", "CG\r"},
        {"11.2", ""},
        {"11.99", ""},
        {"16.31", "CZ\r"},
        {"51.3", "CZ\r"},
        {"xx.xx", "CZ\r"},   // no family at all: the general command
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszVersion);
        OpenSession(c.pszVersion);
        // The instrument answers the general command at once.
        m_line.Deliver(Now(), "CZ\r\nDONE\r\n>");
        m_app.SendClosingCommand();
        EXPECT_EQ(m_line.WrittenText(), c.pszSent);
        m_app.m_serial.FlushInput();
        m_app.m_serial.Close();
    }
}

TEST_F(SendClosingCommandTest, GeneralCommandWaitsForDThenN)
{
    OpenSession("16.31");
    const uint64_t tStart = Now();
    // 'N' before 'D' does not count; the answer is complete with the 'N' at +400 ms.
    m_line.Deliver(tStart + 100, "xNxD");
    m_line.Deliver(tStart + 400, "ON");
    m_line.Deliver(tStart + 450, ">");
    m_app.SendClosingCommand();

    EXPECT_EQ(m_line.WrittenText(), "CZ\r");
    EXPECT_EQ(Now() - tStart, 400u);
    EXPECT_EQ(m_line.PendingCount(), 0u);
    EXPECT_EQ(m_line.ScheduledCount(), 1u);   // the prompt after the answer is not read
}

TEST_F(SendClosingCommandTest, SilentInstrumentCostsTwoTimeOuts)
{
    OpenSession("16.31");
    const uint64_t tStart = Now();
    m_app.SendClosingCommand();

    EXPECT_EQ(m_line.WrittenText(), "CZ\r");
    // Each wait gives up after the session's time-out of silence; the outcome is not used.
    EXPECT_GE(Now() - tStart, 2u * kClosingCommTimeoutMs);
    EXPECT_LE(Now() - tStart, 2u * kClosingCommTimeoutMs + 20);
}

TEST_F(SendClosingCommandTest, OtherFamiliesDoNotWait)
{
    for (const char* pszVersion : {"30.05", "11.2"}) {
        OpenSession(pszVersion);
        const uint64_t tStart = Now();
        m_app.SendClosingCommand();
        EXPECT_EQ(Now(), tStart) << pszVersion;
        m_app.m_serial.Close();
    }
}
