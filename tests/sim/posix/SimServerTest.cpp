// firmlift-sim as the program meets it: a child process serving the simulated instrument on a
// pseudo-terminal, reached through the real termios device and CSerial on the system clock.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "session/CRuntime.h"
#include "platform/CSystemClock.h"
#include "serial/CCommDevice.h"
#include "serial/CSerial.h"
#include "serial/posix/CPosixCommDeviceFactory.h"
#include "support/posix/CSimServerProcess.h"
#include "support/CRecordingUserInterface.h"
#include "support/CScratchDirectory.h"
#include "support/ReadWholeFile.h"

namespace {

namespace fs = std::filesystem;

// Start-up of the child, also under the sanitizers.
constexpr int kServerStartMs = 5000;
// A reply of the simulated instrument arrives within tens of ms; this leaves room for a busy machine.
constexpr unsigned kServerReplyMs = 1000;
// How long a test waits for a reply that must not come.
constexpr unsigned kServerSilenceMs = 300;
// How long the child may take to write its state and end after a signal.
constexpr int kServerStopMs = 5000;

class SimServerTest : public ::testing::Test {
protected:
    SimServerTest() : m_scope(&m_clock, &m_factory, &m_ui) {}

    // Starts firmlift-sim and returns the device path it printed (empty on failure).
    std::string StartSim(const std::vector<std::string>& args)
    {
        std::string strError;
        if (!m_sim.Start(FIRMLIFT_SIM_PATH, args, strError)) {
            ADD_FAILURE() << strError;
            return {};
        }
        return m_sim.ReadFirstLine(kServerStartMs);
    }

    // Opens m_serial on the device at the given rate, 8 data bits, no parity, one stop bit.
    bool OpenAt(const std::string& strDevice, int nBaudRate)
    {
        m_serial.Close();
        m_serial.SetPortName(strDevice);
        m_serial.SetBaudRate(nBaudRate);
        return m_serial.Open() == 1;
    }

    // Sends the command and waits for the prompt.
    int CommandAnswered(const std::string& strCommand, unsigned ms = kServerReplyMs)
    {
        if (m_serial.WriteString(strCommand) != static_cast<int>(strCommand.size())) return -1;
        return m_serial.WaitForChar('>', ms);
    }

    // Wakes the instrument with a break and returns the banner up to its prompt.
    std::string WakeUp()
    {
        if (m_serial.SendBreak(300) != 1) return {};
        char szBanner[1024] = {};
        if (m_serial.ReadUntil('>', szBanner, sizeof szBanner - 1, kServerReplyMs) < 0) return {};
        return szBanner;
    }

