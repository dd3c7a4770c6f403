/*
 * Exercises the POSIX serial device against a real pseudo-terminal on Linux: the test holds the
 * master end as the far side of the line while the device under test opens the slave path. Bytes,
 * termios attributes and flush notices seen at the master are compared with what the device was
 * asked to do. One fixture drives the device directly; a second derives from it and drives the
 * serial port class above, which reaches the same terminal through a factory and a linked port
 * name. Device calls return 0 or an errno value, and a device must be opened, then configured,
 * before the transfer tests rely on it.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "session/CRuntime.h"
#include "platform/CSystemClock.h"
#include "serial/CSerial.h"
#include "serial/posix/CPosixCommDevice.h"
#include "serial/posix/CPosixCommDeviceFactory.h"
#include "support/CRecordingUserInterface.h"
#include "support/CScratchDirectory.h"
#include "support/posix/CTestPseudoTerminal.h"

namespace {

namespace fs = std::filesystem;

// Real waits stay short: a pseudo-terminal moves bytes within a millisecond or two.
constexpr int kArrivalMs = 200;

// Waits (briefly, for real) until the device reports n bytes in its receive queue.
uint32_t WaitForQueued(CCommDevice& device, uint32_t n)
{
    CommStatus status;
    // At most 200 rounds of one millisecond each. A failed query ends the loop early, so callers
    // compare the returned count with the one they expect instead of trusting that the bytes came.
    for (int i = 0; i < kArrivalMs; ++i) {
        if (device.QueryStatus(status) != 0 || status.dwInQueue >= n) break;
        device.WaitForInput(1);
    }
    return status.dwInQueue;
}

// Counts this process's open descriptors. The directory iterator holds one of its own while it
// runs, so the absolute number is one too high; comparing two calls cancels that out.
size_t OpenDescriptorCount()
{
    size_t n = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

class PosixCommDeviceTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so the tests can use the terminal
    // without checking it again.
    void SetUp() override { ASSERT_TRUE(m_pty.Ready()); }

    // The assertions in here return from this helper only; after a failure the calling test is
    // marked as failed but still carries on.
    void OpenAndConfigure(CPosixCommDevice& device, const CommLineSettings& settings = {9600, 8, 0, 0})
    {
        ASSERT_EQ(device.Open(m_pty.SlavePath()), 0u);
        ASSERT_EQ(device.Configure(settings, CSerial::kDefaultInQueue, CSerial::kDefaultOutQueue), 0u);
    }

    CTestPseudoTerminal m_pty;
};

// ---- Opening -------------------------------------------------------------------------------

TEST_F(PosixCommDeviceTest, DeviceIsExclusiveUntilClosed)
{
    CPosixCommDevice first;
    CPosixCommDevice second;
    ASSERT_EQ(first.Open(m_pty.SlavePath()), 0u);
    // Refused even to root, whom the terminal's exclusive flag does not stop.
    EXPECT_EQ(second.Open(m_pty.SlavePath()), static_cast<uint32_t>(EBUSY));
    EXPECT_FALSE(second.IsOpen());
    // An object that is already open refuses a second open too, and the refusal must leave its
    // first descriptor in place.
    EXPECT_EQ(first.Open(m_pty.SlavePath()), static_cast<uint32_t>(EBUSY));
    EXPECT_TRUE(first.IsOpen());

    first.Close();
    EXPECT_FALSE(first.IsOpen());
    // The terminal outlives the close (the master is still open): its exclusive flag must not,
    // or every later open by an ordinary user would be refused.
    const int nFd = open(m_pty.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(nFd, 0);
    // Starts at -1 so that an ioctl that wrote nothing could not pass for a cleared flag. The flag
    // is read explicitly because root could open the terminal even with it set.
    int nExclusive = -1;
    ASSERT_EQ(ioctl(nFd, TIOCGEXCL, &nExclusive), 0);
    EXPECT_EQ(nExclusive, 0);
    close(nFd);

    EXPECT_EQ(second.Open(m_pty.SlavePath()), 0u);
}

TEST_F(PosixCommDeviceTest, OpenFailsCleanlyAndKeepsTheError)
{
    CScratchDirectory dir;
    ASSERT_FALSE(dir.Path().empty());
    const fs::path regular = dir.Path() / "setup.ini";
    const int nFile = open(regular.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(nFile, 0);
    close(nFile);
    // Keeps the terminal occupied for the whole loop, which is what makes the last row come back
    // busy.
    CPosixCommDevice holder;
    ASSERT_EQ(holder.Open(m_pty.SlavePath()), 0u);

    // The device in the loop resolves port names in the scratch directory, which holds no COM77,
    // so that row fails as a missing file. The null device and the regular file can both be
    // opened, and are turned away only because they are not terminals.
    const struct {
        const char* pszName;
        std::string strPath;
        int nError;
    } cases[] = {
        {"missing path", (dir.Path() / "ttyNONE").string(), ENOENT},
        {"missing COM name", "COM77", ENOENT},
        {"not a terminal", "/dev/null", ENOTTY},
        {"regular file", regular.string(), ENOTTY},
        {"busy device", m_pty.SlavePath(), EBUSY},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        CPosixCommDevice device(dir.Path().string());
        // Taken after the device is constructed, so the comparison below covers Open alone.
        const size_t nBefore = OpenDescriptorCount();
        EXPECT_EQ(device.Open(c.strPath), static_cast<uint32_t>(c.nError));
        EXPECT_FALSE(device.IsOpen());
        // The rows that fail after a successful open, such as the regular file, must close that
        // descriptor again; a leak would show here as one more.
        EXPECT_EQ(OpenDescriptorCount(), nBefore);
        CommStatus status;
        // A failed open leaves the device in the same state as one never opened: queries give
        // EBADF, and a wait reports no input.
        EXPECT_EQ(device.QueryStatus(status), static_cast<uint32_t>(EBADF));
        EXPECT_FALSE(device.WaitForInput(10));
    }
}

TEST_F(PosixCommDeviceTest, PortNamesResolveThroughThePortDirectory)
{
    CScratchDirectory dir;
    ASSERT_FALSE(dir.Path().empty());
    fs::create_symlink(m_pty.SlavePath(), dir.Path() / "COM10");
    fs::create_symlink(m_pty.SlavePath(), dir.Path() / "COM3");

    CPosixCommDevice device(dir.Path().string());
    // The literal spells \\.\COM10, the Windows form needed for port numbers above 9. The prefix
    // is dropped and the rest looked up in the port directory.
    EXPECT_EQ(device.ResolvePath("\\\\.\\COM10"), (dir.Path() / "COM10").string());
    EXPECT_EQ(device.ResolvePath("COM3"), (dir.Path() / "COM3").string());
    // An absolute path bypasses the port directory. Without a directory argument, as in the next
    // check, bare names resolve under /dev.
    EXPECT_EQ(device.ResolvePath("/dev/ttyUSB0"), "/dev/ttyUSB0");
    EXPECT_EQ(CPosixCommDevice().ResolvePath("ttyS0"), "/dev/ttyS0");

    CPosixCommDeviceFactory factory(dir.Path().string());
    // Both links lead to the same terminal, so the Close at the end of each round is required:
    // without it the second name would meet a busy device.
    for (const char* pszName : {"\\\\.\\COM10", "COM3"}) {
        auto pDevice = factory.CreateDevice();
        EXPECT_EQ(pDevice->Open(pszName), 0u) << pszName;
        pDevice->Close();
    }
}

// ---- Line settings ---------------------------------------------------------------------------

TEST_F(PosixCommDeviceTest, LineSettingsReachTheTerminal)
{
    // Settings are listed as baud rate, byte size, parity and stop bits. The rows fix the parity
    // codes as 0 none, 1 odd, 2 even, 3 mark and 4 space, and the stop bit codes as 0 for one and
    // 2 for two.
    const struct {
        CommLineSettings settings;
        speed_t speed;
        tcflag_t parity;   // of PARENB | PARODD | CMSPAR
        bool bTwoStopBits;
    } cases[] = {
        {{9600, 8, 0, 0}, B9600, 0, false},
        {{1200, 8, 1, 0}, B1200, PARENB | PARODD, false},
        {{19200, 8, 2, 2}, B19200, PARENB, true},
        {{38400, 8, 3, 0}, B38400, PARENB | PARODD | CMSPAR, false},
        {{115200, 8, 4, 2}, B115200, PARENB | CMSPAR, true},
        {{300, 7, 2, 0}, B300, PARENB, false},
        // Nothing a pseudo-terminal keeps changes here: Linux refuses it, yet the line is as asked.
        {{300, 8, 2, 0}, B300, PARENB, false},
    };
    // One device serves all rows, so each row also has to undo what the row before it left behind,
    // for instance two stop bits going back to one.
    CPosixCommDevice device;
    ASSERT_EQ(device.Open(m_pty.SlavePath()), 0u);
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.settings.nBaudRate << " parity " << c.settings.nParity);
        // The attributes handed to the terminal, in full.
        termios wanted{};
        // Starts from the flags that must go away. With a zeroed structure, code that forgot to
        // clear them would still pass; the first row, for example, needs PARENB removed.
        wanted.c_cflag = CRTSCTS | PARENB;
        wanted.c_iflag = IXON | IXOFF | ICRNL;
        wanted.c_lflag = ICANON | ECHO | ISIG;
        wanted.c_oflag = OPOST;
        ASSERT_EQ(CPosixCommDevice::ApplyLineSettings(c.settings, wanted), 0u);
        EXPECT_EQ(cfgetospeed(&wanted), c.speed);
        EXPECT_EQ(wanted.c_cflag & (PARENB | PARODD | CMSPAR), c.parity);
        EXPECT_EQ((wanted.c_cflag & CSTOPB) != 0, c.bTwoStopBits);
        EXPECT_EQ(wanted.c_cflag & CSIZE, c.settings.nByteSize == 7 ? CS7 : CS8);
        // Raw, receiver on, modem lines ignored, no flow control of either kind.
        EXPECT_EQ(wanted.c_cflag & (CLOCAL | CREAD), static_cast<tcflag_t>(CLOCAL | CREAD));
        EXPECT_EQ(wanted.c_cflag & CRTSCTS, 0u);
        EXPECT_EQ(wanted.c_iflag & (IXON | IXOFF | ICRNL | ISTRIP), 0u);
        EXPECT_EQ(wanted.c_lflag & (ICANON | ECHO | ISIG), 0u);
        EXPECT_EQ(wanted.c_oflag & OPOST, 0u);
        // With a minimum of zero a raw read does not wait for a first byte.
        EXPECT_EQ(wanted.c_cc[VMIN], 0);

        // What reaches the terminal. A pseudo-terminal keeps everything but the parity-enable
        // bit and the character size (it forces 8 bits, no parity), so mark, space and odd
        // parity and the stop bits stay visible to the far end; even parity does not.
        ASSERT_EQ(device.Configure(c.settings, 4096, 128), 0u);
        const termios attributes = m_pty.Attributes();
        EXPECT_EQ(cfgetispeed(&attributes), c.speed);
        EXPECT_EQ(cfgetospeed(&attributes), c.speed);
        // PARENB is masked out on both sides because the pseudo-terminal drops it. Mark parity is
        // expected as PARODD and CMSPAR, while even parity, PARENB alone, is expected as zero.
        EXPECT_EQ(attributes.c_cflag & (PARODD | CMSPAR), c.parity & (PARODD | CMSPAR));
        EXPECT_EQ((attributes.c_cflag & CSTOPB) != 0, c.bTwoStopBits);
        // Checks two things at once: CLOCAL must be set and CRTSCTS must be clear.
        EXPECT_EQ(attributes.c_cflag & (CLOCAL | CRTSCTS), static_cast<tcflag_t>(CLOCAL));
        EXPECT_EQ(attributes.c_iflag & (IXON | IXOFF | ICRNL | ISTRIP), 0u);
        EXPECT_EQ(attributes.c_lflag & (ICANON | ECHO | ISIG), 0u);
        EXPECT_EQ(attributes.c_oflag & OPOST, 0u);
    }
}

TEST_F(PosixCommDeviceTest, SettingsTermiosCannotExpressFailConfigure)
{
    const CommLineSettings refused[] = {
        {14400, 8, 0, 0},   // a Windows rate without a termios speed code
        {12345, 8, 0, 0},
        {0, 8, 0, 0},
        {9600, 9, 0, 0},
        {9600, 8, 5, 0},
        {9600, 8, 0, 1},    // one and a half stop bits
    };
    CPosixCommDevice device;
    // Gives the terminal a known rate first, so that a refused row which had still changed the
    // speed would show up as something other than B9600.
    OpenAndConfigure(device, {9600, 8, 0, 0});
    for (const CommLineSettings& settings : refused) {
        SCOPED_TRACE(::testing::Message() << settings.nBaudRate << " " << settings.nByteSize << " "
                                          << settings.nParity << " " << settings.nStopBits);
        EXPECT_EQ(device.Configure(settings, 4096, 128), static_cast<uint32_t>(EINVAL));
        EXPECT_TRUE(device.IsOpen());
        // The terminal keeps what it had.
        const termios attributes = m_pty.Attributes();
        EXPECT_EQ(cfgetospeed(&attributes), B9600);
    }
}

TEST_F(PosixCommDeviceTest, FramingDroppedByAPseudoTerminalIsAcceptedThereOnly)
{
    termios asked{};
    asked.c_cflag = CS8 | PARENB | CREAD | CLOCAL;
    termios dropped = asked;   // what a pseudo-terminal keeps of it: no parity bit, its own size
    // The size bits are cleared before CS8 is set, since the size is a multi-bit field and a plain
    // OR would mix two sizes.
    dropped.c_cflag = (dropped.c_cflag & ~(PARENB | CSIZE)) | CS8;
    termios otherStop = asked;
    otherStop.c_cflag |= CSTOPB;
    // The first row is the one accepted refusal; the next three each change one input of it: the
    // kind of device, the error, and the attributes read back. In the third row the framing still
    // counts as asked for, because that check never sees the error code.
    const struct {
        const char* pszName;
        const termios& applied;
        uint32_t dwSetError;
        bool bPty;
        bool bAccepted;   // a refused change taken as applied
        bool bFraming;    // an accepted change taken as the framing asked for
    } cases[] = {
        {"pty dropped the parity bit", dropped, EINVAL, true, true, true},
        {"adapter dropped the parity bit", dropped, EINVAL, false, false, false},
        {"pty refused for another reason", dropped, EIO, true, false, true},
        {"pty kept other stop bits", otherStop, EINVAL, true, false, false},
        {"adapter refused, nothing visible dropped", asked, EINVAL, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        const bool bAccepted = CPosixCommDevice::AcceptedAsApplied(asked, c.applied, c.dwSetError, c.bPty);
        EXPECT_EQ(bAccepted, c.bAccepted);
        EXPECT_EQ(CPosixCommDevice::FramingAsAsked(asked, c.applied, c.bPty), c.bFraming);
    }

    // The device tells a pseudo-terminal from anything else.
    const int nSlave = open(m_pty.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(nSlave, 0);
    EXPECT_TRUE(CPosixCommDevice::IsPseudoTerminal(nSlave));
    close(nSlave);
    const int nNull = open("/dev/null", O_RDWR);
    ASSERT_GE(nNull, 0);
    EXPECT_FALSE(CPosixCommDevice::IsPseudoTerminal(nNull));
    close(nNull);
}

// ---- Transfer, queues, purge and break ------------------------------------------------------------

TEST_F(PosixCommDeviceTest, QueueCountsReadAndWrite)
{
    CPosixCommDevice device;
    OpenAndConfigure(device);
    m_pty.Send("Keelmark\r\n>");
    // The text is eleven bytes: eight letters, carriage return, line feed and the prompt.
    EXPECT_EQ(WaitForQueued(device, 11), 11u);
    CommStatus status;
    ASSERT_EQ(device.QueryStatus(status), 0u);
    EXPECT_EQ(status.dwInQueue, 11u);
    EXPECT_EQ(status.dwOutQueue, 0u);
    // The query a write makes counts the transmit queue alone; it takes nothing from the input.
    CommStatus transmit{99, 99, 99};
    // The structure is preset to 99, so the zeros checked below must have been written by the
    // query.
    ASSERT_EQ(device.QueryTransmitQueue(transmit), 0u);
    EXPECT_EQ(transmit.dwOutQueue, 0u);
    EXPECT_EQ(transmit.dwErrors, 0u);
    ASSERT_EQ(device.QueryStatus(status), 0u);
    EXPECT_EQ(status.dwInQueue, 11u);

    uint8_t buf[32];
    size_t nRead = 0;
    // Takes four of the eleven bytes; the larger read after it must return exactly the remaining
    // seven, without waiting to fill its 32-byte buffer.
    ASSERT_EQ(device.Read(buf, 4, nRead), 0u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), nRead), "Keel");
    ASSERT_EQ(device.Read(buf, sizeof buf, nRead), 0u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), nRead), "mark\r\n>");
    // Nothing more: the read returns at once with nothing.
    ASSERT_EQ(device.Read(buf, sizeof buf, nRead), 0u);
    EXPECT_EQ(nRead, 0u);

    size_t nWritten = 0;
    const std::string strCommand = "PS0\r";
    ASSERT_EQ(device.Write(reinterpret_cast<const uint8_t*>(strCommand.data()), strCommand.size(), nWritten), 0u);
    EXPECT_EQ(nWritten, strCommand.size());
    // The carriage return must arrive unchanged, which holds only while output processing is off.
    EXPECT_EQ(m_pty.Receive(), strCommand);
}

TEST_F(PosixCommDeviceTest, WaitForInputBlocksUntilBytesArriveOrTheSliceEnds)
{
    CPosixCommDevice device;
    OpenAndConfigure(device);
    CSystemClock clock;
    const uint64_t t0 = clock.NowMs();
    EXPECT_FALSE(device.WaitForInput(30));
    // One millisecond of slack, as both readings are cut to whole milliseconds.
    EXPECT_GE(clock.NowMs() - t0, 29u);

    m_pty.Send(">");
    EXPECT_TRUE(device.WaitForInput(kArrivalMs));

    // After the far end hangs up, a wait still blocks for its slice instead of returning at once.
    CPosixCommDevice other;
    // A terminal of its own, because closing the master cannot be undone and the first device
    // still uses the fixture's one.
    CTestPseudoTerminal pty;
    ASSERT_TRUE(pty.Ready());
    ASSERT_EQ(other.Open(pty.SlavePath()), 0u);
    // Once the master is gone, poll reports a hang-up on the slave immediately and every time. A
    // wait that passed this straight on would turn a caller's wait loop into a busy loop.
    pty.CloseMaster();
    const uint64_t t1 = clock.NowMs();
    EXPECT_FALSE(other.WaitForInput(20));
    EXPECT_GE(clock.NowMs() - t1, 19u);
    other.Close();
}

TEST_F(PosixCommDeviceTest, PurgeDropsReceivedBytesAndIsTheOnlyFlush)
{
    // In packet mode the master reads a status byte ahead of any data, or on its own when the
    // slave's state changes, and a flush of the slave's input sets a bit in it. It has to be on
    // before the device opens, or a flush made while opening would go unseen.
    int nPacketMode = 1;
    ASSERT_EQ(ioctl(m_pty.Master(), TIOCPKT, &nPacketMode), 0);

    // Opening and configuring must not flush: the simulator would take it for a break.
    CPosixCommDevice device;
    OpenAndConfigure(device);
    // Also drains the notices caused by opening and configuring, so that the first packet read
    // after the purge belongs to the purge.
    std::string strPackets = m_pty.Receive(20);
    // The device has written nothing yet, so these are all status bytes and can be tested as
    // flags. An empty string passes as well: no packet means no flush.
    for (char ch : strPackets) EXPECT_EQ(static_cast<unsigned char>(ch) & TIOCPKT_FLUSHREAD, 0);

    m_pty.Send("old reply>");
    ASSERT_EQ(WaitForQueued(device, 10), 10u);
    ASSERT_EQ(device.PurgeReceive(), 0u);
    CommStatus status;
    ASSERT_EQ(device.QueryStatus(status), 0u);
    EXPECT_EQ(status.dwInQueue, 0u);

    strPackets = m_pty.Receive(20);
    // Guards the access to the first byte below.
    ASSERT_FALSE(strPackets.empty());
    EXPECT_NE(static_cast<unsigned char>(strPackets[0]) & TIOCPKT_FLUSHREAD, 0);

    // A pseudo-terminal takes the break requests without complaint.
    EXPECT_EQ(device.SetBreak(true), 0u);
    EXPECT_EQ(device.SetBreak(false), 0u);
}

TEST_F(PosixCommDeviceTest, ClosedDeviceFailsEveryOperation)
{
    CPosixCommDevice device;
    CommStatus status;
    uint8_t by = 0;
    size_t n = 0;
    // The settings are valid ones, so the error can come only from the device being closed and not
    // from the line settings.
    EXPECT_EQ(device.Configure({9600, 8, 0, 0}, 0, 0), static_cast<uint32_t>(EBADF));
    EXPECT_EQ(device.QueryStatus(status), static_cast<uint32_t>(EBADF));
    EXPECT_EQ(device.QueryTransmitQueue(status), static_cast<uint32_t>(EBADF));
    EXPECT_EQ(device.Read(&by, 1, n), static_cast<uint32_t>(EBADF));
    EXPECT_EQ(device.Write(&by, 1, n), static_cast<uint32_t>(EBADF));
    EXPECT_EQ(device.PurgeReceive(), static_cast<uint32_t>(EBADF));
    EXPECT_EQ(device.SetBreak(true), static_cast<uint32_t>(EBADF));
    // Closing a device that was never opened must be harmless.
    device.Close();
}

// ---- The serial port over a real terminal --------------------------------------------------------

class SerialOverPtyTest : public PosixCommDeviceTest {
protected:
    // The link has to exist before the port opens, and the base must run first to check the
    // terminal the link points to.
    void SetUp() override
    {
        PosixCommDeviceTest::SetUp();
        ASSERT_FALSE(m_dir.Path().empty());
        fs::create_symlink(m_pty.SlavePath(), m_dir.Path() / "COM12");
        m_serial.SetPortName("COM12");
        m_serial.SetBaudRate(115200);
        ASSERT_EQ(m_serial.Open(), 1);
    }

    // The order of these members matters. The factory takes its path from the directory, the scope
    // takes the addresses of the three objects above it, and the port, which is given no factory
    // itself, comes last. Destruction runs in reverse, so the port goes while the scope, factory
    // and clock still exist, and the base's terminal outlives them all.
    CScratchDirectory m_dir;
    CPosixCommDeviceFactory m_factory{m_dir.Path().string()};
    CSystemClock m_clock;
    CRecordingUserInterface m_ui;
    CRuntimeScope m_scope{&m_clock, &m_factory, &m_ui};
    CSerial m_serial;
};

TEST_F(SerialOverPtyTest, ReadUntilCollectsAReplyAndTimesOutOnSilence)
{
    const termios attributes = m_pty.Attributes();
    EXPECT_EQ(cfgetospeed(&attributes), B115200);
    EXPECT_EQ(m_serial.WriteString("CK\r"), 3);
    EXPECT_EQ(m_pty.Receive(), "CK\r");
    m_pty.Send("OK\r\n>");

    char buf[26];
    // The result is the zero-based position of the terminator, not the length: in O, K, carriage
    // return, line feed, the line feed is at 3. The limit of 25 leaves one byte of the 26 for the
    // closing null.
    EXPECT_EQ(m_serial.ReadUntil('\n', buf, 25, 50), 3);
    EXPECT_STREQ(buf, "OK\r\n");
    // Consumes the prompt left behind by the read, so the next read meets a truly silent line.
    EXPECT_EQ(m_serial.WaitForChar('>', 50), 1);

    const uint64_t t0 = m_clock.NowMs();
    EXPECT_EQ(m_serial.ReadUntil('\n', buf, 25, 50), -1);
    const uint64_t nTook = m_clock.NowMs() - t0;
    EXPECT_GE(nTook, 50u);
    // A generous upper bound that tolerates a loaded machine but still catches a timeout that
    // keeps restarting.
    EXPECT_LT(nTook, 500u);
}

TEST_F(SerialOverPtyTest, SendBreakFlushesTheReceiveSideAndHoldsTheBreak)
{
    m_pty.Send("stale");
    // Arrival takes real time, so this polls for up to about 200 milliseconds; the break must find
    // bytes waiting, or the flush check below would prove nothing.
    for (int i = 0; i < kArrivalMs && m_serial.IsDataWaiting() == 0; ++i) usleep(1000);
    ASSERT_EQ(m_serial.IsDataWaiting(), 1);
    int nPacketMode = 1;
    // Switched on only after the port is open and the data has arrived, so the packet read back
    // reflects what SendBreak did.
    ASSERT_EQ(ioctl(m_pty.Master(), TIOCPKT, &nPacketMode), 0);

    const uint64_t t0 = m_clock.NowMs();
    EXPECT_EQ(m_serial.SendBreak(20), 1);
    // The call must last for the full 20 milliseconds asked for, since the break is released only
    // after that time.
    EXPECT_GE(m_clock.NowMs() - t0, 20u);
    EXPECT_EQ(m_serial.IsDataWaiting(), 0);
    const std::string strPackets = m_pty.Receive(20);
    ASSERT_FALSE(strPackets.empty());
    EXPECT_NE(static_cast<unsigned char>(strPackets[0]) & TIOCPKT_FLUSHREAD, 0);
}

} // namespace
