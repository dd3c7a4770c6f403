// The simulated instrument's scripted faults, its reply timing in virtual time and its
// transcript.

#include "SimFixture.h"
#include "sim/SimArguments.h"

namespace {

// Starts an instrument from SimOptions, sends it commands through the loopback device and compares
// its answers, arrival times, flash and transcript with what the options call for. Start has to
// run before a test sends or measures, because it creates both m_pSim and m_pDevice. Scripted
// faults strike at a counted occurrence of a command or record, so the number and order of the
// sends matter in those tests. Arrival times can be compared for equality because Now() reads the
// virtual clock.
class SimFaultsAndTimingTest : public SimFixture {
protected:
    void StartWith(std::initializer_list<const char*> faults)
    {
        SimOptions options;
        for (const char* szFault : faults) {
            SimFault fault;
            std::string strError;
            ASSERT_TRUE(ParseSimFault(szFault, fault, strError)) << strError;
            options.faults.push_back(fault);
        }
        Start(options);
    }

    // Writes bytes and returns how long the first byte of the reply took (ms), or -1.
    int64_t FirstByteAfter(std::string_view bytes, uint32_t nWaitMs = 5000)
    {
        // Read before the write, so that time the command itself needs on the line counts in the
        // result.
        const uint64_t t0 = Now();
        size_t nWritten = 0;
        m_pDevice->Write(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), nWritten);
        if (!m_pDevice->WaitForInput(nWaitMs)) return -1;
        const int64_t nMs = static_cast<int64_t>(Now() - t0);
        // Drains the rest of the reply so that the next measurement does not find old bytes
        // waiting; nMs is already fixed, so the quiet wait does not count.
        Collect();
        return nMs;
    }
};

TEST_F(SimFaultsAndTimingTest, SilenceFromTheNthOccurrenceUntilAPowerCycle)
{
    // The first "CK" is still answered and the second triggers the silence, which then also
    // swallows "CB?" and the wake-up report of a break.
    StartWith({"silence:CK:2"});
    EXPECT_TRUE(EndsWith(Send("CK\n"), ">"));
    EXPECT_EQ(Send("CK\n"), "");
    EXPECT_TRUE(m_pSim->IsSilent());
    EXPECT_EQ(Send("CB?\n"), "");
    EXPECT_EQ(Break(), "");
    m_pSim->PowerCycle();
    EXPECT_TRUE(Has(Collect(), "QUORVA"));
    EXPECT_TRUE(Has(Send("CB?\n"), "CB = 411"));
}

TEST_F(SimFaultsAndTimingTest, GarbageBurstGoesAheadOfTheReply)
{
    StartWith({"garbage:CB?:1:8"});
    const std::string strReply = Send("CB?\n");
    // Guards the indexing below and compare(8, ...), which throws when the string is shorter than
    // 8.
    ASSERT_GT(strReply.size(), 8u);
    // The cast matters where char is signed: a byte such as 0x80 would otherwise compare as a
    // negative number.
    for (size_t i = 0; i < 8; ++i) EXPECT_GE(static_cast<uint8_t>(strReply[i]), 0x80) << i;
    EXPECT_EQ(strReply.compare(8, std::string::npos, Send("CB?\n")), 0);  // the second reply is clean
}

TEST_F(SimFaultsAndTimingTest, RepliesComeAfterTheirDelaysInVirtualTime)
{
    SimOptions options;
    SimUseFastTiming(options);  // no wire time: the delays alone
    options.nReplyDelayMs = 7;
    options.nWakeDelayMs = 120;
    // The entry matches "PS0" by its beginning and replaces the general delay: the reply is due
    // after 40 ms, not 47.
    options.commandDelays.emplace_back("PS", 40);
    SimFault slow;
    std::string strError;
    ASSERT_TRUE(ParseSimFault("slow:CK:2:2500", slow, strError)) << strError;
    options.faults.push_back(slow);
    Start(options);
    EXPECT_EQ(FirstByteAfter("CB?\n"), 7);
    EXPECT_EQ(FirstByteAfter("PS0\n"), 40);
    EXPECT_EQ(FirstByteAfter("CK\n"), 7);
    // The fault's 2500 ms come on top of the general 7 ms, for this second "CK" alone.
    EXPECT_EQ(FirstByteAfter("CK\n"), 2507);
    EXPECT_EQ(FirstByteAfter("CK\n"), 7);
    m_pDevice->SetBreak(true);
    m_clock.Sleep(300);
    const uint64_t tEnd = Now();
    m_pDevice->SetBreak(false);
    ASSERT_TRUE(m_pDevice->WaitForInput(1000));
    // The wake-up delay runs from the end of the break, and the 7 ms reply delay is not added to
    // it.
    EXPECT_EQ(Now() - tEnd, 120u);
}