    CSystemClock m_clock;
    CPosixCommDeviceFactory m_factory;
    CRecordingUserInterface m_ui;
    CRuntimeScope m_scope;
    CSimServerProcess m_sim;   // killed at the end of the test if it still runs
    CSerial m_serial;
    CScratchDirectory m_scratch;
};

TEST_F(SimServerTest, ReceiveFlushBeforeBreakWakesInstrumentWithBanner)
{
    const std::string strDevice = StartSim({});
    ASSERT_FALSE(strDevice.empty());
    ASSERT_TRUE(OpenAt(strDevice, 9600));

    const std::string strBanner = WakeUp();
    EXPECT_NE(strBanner.find("QUORVA"), std::string::npos) << strBanner;
    ASSERT_FALSE(strBanner.empty());
    EXPECT_EQ(strBanner.back(), '>');

    // Every break wakes it again, also after the program closed and reopened the port.
    ASSERT_TRUE(OpenAt(strDevice, 9600));
    EXPECT_NE(WakeUp().find("QUORVA"), std::string::npos);
}

TEST_F(SimServerTest, FlushesDuringOneBreakWakeTheInstrumentOnce)
{
    // One purge of the program can reach the terminal as two flushes (a Win32 purge under wine
    // flushes once to abort reads and once to clear them). When the simulator reads them apart,
    // the second still falls within the first one's break: one wake-up, one banner, one prompt.
    // The pause between them gives the simulator time to read the first one on its own.
    constexpr uint32_t kBetweenFlushesMs = 100;
    const std::string strDevice = StartSim({});
    ASSERT_FALSE(strDevice.empty());
    std::unique_ptr<CCommDevice> pDevice = m_factory.CreateDevice();
    ASSERT_EQ(pDevice->Open(strDevice), 0u);
    ASSERT_EQ(pDevice->Configure(CommLineSettings{}, 0, 0), 0u);

    ASSERT_EQ(pDevice->PurgeReceive(), 0u);
    EXPECT_FALSE(pDevice->WaitForInput(kBetweenFlushesMs));
    ASSERT_EQ(pDevice->PurgeReceive(), 0u);

    // Everything up to the first prompt, then nothing more: a second banner would follow at once.
    std::string strReceived;
    while (strReceived.find('>') == std::string::npos && pDevice->WaitForInput(kServerReplyMs)) {
        uint8_t buffer[256];
        size_t nRead = 0;
        ASSERT_EQ(pDevice->Read(buffer, sizeof buffer, nRead), 0u);
        strReceived.append(reinterpret_cast<const char*>(buffer), nRead);
    }
    EXPECT_NE(strReceived.find("QUORVA"), std::string::npos) << strReceived;
    ASSERT_FALSE(strReceived.empty());
    EXPECT_EQ(strReceived.back(), '>') << strReceived;
    EXPECT_FALSE(pDevice->WaitForInput(kServerReplyMs)) << "a second wake-up report after " << strReceived;
}

TEST_F(SimServerTest, ParityReachesTheInstrumentThroughThePseudoTerminal)
{
    // A pseudo-terminal keeps odd, mark and space parity visible; even parity looks like none,
    // so an instrument at even parity answers a program at either.
    const struct {
        const char* pszInstrument;
        int nProgramParity;
        bool bAnswered;
    } cases[] = {
        {"odd", 1, true}, {"odd", 0, false}, {"mark", 3, true}, {"space", 3, false}, {"even", 2, true},
    };
    for (const auto& c : cases) {
        CSimServerProcess sim;
        std::string strError;
        ASSERT_TRUE(sim.Start(FIRMLIFT_SIM_PATH, {"--parity", c.pszInstrument}, strError)) << strError;
        const std::string strDevice = sim.ReadFirstLine(kServerStartMs);
        ASSERT_FALSE(strDevice.empty());
        m_serial.Close();
        m_serial.SetPortName(strDevice);
        m_serial.SetBaudRate(9600);
        m_serial.SetParity(c.nProgramParity);
        ASSERT_EQ(m_serial.Open(), 1) << c.pszInstrument;
        EXPECT_EQ(CommandAnswered("CB?\n", c.bAnswered ? kServerReplyMs : kServerSilenceMs), c.bAnswered ? 1 : 0)
            << c.pszInstrument << " " << c.nProgramParity;
        m_serial.Close();
        m_serial.SetParity(0);
    }
}

TEST_F(SimServerTest, FollowsTheProgramToAnotherRate)
{
    const std::string strDevice = StartSim({});
    ASSERT_FALSE(strDevice.empty());
    ASSERT_TRUE(OpenAt(strDevice, 9600));
    ASSERT_FALSE(WakeUp().empty());

    // Move the instrument to 19200 baud, no parity, one stop bit; it answers at the old rate.
    EXPECT_EQ(CommandAnswered("CB511\r"), 1);

    // The program reopens the port at the new rate and makes the instrument keep it.
    ASSERT_TRUE(OpenAt(strDevice, 19200));
    EXPECT_EQ(CommandAnswered("CK\r"), 1);
    EXPECT_EQ(CommandAnswered("CK\r"), 1);

    // At the old rate the same command is garbage to the instrument, and so is its answer.
    ASSERT_TRUE(OpenAt(strDevice, 9600));
    EXPECT_EQ(CommandAnswered("CK\r", kServerSilenceMs), 0);
}

std::string ReadFileAt(const fs::path& path) { return ReadWholeFile(path.string()); }

TEST_F(SimServerTest, TerminationWritesFinalStateAndRemovesTheLink)
{
    const fs::path link = m_scratch.Path() / "ttySIM0";
    const fs::path state = m_scratch.Path() / "state.txt";
    const fs::path matrix = m_scratch.Path() / "matrix.txt";
    const fs::path transcript = m_scratch.Path() / "transcript.txt";
    const std::string strDevice = StartSim({"--link", link.string(), "--state-out", state.string(), "--matrix-out",
                                            matrix.string(), "--transcript-out", transcript.string()});
    ASSERT_FALSE(strDevice.empty());
    EXPECT_EQ(fs::read_symlink(link), fs::path(strDevice));

    // The program reaches the instrument through the link, moves it to 19200 baud and makes
    // it keep that rate.
    ASSERT_TRUE(OpenAt(link.string(), 9600));
    ASSERT_FALSE(WakeUp().empty());
    EXPECT_EQ(CommandAnswered("CB511\r"), 1);
    ASSERT_TRUE(OpenAt(link.string(), 19200));
    EXPECT_EQ(CommandAnswered("CK\r"), 1);
    m_serial.Close();

    EXPECT_EQ(m_sim.StopWith(SIGTERM, kServerStopMs), 0);
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
    const std::string strState = ReadFileAt(state);
    EXPECT_NE(strState.find("mode: application"), std::string::npos) << strState;
    EXPECT_NE(strState.find("kept: 19200 8N1"), std::string::npos) << strState;
    EXPECT_FALSE(ReadFileAt(matrix).empty());
    const std::string strTranscript = ReadFileAt(transcript);
    EXPECT_NE(strTranscript.find("CB511"), std::string::npos) << strTranscript;
    EXPECT_NE(strTranscript.find("CK"), std::string::npos) << strTranscript;
}

TEST_F(SimServerTest, InterruptAlsoWritesFinalStateAndAFailedWriteIsNoSuccess)
{
    // SIGINT (Ctrl-C by hand) ends it like SIGTERM.
    const fs::path state = m_scratch.Path() / "state.txt";
    ASSERT_FALSE(StartSim({"--state-out", state.string()}).empty());
    EXPECT_EQ(m_sim.StopWith(SIGINT, kServerStopMs), 0);
    EXPECT_NE(ReadFileAt(state).find("mode: application"), std::string::npos);

    // A state file that cannot be written is reported by the exit status.
    CSimServerProcess sim;
    std::string strError;
    const fs::path unwritable = m_scratch.Path() / "no-such-dir" / "state.txt";
    ASSERT_TRUE(sim.Start(FIRMLIFT_SIM_PATH, {"--state-out", unwritable.string()}, strError)) << strError;
    ASSERT_FALSE(sim.ReadFirstLine(kServerStartMs).empty());
    EXPECT_EQ(sim.StopWith(SIGTERM, kServerStopMs), 1);
}

TEST_F(SimServerTest, PowerCycleOnDemandAndStateForTheNextRun)
{
    // Run 1: the instrument is moved to 19200 and keeps it; SIGUSR1 cycles its power and it
    // reports at the kept rate by itself.
    const fs::path state = m_scratch.Path() / "instrument.txt";
    const std::string strDevice = StartSim({"--state", state.string(), "--power-off", "100"});
    ASSERT_FALSE(strDevice.empty());
    ASSERT_TRUE(OpenAt(strDevice, 9600));
    ASSERT_FALSE(WakeUp().empty());
    EXPECT_EQ(CommandAnswered("CB511\r"), 1);
    ASSERT_TRUE(OpenAt(strDevice, 19200));
    EXPECT_EQ(CommandAnswered("CK\r", 2 * kServerReplyMs), 1);
    m_serial.FlushInput();
    m_sim.Signal(SIGUSR1);
    char szReport[1024] = {};
    EXPECT_GT(m_serial.ReadUntil('>', szReport, sizeof szReport - 1, 2 * kServerReplyMs), 0);
    EXPECT_NE(std::string(szReport).find("QUORVA"), std::string::npos) << szReport;
    m_serial.Close();
    EXPECT_EQ(m_sim.StopWith(SIGTERM, kServerStopMs), 0);
    EXPECT_NE(ReadFileAt(state).find("kept: 511"), std::string::npos) << ReadFileAt(state);

    // Run 2 meets the same instrument: at 19200 from the start.
    CSimServerProcess next;
    std::string strError;
    ASSERT_TRUE(next.Start(FIRMLIFT_SIM_PATH, {"--state", state.string()}, strError)) << strError;
    const std::string strNextDevice = next.ReadFirstLine(kServerStartMs);
    ASSERT_FALSE(strNextDevice.empty());
    ASSERT_TRUE(OpenAt(strNextDevice, 19200));
    EXPECT_NE(WakeUp().find("QUORVA"), std::string::npos);
    m_serial.Close();
    EXPECT_EQ(next.StopWith(SIGTERM, kServerStopMs), 0);
}

TEST_F(SimServerTest, RefusesMalformedCommandLines)
{
    // A scenario option the instrument does not know.
    {
        CSimServerProcess sim;
        std::string strError;
        ASSERT_TRUE(sim.Start(FIRMLIFT_SIM_PATH, {"--no-such-option"}, strError)) << strError;
        EXPECT_EQ(sim.WaitForExit(kServerStopMs), 2);
    }
    // A link over something that is not a link: refused, and the file stays as it was.
    {
        const fs::path file = m_scratch.Path() / "ttyS0";
        std::ofstream(file) << "keep";
        CSimServerProcess sim;
        std::string strError;
        ASSERT_TRUE(sim.Start(FIRMLIFT_SIM_PATH, {"--link", file.string()}, strError)) << strError;
        const int nStatus = sim.WaitForExit(kServerStopMs);
        EXPECT_NE(nStatus, 0);
        EXPECT_NE(nStatus, -1);
        std::ifstream in(file);
        std::string strKept;
        in >> strKept;
        EXPECT_EQ(strKept, "keep");
    }
}

} // namespace
