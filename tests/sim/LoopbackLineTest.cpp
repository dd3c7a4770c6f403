/*
 * Exercises the simulated serial line in virtual time: bytes given to m_line with a due time can
 * be read through a device from m_factory once the clock reaches it. Tests that exchange bytes
 * open and configure the device before delivering, then wait or read. The others cover a port
 * already in use and what a close throws away.
 */
#include <gtest/gtest.h>

#include "support/LoopbackFixture.h"

namespace {

class LoopbackLineTest : public LoopbackFixture {};

TEST_F(LoopbackLineTest, DeliversBytesWhenDueAndWaitAdvancesVirtualTime)
{
    auto pDevice = m_factory.CreateDevice();
    ASSERT_EQ(pDevice->Open("COM1"), 0u);
    ASSERT_EQ(pDevice->Configure({9600, 8, 0, 0}, 4096, 128), 0u);
    const uint64_t t0 = Now();
    m_line.Deliver(t0 + 250, "OK");

    uint8_t buf[8];
    // Starting at 99 shows that Read sets the count itself when nothing is due yet.
    size_t n = 99;
    EXPECT_EQ(pDevice->Read(buf, sizeof buf, n), 0u);
    EXPECT_EQ(n, 0u);
    EXPECT_FALSE(pDevice->WaitForInput(100));
    EXPECT_EQ(Now(), t0 + 100);
    // Only 150 of virtual time is left before the bytes are due, so the wait ends at 250, not at
    // its limit of 1100.
    EXPECT_TRUE(pDevice->WaitForInput(1000));
    EXPECT_EQ(Now(), t0 + 250);
    pDevice->Read(buf, sizeof buf, n);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), n), "OK");
}

TEST_F(LoopbackLineTest, BytesSentAtOtherSettingsArriveAsGarbage)
{
    auto pDevice = m_factory.CreateDevice();
    ASSERT_EQ(pDevice->Open("COM1"), 0u);
    ASSERT_EQ(pDevice->Configure({9600, 8, 0, 0}, 0, 0), 0u);
    const CommLineSettings at115200{115200, 8, 0, 0};
    const CommLineSettings at9600{9600, 8, 0, 0};
    const CommLineSettings at9600Even{9600, 8, 2, 0};
    const CommLineSettings at9600TwoStopBits{9600, 8, 0, 2};
    m_line.Deliver(Now(), ">", &at115200);  // a glitch too short for a start bit at 9600: nothing
    m_line.Deliver(Now(), ">", &at9600);
    m_line.Deliver(Now(), ">", &at9600Even);
    m_line.Deliver(Now(), ">", &at9600TwoStopBits);  // the receiver checks only the first stop bit
    uint8_t buf[4];
    size_t n = 0;
    pDevice->Read(buf, 4, n);
    // Four deliveries leave three bytes, so buf[1] is the even-parity one. It is noise, so only
    // its top bit is checked; '>' is 0x3E and would fail that.
    ASSERT_EQ(n, 3u);
    EXPECT_EQ(buf[0], '>');
    EXPECT_GE(buf[1], 0x80);
    EXPECT_EQ(buf[2], '>');
}

TEST_F(LoopbackLineTest, SecondOpenIsBusyAndUnknownPathIsNotFound)
{
    auto pFirst = m_factory.CreateDevice();
    auto pSecond = m_factory.CreateDevice();
    EXPECT_EQ(pFirst->Open("COM1"), 0u);
    EXPECT_NE(pSecond->Open("COM1"), 0u);
    EXPECT_FALSE(pSecond->IsOpen());
    EXPECT_NE(pSecond->Open("COM7"), 0u);
    pFirst->Close();
    EXPECT_EQ(pSecond->Open("COM1"), 0u);
}

} // namespace

namespace {

TEST_F(LoopbackLineTest, CloseDiscardsWhatWasReceivedButNotWhatIsStillOnTheWay)
{
    auto pDevice = m_factory.CreateDevice();
    ASSERT_EQ(pDevice->Open("COM1"), 0u);
    ASSERT_EQ(pDevice->Configure({9600, 8, 0, 0}, 0, 0), 0u);
    m_line.Deliver(Now(), "old>");
    // Due 50 after the close, so the 100 wait on the reopened port covers it.
    m_line.Deliver(Now() + 50, "new>");
    pDevice->Close();

    ASSERT_EQ(pDevice->Open("COM1"), 0u);
    ASSERT_EQ(pDevice->Configure({9600, 8, 0, 0}, 0, 0), 0u);
    ASSERT_TRUE(pDevice->WaitForInput(100));
    uint8_t buf[16];
    size_t n = 0;
    pDevice->Read(buf, sizeof buf, n);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), n), "new>");
}

} // namespace