TEST_F(SimFaultsAndTimingTest, WireTimeSpreadsBytesAtTheLineRate)
{
    struct Case {
        CommLineSettings settings;
        const char* szSetCommand;
        // Truncated to whole microseconds: 10 bits at 1200 baud give 8333, 11 bits give 9166.
        uint64_t nByteUs;  // 10 bits a byte, 11 with parity or two stop bits
    };
    const Case cases[] = {
        {{1200, 8, 0, 0}, "CB111\r", 8333},
        {{1200, 8, 2, 0}, "CB121\r", 9166},
        {{1200, 8, 0, 2}, "CB112\r", 9166},
    };
    for (const Case& c : cases) {
        SimOptions options;
        options.bWireTime = true;
        options.nReplyDelayMs = 2;
        Start(options);
        // Goes out at the starting 9600 baud; the device follows with At afterwards, since the
        // instrument could not read the command at the new settings.
        Send(c.szSetCommand);
        At(c.settings);
        const uint64_t t0 = Now();
        size_t nWritten = 0;
        m_pDevice->Write(reinterpret_cast<const uint8_t*>("CB?\n"), 4, nWritten);
        // The command takes 4 byte times to arrive, the reply waits 2 ms, each byte one byte time.
        const uint64_t tReplyUs = 4 * c.nByteUs + 2000;
        ASSERT_TRUE(m_pDevice->WaitForInput(5000));
        // A byte counts once it is complete, and the clock shows whole milliseconds, hence the
        // rounding up. For the first case 4 * 8333 + 2000 = 35332 us, plus 8333 is 43665 us, seen
        // at 44 ms.
        EXPECT_EQ(Now() - t0, (tReplyUs + c.nByteUs + 999) / 1000);
        std::string strReply;
        uint64_t tLast = 0;
        uint8_t b = 0;
        size_t n = 0;
        // Reading single bytes leaves tLast at the arrival of the last one. The 100 ms wait is far
        // longer than a byte time of about 9 ms, so it runs out only after the reply has ended.
        while (m_pDevice->WaitForInput(100)) {
            m_pDevice->Read(&b, 1, n);
            strReply += static_cast<char>(b);
            tLast = Now();
        }
        EXPECT_TRUE(Has(strReply, "CB = "));
        EXPECT_EQ(tLast - t0, (tReplyUs + strReply.size() * c.nByteUs + 999) / 1000);
        m_pDevice->Close();
    }
}

TEST_F(SimFaultsAndTimingTest, ScriptedRefusalOfTheNthRecord)
{
    SimOptions options;
    options.bBootFirmware = true;
    SimFault refuse;
    std::string strError;
    ASSERT_TRUE(ParseSimFault("refuse-record:2", refuse, strError));
    options.faults.push_back(refuse);
    Start(options);
    EXPECT_EQ(Send("$\r"), "\n");
    m_clock.Sleep(options.nLoaderEraseMs);  // the loader erases the flash first
    // On the line this is 7F 01 04 00 10 01 EA: the count 4 covers address, data and checksum, and
    // EA is the complement of 04 + 00 + 10 + 01 = 15 (hex).
    EXPECT_EQ(Send(Record(1, 0x10, 2, {1})), "\n");
    const std::string strRefusal = Send(Record(1, 0x11, 2, {2}));
    EXPECT_NE(strRefusal.substr(0, 1), "\n");
    EXPECT_TRUE(EndsWith(strRefusal, "\r\n"));
    // 0xFF is what erased flash reads, so the refused record was not programmed.
    EXPECT_EQ(m_pSim->Flash().ReadByte(0x11), 0xFF);
    EXPECT_EQ(Send(Record(1, 0x12, 2, {3})), "\n");
}

TEST_F(SimFaultsAndTimingTest, TranscriptKeepsBothDirectionsWithTimes)
{
    Start();
    const uint64_t t0 = Now();
    Send("CB?\n");
    // Only the device changes its rate; the instrument stays at 9600, so the next command reaches
    // it as noise.
    At({19200, 8, 0, 0});
    Send("PS0\n");
    const CSimTranscript& transcript = m_pSim->Transcript();
    EXPECT_EQ(transcript.ReceivedText().substr(0, 4), "CB?\n");
    EXPECT_TRUE(Has(transcript.SentText(), "CB = 411"));
    bool bNoise = false;
    for (const SimTranscriptEntry& entry : transcript.Entries()) {
        EXPECT_GE(entry.tMs, t0);
        bNoise = bNoise || (entry.eKind == SimTranscriptEntry::ENTRY_RECEIVED && entry.bGarbled);
    }
    EXPECT_TRUE(bNoise);
    EXPECT_TRUE(Has(transcript.ToText(), "<< [9600 8N1] CB?\\n"));
    EXPECT_TRUE(Has(transcript.ToText(), "<< noise"));
}

TEST_F(SimFaultsAndTimingTest, PowerCycleWithAnOffPeriodLosesWhatWasUnderWay)
{
    SimOptions options;
    SimUseFastTiming(options);
    options.commandDelays.emplace_back("PS0", 500);
    Start(options);
    size_t nWritten = 0;
    m_pDevice->Write(reinterpret_cast<const uint8_t*>("PS0\n"), 4, nWritten);   // answered 500 ms later
    const uint64_t tOff = Now();
    m_pSim->PowerCycleFor(2000);
    m_clock.Sleep(1000);
    m_pDevice->Write(reinterpret_cast<const uint8_t*>("CK\n"), 3, nWritten);    // while it is off
    ASSERT_TRUE(m_pDevice->WaitForInput(5000));
    // Input first appears with the wake-up report, so neither the "PS0" answer due at 500 ms nor a
    // reply to "CK" came before it.
    EXPECT_EQ(Now() - tOff, 2000u + options.nWakeDelayMs);
    const std::string strReport = Collect();
    EXPECT_TRUE(Has(strReport, "QUORVA"));
    EXPECT_FALSE(Has(strReport, "Instrument S/N"));
    EXPECT_EQ(m_pSim->PowerCycles(), 1);
    EXPECT_TRUE(Has(Send("CB?\n"), "CB = 411"));
}

} // namespace
