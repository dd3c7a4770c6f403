#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "serial/CSerial.h"
#include "serial/QuietLine.h"
#include "identification/CBoundedLineReader.h"
#include "support/CEnvironmentGuard.h"
#include "support/LoopbackFixture.h"

namespace {

constexpr uint64_t kReadTimeoutMs = CSerial::kDefaultReadTimeoutMs;
// A read gives up once more than its time-out has passed: one virtual millisecond later.
constexpr uint64_t kTimedOutAfterMs = kReadTimeoutMs + 1;

// The recording user interface with something that happens at each dispatch: the user
// pressing Cancel at a given moment, or the port failing while a wait goes on.
class CActingUserInterface : public CRecordingUserInterface {
public:
    explicit CActingUserInterface(std::function<void()> action) : m_action(std::move(action)) {}
    bool DispatchPendingEvents() override
    {
        m_action();
        return CRecordingUserInterface::DispatchPendingEvents();
    }

private:
    std::function<void()> m_action;
};

class SerialTest : public LoopbackFixture {
protected:
    void OpenPort()
    {
        m_serial.SetPortName("COM1");
        ASSERT_EQ(m_serial.Open(), 1);
    }

    // Reads out every byte that is due now, without waiting.
    std::string TakePending()
    {
        std::string strText;
        const size_t n = m_line.PendingCount();
        if (n == 0) return strText;
        strText.resize(n);
        EXPECT_EQ(m_serial.Read(strText.data(), static_cast<unsigned>(n)), static_cast<int>(n));
        return strText;
    }

