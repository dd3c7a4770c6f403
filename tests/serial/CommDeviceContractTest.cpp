// The serial-device contract, held against the platform's own device on the simulated instrument
// served by firmlift-sim: the termios device on POSIX, the Win32 device under wine. The same
// cases run on both, so the port classes above can rely on either alike.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "dialogue/WakeUpBreak.h"
#include "session/CRuntime.h"
#include "platform/CSystemClock.h"
#include "serial/CSerial.h"
#include "support/CRecordingUserInterface.h"
#include "support/CSimulatedPort.h"

namespace {

// A port numbered 10 or more, so that the device name goes through the driver namespace.
constexpr int kPortNumber = 12;
// The break the instrument wakes up from.
constexpr uint32_t kBreakMs = kWakeUpBreakMs;
// A reply arrives within tens of ms; this leaves room for a busy machine and for wine.
constexpr uint32_t kReplyMs = 2000;
// How long a test waits for bytes that must not come.
constexpr uint32_t kSilenceMs = 400;
// The wait slice the port classes use.
constexpr uint32_t kSliceMs = 10;

class CommDeviceContractTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string strWhyNot;
        if (!CSimulatedPort::Available(strWhyNot)) GTEST_SKIP() << strWhyNot;
        std::string strError;
        ASSERT_TRUE(m_port.Start(strError)) << strError;
    }

    // A device open on the simulator's port with the given settings.
    std::unique_ptr<CCommDevice> OpenDevice(const CommLineSettings& settings = {9600, 8, 0, 0})
    {
        auto pDevice = m_port.Factory().CreateDevice();
        const uint32_t dwOpen = pDevice->Open(CSerial::MakeDeviceName(m_port.PortName()));
        EXPECT_EQ(dwOpen, 0u);
        if (dwOpen == 0) {
            EXPECT_EQ(pDevice->Configure(settings, CSerial::kDefaultInQueue, CSerial::kDefaultOutQueue), 0u);
        }
        return pDevice;
    }

    // Everything that arrives until the line has been quiet for nQuietMs after the first byte
    // (which may take up to nFirstMs) or nTotalMs passed, waiting in the device's slices as the
    // port classes do.
    std::string Collect(CCommDevice& device, uint32_t nQuietMs, uint32_t nFirstMs = 0, uint32_t nTotalMs = 5000)
    {
        std::string strText;
        const uint64_t tStart = m_clock.NowMs();
        uint64_t tLast = tStart;
        while (m_clock.NowMs() - tLast < (strText.empty() ? std::max(nQuietMs, nFirstMs) : nQuietMs) &&
               m_clock.NowMs() - tStart < nTotalMs) {
            if (!device.WaitForInput(kSliceMs)) continue;
            uint8_t abyBuffer[256];
            size_t nRead = 0;
            if (device.Read(abyBuffer, sizeof abyBuffer, nRead) != 0) break;
            strText.append(reinterpret_cast<const char*>(abyBuffer), nRead);
            tLast = m_clock.NowMs();
        }
        return strText;
    }

    // Waits in the device's slices until at least n bytes are queued or kReplyMs passed; false
    // when the status query fails. status holds the last count.
    bool WaitForQueued(CCommDevice& device, uint32_t n, CommStatus& status)
    {
        status.dwInQueue = 0;
        const uint64_t tStart = m_clock.NowMs();
        while (m_clock.NowMs() - tStart < kReplyMs) {
            device.WaitForInput(kSliceMs);
            if (device.QueryStatus(status) != 0) return false;
            if (status.dwInQueue >= n) break;
        }
        return true;
    }

    // Purge, break for kBreakMs, end the break: what wakes the instrument.
    void SendBreak(CCommDevice& device)
    {
        ASSERT_EQ(device.PurgeReceive(), 0u);
        ASSERT_EQ(device.SetBreak(true), 0u);
        m_clock.Sleep(kBreakMs);
        ASSERT_EQ(device.SetBreak(false), 0u);
    }

    std::string WakeUp(CCommDevice& device)
    {
        SendBreak(device);
        return Collect(device, kSilenceMs, kReplyMs);
    }

    bool Send(CCommDevice& device, const std::string& strText)
    {
        size_t nWritten = 0;
        return device.Write(reinterpret_cast<const uint8_t*>(strText.data()), strText.size(), nWritten) == 0 &&
               nWritten == strText.size();
    }

    CSimulatedPort m_port{kPortNumber};
    CSystemClock m_clock;
};

