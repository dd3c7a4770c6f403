/*
 * Checks CSerialNRSC: its choice of rate, the decoding of packed settings, the break, and how
 * failures come back. The class reports a failure through its return value and leaves the reason
 * in the last system error, so the tests read the code from there and zero it where a stale value
 * could pass for a new one. The loopback line supplies the failures, the virtual time and the log
 * of line events.
 */
#include <gtest/gtest.h>

#include "platform/SystemError.h"
#include "serial/CSerialNRSC.h"
#include "serial/SerialErrors.h"
#include "sim/LoopbackErrors.h"
#include "support/LoopbackFixture.h"

namespace {

class CSerialNRSCTest : public LoopbackFixture {
protected:
    CSerialNRSCTest() { SetLastSystemError(0); }

    bool OpenCom1() { return m_port.Open("COM1", 9600, 0, 0, 8, 1024, 1024); }

    CSerialNRSC m_port;
};

TEST(CSerialNRSC, ValidateBaudRateKeepsOfferedRatesAndFallsBackTo9600)
{
    const int offered[] = {50,    110,   300,   600,   1200,   2400,   4800,   9600,
                           14400, 19200, 38400, 56000, 57600, 115200, 128000, 256000};
    for (int nRate : offered) EXPECT_EQ(CSerialNRSC::ValidateBaudRate(nRate), nRate);
    // Only exact matches are kept: 9601 is not rounded, and 230400 is not replaced by a nearby
    // rate but falls to 9600 like the rest.
    for (int nRate : {0, -9600, 7200, 230400, 9601}) EXPECT_EQ(CSerialNRSC::ValidateBaudRate(nRate), 9600) << nRate;
}

TEST(CSerialNRSC, PackedCodeSetsRateParityAndStopBits)
{
    // Each hex digit sets one value: the first picks the rate, the second the parity (2 gives 2, 3
    // gives 1), the third the stop bits (2 gives 2). So 0x832 means 115200, 1, 2, while the last
    // digit of 0x231 gives stop bits 0. Digits without a meaning, as in 0xF44, give 9600, 0, 0.
    const struct {
        uint32_t dwCode;
        int nBaudRate, nParity, nStopBits;
    } cases[] = {
        {0x000, 300, 0, 0},    {0x122, 1200, 2, 2},  {0x231, 2400, 1, 0}, {0x312, 4800, 0, 2},
        {0x400, 9600, 0, 0},   {0x522, 19200, 2, 2}, {0x600, 38400, 0, 0}, {0x700, 57600, 0, 0},
        {0x832, 115200, 1, 2}, {0xF44, 9600, 0, 0},
    };
    for (const auto& c : cases) {
        CSerialNRSC port;
        // Starts from 7 so that the check for 8 below proves the packed code sets the byte size
        // too.
        port.SetByteSize(7);
        port.SetFromPackedCode(c.dwCode);
        EXPECT_EQ(port.GetBaudRate(), c.nBaudRate) << std::hex << c.dwCode;
        EXPECT_EQ(port.GetParity(), c.nParity) << std::hex << c.dwCode;
        EXPECT_EQ(port.GetStopBits(), c.nStopBits) << std::hex << c.dwCode;
        EXPECT_EQ(port.GetByteSize(), 8);
    }
}

TEST_F(CSerialNRSCTest, BreakDiscardsWhatCameBeforeAndHoldsTheLine)
{
    ASSERT_TRUE(OpenCom1());
    const uint64_t t0 = Now();
    m_line.Deliver(t0, "stale");
    EXPECT_TRUE(m_port.SendBreak(300));
    EXPECT_EQ(Now(), t0 + 300);
    EXPECT_EQ(m_line.PendingCount(), 0u);

    const std::vector<LineEvent>& events = m_line.Events();
    // Opening may log events of its own, so only the last two are checked: the purge must come
    // before the break.
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[events.size() - 2].eKind, LineEvent::LINE_PURGE);
    EXPECT_EQ(events.back().eKind, LineEvent::LINE_BREAK);
    EXPECT_EQ(events.back().tBreakStartMs, t0);
    EXPECT_EQ(events.back().tMs, t0 + 300);
}

TEST_F(CSerialNRSCTest, BreakFailsWhenPurgeOrBreakFails)
{
    EXPECT_FALSE(m_port.SendBreak(300));
    EXPECT_EQ(GetLastSystemError(), SERIAL_ERR_INVALID_HANDLE);

    ASSERT_TRUE(OpenCom1());
    m_line.SetPurgeError(kLoopbackErrInvalid);
    EXPECT_FALSE(m_port.SendBreak(300));
    EXPECT_EQ(GetLastSystemError(), kLoopbackErrInvalid);
    m_line.SetPurgeError(0);
    m_line.SetBreakError(kLoopbackErrNotOpen);
    const uint64_t t0 = Now();
    EXPECT_FALSE(m_port.SendBreak(300));
    // A break that cannot start must return at once instead of sleeping through its 300 ms.
    EXPECT_EQ(Now(), t0);
    for (const LineEvent& ev : m_line.Events()) EXPECT_NE(ev.eKind, LineEvent::LINE_BREAK);
}

TEST_F(CSerialNRSCTest, FailedStatusQueryFailsReadAndWrite)
{
    ASSERT_TRUE(OpenCom1());
    m_line.Deliver(Now(), "x");
    m_line.SetStatusError(kLoopbackErrInvalid);
    uint8_t byValue = 0;
    EXPECT_EQ(m_port.Read(&byValue, 1), 0);
    EXPECT_EQ(GetLastSystemError(), kLoopbackErrInvalid);
    // Cleared so that the next check sees the code set by Write and not the one left by Read.
    SetLastSystemError(0);
    EXPECT_EQ(m_port.Write("y", 1), 0);
    EXPECT_EQ(GetLastSystemError(), kLoopbackErrInvalid);
    EXPECT_TRUE(m_line.Written().empty());
    uint32_t dwLineErrors = 0;
    EXPECT_EQ(m_port.GetBytesWaiting(dwLineErrors), -1);

    m_line.SetStatusError(0);
    // The byte delivered at the start is still waiting: the failed Read did not consume it.
    EXPECT_EQ(m_port.GetBytesWaiting(dwLineErrors), 1);
    EXPECT_TRUE(m_port.IsDataWaiting());
}

TEST_F(CSerialNRSCTest, ConfigureOfAClosedPortSetsInvalidHandle)
{
    EXPECT_FALSE(m_port.Configure());
    EXPECT_EQ(GetLastSystemError(), SERIAL_ERR_INVALID_HANDLE);
    EXPECT_FALSE(m_port.SetReadTimeout(500));
    ASSERT_TRUE(OpenCom1());
    EXPECT_TRUE(m_port.SetReadTimeout(500));
}

} // namespace