    CSerial m_serial;
};

// ---- Open, Close and the device name --------------------------------------------------------

TEST_F(SerialTest, OpenAppliesLineSettingsAndQueueSizes)
{
    m_serial.SetPortName("COM1");
    m_serial.SetBaudRate(115200);
    m_serial.SetParity(2);
    m_serial.SetStopBits(2);
    ASSERT_EQ(m_serial.Open(), 1);
    EXPECT_TRUE(m_serial.IsOpen());
    EXPECT_EQ(m_line.DeviceSettings(), (CommLineSettings{115200, 8, 2, 2}));
    EXPECT_EQ(m_line.RequestedInQueue(), CSerial::kDefaultInQueue);
    EXPECT_EQ(m_line.RequestedOutQueue(), CSerial::kDefaultOutQueue);

    m_serial.Close();
    EXPECT_FALSE(m_serial.IsOpen());
    EXPECT_FALSE(m_line.IsDeviceOpen());
    m_serial.Close();  // closing a closed port does nothing
}

TEST_F(SerialTest, SecondOpenWithoutCloseFailsAndLeavesTheFirstInUse)
{
    OpenPort();
    EXPECT_EQ(m_serial.Open(), 0);
    EXPECT_TRUE(m_serial.IsOpen());
    EXPECT_EQ(m_serial.WriteString("CR1\r"), 4);
    EXPECT_EQ(m_line.WrittenText(), "CR1\r");

    m_serial.Close();
    EXPECT_EQ(m_serial.Open(), 1);
}

TEST_F(SerialTest, PortNamesNumberedTenAndUpOpenInTheDeviceNamespace)
{
    const struct {
        const char* pszPort;
        const char* pszPath;
        CLoopbackLine* pLine;
    } cases[] = {
        {"COM1", "COM1", &m_line},
        {"COM10", "\\\\.\\COM10", &m_line10},
    };
    for (const auto& c : cases) {
        m_serial.SetPortName(c.pszPort);
        ASSERT_EQ(m_serial.Open(), 1) << c.pszPort;
        EXPECT_EQ(m_factory.OpenedPaths().back(), c.pszPath);
        EXPECT_TRUE(c.pLine->IsDeviceOpen()) << c.pszPort;
        m_serial.Close();
        EXPECT_FALSE(c.pLine->IsDeviceOpen()) << c.pszPort;
    }
}

TEST_F(SerialTest, FailedOpenReportsZeroAndCloseReleasesAHalfOpenDevice)
{
    // The device cannot be opened: the port stays closed.
    m_line.SetOpenError(16);
    m_serial.SetPortName("COM1");
    EXPECT_EQ(m_serial.Open(), 0);
    EXPECT_FALSE(m_serial.IsOpen());
    m_serial.SetPortName("COM7");  // no such device
    EXPECT_EQ(m_serial.Open(), 0);
    EXPECT_FALSE(m_serial.IsOpen());

    // The settings are refused: the device stays open until Close, and the port was never
    // usable, so reads and writes fail at once.
    m_line.SetOpenError(0);
    m_line.SetConfigureError(22);
    m_serial.SetPortName("COM1");
    EXPECT_EQ(m_serial.Open(), 0);
    EXPECT_TRUE(m_line.IsDeviceOpen());
    const uint64_t t0 = Now();
    char by = 0;
    EXPECT_EQ(m_serial.Read(&by, 1), 0);
    EXPECT_EQ(m_serial.Write("x", 1), 0);
    EXPECT_EQ(Now(), t0);
    m_serial.Close();
    EXPECT_FALSE(m_line.IsDeviceOpen());
}

TEST_F(SerialTest, NeverOpenedOrClosedPortFailsAtOnce)
{
    m_line.Deliver(Now(), "abc");
    const uint64_t t0 = Now();
    char buf[8] = {};
    EXPECT_EQ(m_serial.Read(buf, 1), 0);
    EXPECT_EQ(m_serial.ReadChar(), -1);
    EXPECT_EQ(m_serial.Write("x", 1), 0);
    EXPECT_EQ(m_serial.SendBreak(300), 0);
    EXPECT_EQ(m_serial.IsDataWaiting(), 0);
    EXPECT_EQ(m_serial.WaitForRxEvent(100), 0);

    OpenPort();
    EXPECT_EQ(m_serial.Read(buf, 0), 0);
    m_serial.Close();
    EXPECT_EQ(m_serial.Read(buf, 1), 0);
    EXPECT_EQ(m_serial.ReadChar(), -1);
    EXPECT_EQ(m_serial.ReadUntil('\n', buf, 7, 100), -1);
    EXPECT_EQ(m_serial.WaitForChar('>', 100), 0);
    EXPECT_EQ(m_serial.Write("x", 1), 0);
    EXPECT_EQ(Now(), t0);
    EXPECT_TRUE(m_line.Written().empty());
}

// ---- Read and ReadChar ----------------------------------------------------------------------

TEST_F(SerialTest, ReadWaitsForAllBytesAndNeverReturnsAPartCount)
{
    OpenPort();
    const uint64_t t0 = Now();
    m_line.Deliver(t0 + 10, "123456789");
    char buf[10] = {};
    EXPECT_EQ(m_serial.Read(buf, 10), -1);
    EXPECT_EQ(Now(), t0 + kTimedOutAfterMs);
    EXPECT_EQ(m_line.PendingCount(), 9u);
    EXPECT_EQ(m_serial.ReadChar(), '1');
    EXPECT_EQ(m_line.PendingCount(), 8u);
}

TEST_F(SerialTest, ReadReturnsTheBytesOnceAllHaveArrived)
{
    OpenPort();
    const uint64_t t0 = Now();
    m_line.DeliverSpaced(t0 + 5, "0123456789", 100);
    char buf[10] = {};
    ASSERT_EQ(m_serial.Read(buf, 10), 10);
    EXPECT_EQ(std::string(buf, 10), "0123456789");
    // The last byte came at t0 + 905; it is seen within one wait slice.
    EXPECT_GE(Now(), t0 + 905);
    EXPECT_LE(Now(), t0 + 925);
}

TEST_F(SerialTest, PortStatusFailureEndsReadsAtOnceOrWhileWaiting)
{
    OpenPort();
    char buf[2] = {};
    m_line.Deliver(Now(), "ab");
    m_line.SetStatusError(5);
    EXPECT_EQ(m_serial.Read(buf, 2), 0);
    EXPECT_EQ(m_serial.ReadChar(), -1);
    m_line.SetStatusError(0);
    TakePending();

    // The port fails 300 ms into the wait (a USB adapter pulled out).
    const uint64_t t0 = Now();
    CActingUserInterface ui([&] {
        if (Now() >= t0 + 300) m_line.SetStatusError(5);
    });
    CRuntimeScope scope(nullptr, nullptr, &ui);
    EXPECT_EQ(m_serial.Read(buf, 1), 0);
    EXPECT_EQ(Now(), t0 + 300);
    EXPECT_EQ(m_serial.ReadChar(), -1);
    EXPECT_EQ(Now(), t0 + 300);
}

TEST_F(SerialTest, ReadCharGivesEveryByteValueAndTimesOutAfterTheReadTimeout)
{
    OpenPort();
    const uint64_t t0 = Now();
    const uint8_t bytes[] = {0xFF, 0x00, 0x80, 'A'};
    m_line.Deliver(t0 + 300, bytes, sizeof bytes);
    EXPECT_EQ(m_serial.ReadChar(), 255);
    EXPECT_EQ(Now(), t0 + 300);
    EXPECT_EQ(m_serial.ReadChar(), 0);
    EXPECT_EQ(m_serial.ReadChar(), 128);
    EXPECT_EQ(m_serial.ReadChar(), 'A');
    EXPECT_EQ(m_serial.ReadChar(), -1);
    EXPECT_EQ(Now(), t0 + 300 + kTimedOutAfterMs);
}

// ---- ReadLine -----------------------------------------------------------------------------

TEST_F(SerialTest, ReadLineCases)
{
    const struct {
        const char* pszName;
        std::string strInput;   // all due at once; silence afterwards
        int nMax;
        bool bLine;             // a line is returned (otherwise null)
        const char* pszBuffer;  // the terminated text in the buffer either way
        const char* pszLeft;    // what stays waiting afterwards
    } cases[] = {
        {"leading LF dropped, CR ends the line", "\nabc\r\n", 512, true, "abc", "\n"},
        {"LF ends the line", "abc\ndef", 512, true, "abc", "def"},
        {"CR in first place is kept", "\rab\r", 512, true, "\rab", ""},
        {"only one leading LF is dropped", "\n\nab\r", 512, true, "", "ab\r"},
        {"max - 1 characters, the next one lost", "abcdef\r", 4, true, "abc", "ef\r"},
        {"max 2 holds one character", "xyz\r", 2, true, "x", "z\r"},
        {"prompt then silence", ">", 512, false, ">", ""},
        {"silence in the middle of a line", "Keelmark", 512, false, "Keelmark", ""},
        {"silence", "", 512, false, "", ""},
        {"max 1 has no room for a character", "abc\r", 1, false, "", "abc\r"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        OpenPort();
        m_line.Deliver(Now(), c.strInput);

        // Bytes past max must stay untouched.
        std::vector<char> buffer(static_cast<size_t>(c.nMax) + 8, '#');
        char* pResult = m_serial.ReadLine(buffer.data(), c.nMax);
        EXPECT_EQ(pResult != nullptr, c.bLine);
        if (pResult != nullptr) {
            EXPECT_EQ(pResult, buffer.data());
        }
        EXPECT_STREQ(buffer.data(), c.pszBuffer);
        for (size_t i = static_cast<size_t>(c.nMax); i < buffer.size(); ++i) ASSERT_EQ(buffer[i], '#');

        EXPECT_EQ(TakePending(), c.pszLeft);
        m_serial.Close();
    }
}

TEST_F(SerialTest, ReadLineLeavesTheLineFeedOfCrLfForTheNextLine)
{
    OpenPort();
    m_line.Deliver(Now(), "Keelmark Instruments\r\nVersion 51.40\r\n>");
    char buf[64];
    ASSERT_NE(m_serial.ReadLine(buf, sizeof buf), nullptr);
    EXPECT_STREQ(buf, "Keelmark Instruments");
    ASSERT_NE(m_serial.ReadLine(buf, sizeof buf), nullptr);
    EXPECT_STREQ(buf, "Version 51.40");
    const uint64_t t0 = Now();
    EXPECT_EQ(m_serial.ReadLine(buf, sizeof buf), nullptr);
    EXPECT_STREQ(buf, ">");
    EXPECT_EQ(Now(), t0 + kTimedOutAfterMs);
}

TEST_F(SerialTest, ReadLineTimeOutIsPerCharacter)
{
    OpenPort();
    const uint64_t t0 = Now();
    // 1.5 s between characters is slow but within the time-out of each one.
    m_line.DeliverSpaced(t0 + 1500, "PS0\r", 1500);
    char buf[16];
    ASSERT_NE(m_serial.ReadLine(buf, sizeof buf), nullptr);
    EXPECT_STREQ(buf, "PS0");
    EXPECT_EQ(Now(), t0 + 6000);

    // Total silence: the first read fails and the line is begun again with a second one.
    const uint64_t t1 = Now();
    EXPECT_EQ(m_serial.ReadLine(buf, sizeof buf), nullptr);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(Now(), t1 + 2 * kTimedOutAfterMs);
}

// ---- WaitForChar, ReadUntil, FlushInput --------------------------------------------------------

TEST_F(SerialTest, WaitForCharTimeOutAppliesToEachGapBetweenBytes)
{
    const std::string strBanner = std::string(400, '=') + "\r\nKeelmark Instruments\r\n>";
    const struct {
        const char* pszName;
        std::string strInput;
        uint32_t nFirstMs;     // the first byte at t0 + nFirstMs
        uint32_t nGapMs;       // each next byte this much later
        unsigned nTimeoutMs;
        int nResult;
        uint64_t nEndMs;       // after t0
    } cases[] = {
        {"long banner with small gaps", strBanner, 90, 90, 100, 1, 90 * strBanner.size()},
        {"first byte within the time-out", ">", 100, 0, 100, 1, 100},
        {"first byte too late", ">", 101, 0, 100, 0, 101},
        {"gap above the time-out before the prompt", "a>", 50, 150, 100, 0, 50 + 101},
        {"silence", "", 0, 0, 100, 0, 101},
        {"character never comes", "abc\r\n", 10, 10, 300, 0, 50 + 301},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        OpenPort();
        const uint64_t t0 = Now();
        m_line.DeliverSpaced(t0 + c.nFirstMs, c.strInput, c.nGapMs);
        EXPECT_EQ(m_serial.WaitForChar('>', c.nTimeoutMs), c.nResult);
        EXPECT_EQ(Now() - t0, c.nEndMs);
        m_serial.FlushInput();
        m_serial.Close();
    }
}

TEST_F(SerialTest, WaitForCharDiscardsBytesBeforeTheCharacterOnly)
{
    OpenPort();
    m_line.Deliver(Now(), "Enter PIN: ok>");
    EXPECT_EQ(m_serial.WaitForChar(':', 500), 1);
    EXPECT_EQ(TakePending(), " ok>");
}

TEST_F(SerialTest, WaitForCharAndReadUntilKeepTheReadTimeOutForTheirCallOnly)
{
    OpenPort();
    char buf[32];
    EXPECT_EQ(m_serial.WaitForChar('>', 50), 0);
    EXPECT_EQ(m_serial.ReadUntil('\n', buf, 25, 70), -1);
    const uint64_t t0 = Now();
    EXPECT_EQ(m_serial.ReadChar(), -1);
    EXPECT_EQ(Now(), t0 + kTimedOutAfterMs);
}

TEST_F(SerialTest, ReadUntilCases)
{
    std::string strWithZeros("O\0K\0\0\r\n", 7);
    const struct {
        const char* pszName;
        std::string strInput;
        unsigned nLen;
        int nResult;
        std::string strBuffer;  // the terminated text (unchecked when nResult is -1)
        size_t nLeft;           // bytes still waiting afterwards
    } cases[] = {
        {"reply ends with LF", "OK\r\nnext", 25, 3, "OK\r\n", 4},
        {"nothing at all", "", 25, -1, "", 0},
        {"exactly len bytes without LF", std::string(25, 'x'), 25, 24, std::string(25, 'x'), 0},
        {"longer stream: the byte after len is lost", std::string(30, 'y'), 25, 24, std::string(25, 'y'), 4},
        {"LF as the byte after len is lost too", std::string(25, 'z') + "\n", 25, 24, std::string(25, 'z'), 0},
        {"zero bytes are dropped", strWithZeros, 25, 3, "OK\r\n", 0},
        {"only zero bytes", std::string(3, '\0'), 25, -1, "", 0},
        {"stream without LF stops on silence", "CR1", 25, 2, "CR1", 0},
        {"len above 255 is held to 255", std::string(300, 'w'), 1000, 254, std::string(255, 'w'), 44},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        OpenPort();
        m_line.Deliver(Now(), c.strInput);
        std::vector<char> buffer(300, '#');
        EXPECT_EQ(m_serial.ReadUntil('\n', buffer.data(), c.nLen, 100), c.nResult);
        const size_t nKept = c.nResult < 0 ? 0 : static_cast<size_t>(c.nResult) + 1;
        EXPECT_EQ(buffer[nKept], '\0');
        if (c.nResult >= 0) {
            EXPECT_EQ(std::string(buffer.data(), nKept), c.strBuffer);
        }
        for (size_t i = 256; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], '#') << i;
        EXPECT_EQ(m_line.PendingCount(), c.nLeft);
        TakePending();
        m_serial.Close();
    }
}

TEST_F(SerialTest, FlushInputDiscardsUntilTheLineIsQuiet)
{
    OpenPort();
    const uint64_t t0 = Now();
    m_line.DeliverSpaced(t0, "garbage", 1900);
    m_line.Deliver(t0 + 6 * 1900 + 3000, "late");
    m_serial.FlushInput();
    EXPECT_EQ(Now(), t0 + 6 * 1900 + kTimedOutAfterMs);
    EXPECT_EQ(m_line.PendingCount(), 0u);
    EXPECT_EQ(m_line.ScheduledCount(), 4u);
}

TEST_F(SerialTest, QuietLineOfARunAgainstTheSimulatorShortensOnlyTheWaitsForTheLineToGoQuiet)
{
    // The drain and the rest of a line wait for the shorter quiet line; every other wait keeps
    // the read time-out. The port takes the quiet line when it opens.
    CEnvironmentGuard env;
    env.Set(kQuietLineVariable, "300");
    OpenPort();
    env.Set(kQuietLineVariable, std::nullopt);
    const uint64_t t0 = Now();
    m_line.DeliverSpaced(t0, "abc", 250);
    m_serial.FlushInput();
    EXPECT_EQ(Now(), t0 + 2 * 250 + 300 + 1);
    EXPECT_EQ(m_line.PendingCount(), 0u);

    // A line that has begun ends at the quiet line; the wait for its first byte does not, nor
    // does the wait after a line feed left over from the line before.
    const uint64_t t1 = Now();
    m_line.Deliver(t1 + 1500, "PS0>");
    char szLine[16];
    EXPECT_EQ(m_serial.ReadLine(szLine, sizeof szLine), nullptr);
    EXPECT_STREQ(szLine, "PS0>");
    EXPECT_EQ(Now(), t1 + 1500 + 300 + 1);

    const uint64_t t2 = Now();
    m_line.Deliver(t2, "\n");
    m_line.Deliver(t2 + 1500, "abc\r");
    EXPECT_NE(m_serial.ReadLine(szLine, sizeof szLine), nullptr);
    EXPECT_STREQ(szLine, "abc");

    // The instrument's report read line by line takes the same quiet line.
    const uint64_t t3 = Now();
    m_line.Deliver(t3 + 1500, "ADCP\r\n>");
    CBoundedLineReader reader(m_serial, 10, 30000);
    ASSERT_TRUE(reader.ReadLine(szLine, sizeof szLine));
    EXPECT_STREQ(szLine, "ADCP");
    ASSERT_TRUE(reader.ReadLine(szLine, sizeof szLine));
    EXPECT_STREQ(szLine, ">");
    EXPECT_EQ(Now(), t3 + 1500 + 300 + 1);

    const uint64_t t4 = Now();
    EXPECT_EQ(m_serial.ReadChar(), -1);
    EXPECT_EQ(Now(), t4 + kTimedOutAfterMs);
}

TEST(QuietLineTest, OnlyAWholeNumberBetweenTheBoundsIsTaken)
{
    const struct {
        const char* pszValue;
        std::optional<uint32_t> nExpected;
    } cases[] = {
        {nullptr, std::nullopt}, {"", std::nullopt},   {"200", 200u},        {"50", 50u},
        {"2000", 2000u},         {"49", std::nullopt}, {"2001", std::nullopt}, {"-5", std::nullopt},
        {"200ms", std::nullopt}, {" 200", std::nullopt}, {"99999999999", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseQuietLineMs(c.pszValue, 2000), c.nExpected) << (c.pszValue ? c.pszValue : "(unset)");
    }
    EXPECT_EQ(QuietLineMs(2000), 2000u);
}

TEST_F(SerialTest, LineThatNeverGoesQuietEndsCharacterWaitsAndDrains)
{
    // An instrument that streams, or garbage at a wrong rate: the waits end at their bounds
    // instead of lasting for ever, and what came after stays unread.
    constexpr uint64_t kBytes = CSerial::kMaxStreamBytes;
    constexpr uint64_t kTime = CSerial::kMaxStreamWaitMs;
    struct Case {
        const char* szWhat;
        uint32_t nGapMs;        // between the bytes of the stream
        size_t nBytes;
        char c;                 // the byte that streams
        uint64_t nEndsAtMs[3];  // when WaitForChar, ReadUntil (25) and FlushInput end
    };
    const Case cases[] = {
        {"fast stream: the byte bound", 1, kBytes + 1000, 'x', {kBytes, 26, kBytes}},
        {"slow stream: the time bound", 1900, 100, 'x', {kTime + 1600, 26 * 1900, kTime + 1600}},
        {"stream of zero bytes, which ReadUntil does not keep", 1, kBytes + 1000, '\0', {kBytes, kBytes, kBytes}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szWhat);
        for (int nWait = 0; nWait < 3; ++nWait) {
            SCOPED_TRACE(nWait);
            OpenPort();
            const uint64_t t0 = Now();
            m_line.DeliverSpaced(t0, std::string(c.nBytes, c.c), c.nGapMs);
            char buf[32];
            if (nWait == 0) {
                EXPECT_EQ(m_serial.WaitForChar('>', 2000), 0);
            } else if (nWait == 1) {
                EXPECT_LE(m_serial.ReadUntil('\n', buf, 25, 2000), 24);
            } else {
                m_serial.FlushInput();
            }
            EXPECT_NEAR(static_cast<double>(Now() - t0), static_cast<double>(c.nEndsAtMs[nWait]), c.nGapMs + 2.0);
            EXPECT_GT(m_line.ScheduledCount(), 0u);
            // Let the rest of the stream arrive and go with the port.
            m_clock.Sleep(static_cast<uint32_t>(c.nBytes * c.nGapMs));
            m_serial.Close();
        }
    }
}

TEST_F(SerialTest, QuitRequestEndsAWaitWhileBytesKeepComing)
{
    // The user asks to quit half a second into a wait on a line that never goes quiet.
    OpenPort();
    uint64_t tStart = 0;
    CActingUserInterface* pUi = nullptr;
    CActingUserInterface ui([&] { pUi->RequestQuit(Now() - tStart >= 500); });
    pUi = &ui;
    CRuntimeScope scope(nullptr, nullptr, &ui);
    for (int nWait = 0; nWait < 3; ++nWait) {
        SCOPED_TRACE(nWait);
        tStart = Now();
        m_line.DeliverSpaced(tStart, std::string(1000, nWait == 1 ? '\0' : 'x'), 1);
        char buf[32];
        if (nWait == 0) {
            EXPECT_EQ(m_serial.WaitForChar('>', 2000), 0);
        } else if (nWait == 1) {
            EXPECT_EQ(m_serial.ReadUntil('\n', buf, 25, 2000), -1);
        } else {
            m_serial.FlushInput();
        }
        EXPECT_GE(Now() - tStart, 500u);
        EXPECT_LE(Now() - tStart, 500 + CSerial::kStreamDispatchMs + 1);
        // Let the rest of the stream arrive and go with the port.
        pUi->RequestQuit(false);
        m_clock.Sleep(1000);
        m_serial.Close();
        OpenPort();
    }
}

// ---- Write --------------------------------------------------------------------------------

TEST_F(SerialTest, WriteMustLeaveRoomInTheTransmitQueue)
{
    const struct {
        uint32_t nQueued;  // bytes the driver still holds for sending
        unsigned n;
        int nResult;
    } cases[] = {
        {0, 1, 1},     {0, 127, 127}, {0, 128, 0}, {0, 4000, 0},
        {27, 100, 100}, {28, 100, 0},  {127, 1, 0}, {500, 1, 0},
    };
    const std::string strData(4000, 'S');
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.nQueued << " queued, " << c.n << " bytes");
        OpenPort();
        m_line.ClearEvents();
        m_line.SetOutQueueCount(c.nQueued);
        EXPECT_EQ(m_serial.Write(strData.data(), c.n), c.nResult);
        EXPECT_EQ(m_line.Written().size(), static_cast<size_t>(c.nResult));
        m_serial.Close();
    }
}