bool IsBanner(const std::string& strText)
{
    return strText.find("QUORVA") != std::string::npos && !strText.empty() && strText.back() == '>';
}

TEST_F(CommDeviceContractTest, PortIsExclusiveUntilClosed)
{
    auto pFirst = OpenDevice();
    auto pSecond = m_port.Factory().CreateDevice();
    const std::string strDevice = CSerial::MakeDeviceName(m_port.PortName());
    EXPECT_NE(pSecond->Open(strDevice), 0u);
    EXPECT_FALSE(pSecond->IsOpen());
    EXPECT_NE(pFirst->Open(strDevice), 0u);   // the same device twice
    EXPECT_TRUE(pFirst->IsOpen());

    pFirst->Close();
    EXPECT_FALSE(pFirst->IsOpen());
    EXPECT_EQ(pSecond->Open(strDevice), 0u);
}

TEST_F(CommDeviceContractTest, LineSettingsDecideWhetherTheInstrumentUnderstands)
{
    // The instrument runs at 9600 baud, 8 data bits, no parity, one stop bit.
    const struct {
        const char* pszName;
        CommLineSettings settings;
        bool bBanner;
    } cases[] = {
        {"its own settings", {9600, 8, 0, 0}, true},
        {"two stop bits (a receiver checks only the first)", {9600, 8, 0, 2}, true},
        {"another rate", {19200, 8, 0, 0}, false},
        {"mark parity", {9600, 8, 3, 0}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        auto pDevice = OpenDevice(c.settings);
        const std::string strReply = WakeUp(*pDevice);
        EXPECT_EQ(IsBanner(strReply), c.bBanner) << strReply;
    }
}

TEST_F(CommDeviceContractTest, QueueCountsReadsAndPurge)
{
    auto pDevice = OpenDevice();
    SendBreak(*pDevice);

    // The banner is counted as it waits, read in parts, and nothing is left after it.
    CommStatus status;
    ASSERT_TRUE(WaitForQueued(*pDevice, 8, status));
    ASSERT_GE(status.dwInQueue, 8u);
    uint8_t abyBuffer[4];
    size_t nRead = 0;
    ASSERT_EQ(pDevice->Read(abyBuffer, sizeof abyBuffer, nRead), 0u);
    EXPECT_EQ(nRead, sizeof abyBuffer);
    const std::string strRest = Collect(*pDevice, kSilenceMs);
    EXPECT_TRUE(IsBanner(std::string(reinterpret_cast<char*>(abyBuffer), nRead) + strRest)) << strRest;
    ASSERT_EQ(pDevice->QueryStatus(status), 0u);
    EXPECT_EQ(status.dwInQueue, 0u);
    EXPECT_EQ(status.dwOutQueue, 0u);

    // A command's whole reply waits unread, then the purge drops it. The empty command is
    // answered with "\r\n>" and nothing after it, so no byte can arrive after the purge; a
    // reply still under way would make the check below a race with the line.
    ASSERT_TRUE(Send(*pDevice, "\r"));
    const uint32_t nWholeReply = static_cast<uint32_t>(std::string("\r\n>").size());
    ASSERT_TRUE(WaitForQueued(*pDevice, nWholeReply, status));
    ASSERT_EQ(status.dwInQueue, nWholeReply);
    ASSERT_EQ(pDevice->PurgeReceive(), 0u);
    ASSERT_EQ(pDevice->QueryStatus(status), 0u);
    EXPECT_EQ(status.dwInQueue, 0u);
    ASSERT_EQ(pDevice->Read(abyBuffer, sizeof abyBuffer, nRead), 0u);
    EXPECT_EQ(nRead, 0u);
}

TEST_F(CommDeviceContractTest, ReadWithNothingWaitingReturnsAtOnceAndAWaitBlocksItsSlice)
{
    auto pDevice = OpenDevice();
    Collect(*pDevice, kSilenceMs);   // whatever the opening brought

    uint8_t abyBuffer[16];
    size_t nRead = 1;
    uint64_t tStart = m_clock.NowMs();
    EXPECT_EQ(pDevice->Read(abyBuffer, sizeof abyBuffer, nRead), 0u);
    EXPECT_EQ(nRead, 0u);
    EXPECT_LT(m_clock.NowMs() - tStart, 100u);

    tStart = m_clock.NowMs();
    EXPECT_FALSE(pDevice->WaitForInput(100));
    const uint64_t nWaited = m_clock.NowMs() - tStart;
    EXPECT_GE(nWaited, 95u);
    EXPECT_LT(nWaited, 1000u);
}

TEST_F(CommDeviceContractTest, VanishedPortNeitherSpinsNorOpensAgain)
{
    auto pDevice = OpenDevice();
    m_port.Stop();

    // Every wait still takes its slice (a caller's loop would spin otherwise) and brings nothing.
    for (int i = 0; i < 3; ++i) {
        const uint64_t tStart = m_clock.NowMs();
        EXPECT_FALSE(pDevice->WaitForInput(50));
        EXPECT_GE(m_clock.NowMs() - tStart, 45u);
    }
    uint8_t abyBuffer[16];
    size_t nRead = 0;
    pDevice->Read(abyBuffer, sizeof abyBuffer, nRead);
    EXPECT_EQ(nRead, 0u);

    pDevice->Close();
    EXPECT_FALSE(pDevice->IsOpen());
    EXPECT_NE(pDevice->Open(CSerial::MakeDeviceName(m_port.PortName())), 0u);
    EXPECT_FALSE(pDevice->IsOpen());
}

// The port class on the platform's device: wake-up, a change of rate and the keep command, the
// system listing, as the connection and the configuration run hold them.
TEST_F(CommDeviceContractTest, FullExchangeThroughTheSerialPort)
{
    CRecordingUserInterface ui;
    CRuntimeScope scope(&m_clock, &m_port.Factory(), &ui);
    CSerial serial;
    serial.SetPortName(m_port.PortName());
    serial.SetBaudRate(9600);
    ASSERT_EQ(serial.Open(), 1);

    // 1. Wake the instrument with a break: its banner ends with the prompt.
    ASSERT_EQ(serial.SendBreak(kBreakMs), 1);
    char szReply[1024] = {};
    ASSERT_GE(serial.ReadUntil('>', szReply, sizeof szReply - 1, kReplyMs), 0);
    EXPECT_TRUE(IsBanner(szReply)) << szReply;

    // 2. Move it to 19200 baud, no parity, one stop bit; it answers at the old rate.
    EXPECT_EQ(serial.WriteString("CB511\r"), 6);
    char szSwitched[256] = {};
    EXPECT_GE(serial.ReadUntil('>', szSwitched, sizeof szSwitched - 1, kReplyMs), 0);
    EXPECT_EQ(std::string(szSwitched).find("ERR"), std::string::npos) << szSwitched;

    // 3. Reopen at the new rate and make it keep that rate.
    serial.Close();
    serial.SetBaudRate(19200);
    ASSERT_EQ(serial.Open(), 1);
    EXPECT_EQ(serial.WriteString("CK\r"), 3);
    char szKept[256] = {};
    EXPECT_GE(serial.ReadUntil('>', szKept, sizeof szKept - 1, kReplyMs), 0) << "heard: " << szKept;
    EXPECT_NE(std::string(szKept).find("saved"), std::string::npos) << szKept;

    // 4. The system listing arrives whole at the new rate.
    EXPECT_EQ(serial.WriteString("PS0\r"), 4);
    std::string strListing;
    for (;;) {
        char szLine[256] = {};
        if (serial.ReadUntil('>', szLine, sizeof szLine - 1, kReplyMs) < 0) break;
        strListing += szLine;
        if (!strListing.empty() && strListing.back() == '>') break;
    }
    EXPECT_NE(strListing.find("CPU Firmware"), std::string::npos) << strListing;
    serial.Close();
}

} // namespace