TEST_F(SerialTest, WriteStringAndShortWrites)
{
    OpenPort();
    EXPECT_EQ(m_serial.WriteString(""), 0);
    EXPECT_EQ(m_serial.Write("x", 0), 0);
    EXPECT_EQ(m_serial.WriteString("CB811\r"), 6);
    EXPECT_EQ(m_line.WrittenText(), "CB811\r");

    // A driver that takes only part of a write: the write counts as failed.
    m_line.SetWriteLimit(3);
    EXPECT_EQ(m_serial.WriteString("CK\r\n"), 0);
}

// ---- Waiting with the user interface ----------------------------------------------------------

TEST_F(SerialTest, QuitRequestEndsWaitsAndStaysPending)
{
    OpenPort();
    m_ui.RequestQuit();
    const uint64_t t0 = Now();
    char buf[32];
    EXPECT_EQ(m_serial.Read(buf, 1), -2);
    EXPECT_EQ(m_serial.ReadChar(), -1);
    EXPECT_EQ(m_serial.ReadLine(buf, sizeof buf), nullptr);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(m_serial.WaitForChar('>', 5000), 0);
    EXPECT_EQ(m_serial.ReadUntil('\n', buf, 25, 5000), -1);
    EXPECT_EQ(m_serial.WaitForRxEvent(5000), -2);
    m_serial.FlushInput();
    EXPECT_LT(Now() - t0, 100u);
    // Nothing consumed the request: the program's own loop still sees it.
    EXPECT_FALSE(m_ui.DispatchPendingEvents());
}

TEST_F(SerialTest, QuitRequestDuringAWaitEndsIt)
{
    OpenPort();
    const uint64_t t0 = Now();
    CActingUserInterface ui([&] {
        if (Now() >= t0 + 500) ui.RequestQuit();
    });
    CRuntimeScope scope(nullptr, nullptr, &ui);
    char by = 0;
    EXPECT_EQ(m_serial.Read(&by, 1), -2);
    EXPECT_EQ(Now(), t0 + 500);
    EXPECT_FALSE(ui.DispatchPendingEvents());
}

TEST_F(SerialTest, WaitsDispatchEventsOnlyWhileNothingIsMoving)
{
    OpenPort();
    EXPECT_EQ(m_serial.ReadChar(), -1);
    // One dispatch per wait slice at least, so pages repaint while the port waits.
    const int nIdle = m_ui.DispatchCount();
    EXPECT_GE(nIdle, static_cast<int>(kReadTimeoutMs / 10));

    // While bytes wait to be read (too few for the read) no event is dispatched.
    m_line.Deliver(Now(), "12345");
    char buf[10];
    EXPECT_EQ(m_serial.Read(buf, 10), -1);
    EXPECT_EQ(m_ui.DispatchCount(), nIdle);
}

// ---- SendBreak ----------------------------------------------------------------------------

TEST_F(SerialTest, SendBreakDiscardsWhatWasReceivedAndHoldsTheBreakForItsDuration)
{
    OpenPort();
    const uint64_t t0 = Now();
    m_line.Deliver(t0, "old reply>");
    m_line.ClearEvents();
    EXPECT_EQ(m_serial.SendBreak(300), 1);
    EXPECT_EQ(m_line.PendingCount(), 0u);
    EXPECT_EQ(Now(), t0 + 300);

    const auto& events = m_line.Events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].eKind, LineEvent::LINE_PURGE);
    EXPECT_EQ(events[0].tMs, t0);
    EXPECT_EQ(events[1].eKind, LineEvent::LINE_BREAK);
    EXPECT_EQ(events[1].tBreakStartMs, t0);
    EXPECT_EQ(events[1].tMs, t0 + 300);
}

TEST_F(SerialTest, SendBreakFailsWhenPurgeOrBreakFails)
{
    const struct {
        const char* pszName;
        uint32_t dwPurgeError;
        uint32_t dwBreakError;
    } cases[] = {
        {"purge fails", 5, 0},
        {"break fails", 0, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        OpenPort();
        m_line.ClearEvents();
        m_line.SetPurgeError(c.dwPurgeError);
        m_line.SetBreakError(c.dwBreakError);
        const uint64_t t0 = Now();
        EXPECT_EQ(m_serial.SendBreak(300), 0);
        EXPECT_EQ(Now(), t0);
        for (const LineEvent& ev : m_line.Events()) EXPECT_NE(ev.eKind, LineEvent::LINE_BREAK);
        m_line.SetPurgeError(0);
        m_line.SetBreakError(0);
        m_serial.Close();
    }
}

// ---- The operations nothing in the program calls --------------------------------------------

TEST_F(SerialTest, WaitForRxEventIsDataWaitingAndSetReadTimeout)
{
    EXPECT_EQ(m_serial.SetReadTimeout(500), 0);  // no port to give it to, but it is kept
    OpenPort();
    const uint64_t t0 = Now();
    EXPECT_EQ(m_serial.IsDataWaiting(), 0);
    m_line.Deliver(t0 + 40, "A");
    EXPECT_EQ(m_serial.WaitForRxEvent(100), 1);
    EXPECT_EQ(Now(), t0 + 40);
    EXPECT_EQ(m_serial.IsDataWaiting(), 1);
    // The waiting byte is no new character: the next wait times out.
    EXPECT_EQ(m_serial.WaitForRxEvent(100), -1);
    EXPECT_EQ(Now(), t0 + 40 + 101);

    EXPECT_EQ(m_serial.ReadChar(), 'A');
    const uint64_t t1 = Now();
    EXPECT_EQ(m_serial.ReadChar(), -1);
    EXPECT_EQ(Now(), t1 + 501);
    EXPECT_EQ(m_serial.SetReadTimeout(kReadTimeoutMs), 1);
}

} // namespace
