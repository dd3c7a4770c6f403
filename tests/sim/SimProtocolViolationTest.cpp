// A client that breaks the protocol gets nowhere with the simulated instrument: each violation
// below is refused or lost the way a real instrument loses it, and the instrument's state shows
// that nothing was acted on.

#include <functional>
#include <numeric>

#include "SimFixture.h"
#include "sim/CSimEngineering.h"

namespace {

// Runs a table of client mistakes, each a closure that starts its own instrument, makes the
// mistake and checks the answer and, where there is something to compare, the flash, blocks,
// counters or line settings. Send waits until the line is quiet, while Write returns without
// collecting, which the cases need that put bytes into a break or the wake-up. The loop closes the
// device after each case, so that the next Start can open the same port.
class SimProtocolViolationTest : public SimFixture {
protected:
    // The loader at 9600, its flash erased and ready for records.
    void StartLoader()
    {
        SimOptions options;
        options.bBootFirmware = true;
        Start(options);
        ASSERT_EQ(Send("$\r"), "\n");
        // Without this wait the first record would arrive while the flash is still being erased.
        m_clock.Sleep(options.nLoaderEraseMs);
    }

    void Write(std::string_view bytes)
    {
        size_t nWritten = 0;
        m_pDevice->Write(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), nWritten);
    }

    static std::string WriteExchange(uint8_t byNumber, const std::vector<uint8_t>& data)
    {
        // The sum covers the data but not the block number, and follows the data high byte first.
        // Sixteen bytes of 0x33 add up to 816, sent as 03 30.
        const unsigned nSum = std::accumulate(data.begin(), data.end(), 0u) & 0xFFFF;
        std::string bytes(1, static_cast<char>(byNumber));
        bytes.append(data.begin(), data.end());
        bytes += static_cast<char>(nSum >> 8);
        bytes += static_cast<char>(nSum & 0xFF);
        return bytes;
    }
};

TEST_F(SimProtocolViolationTest, EachViolationIsRefused)
{
    const std::string kAck(1, static_cast<char>(CSimEngineering::kAck));
    struct Case {
        const char* szViolation;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"a record before the line feed of the one before",
         [&] {
             StartLoader();
             // The second record arrives while the first is being programmed and is lost; the loader
             // may find its feet again at a later record's start mark.
             Send(Record(1, 0x0100, 2, {1}) + Record(1, 0x0101, 2, {2}) + Record(1, 0x0102, 2, {3}));
             // An upper bound rather than an exact count, because the third record may or may not
             // be accepted after the loss of the second.
             EXPECT_LT(m_pSim->RecordsAccepted(), 3);
             EXPECT_EQ(m_pSim->Flash().ReadByte(0x0100), 1);
             EXPECT_EQ(m_pSim->Flash().ReadByte(0x0101), 0xFF);
             EXPECT_GT(m_pSim->Overruns(), 0);
         }},
        {"block data before the acknowledge of the number",
         [&] {
             Start();
             EnterSubMode("@E");
             // A copy taken before the exchange, to compare with the block afterwards.
             const std::vector<uint8_t> before = *m_pSim->Nvram().NumberedBlock(15);
             EXPECT_TRUE(EndsWith(Send("W"), "\n"));
             // Number, data and sum go out in one write, so the data arrive without a pause for
             // the acknowledge; a second kAck in the reply would mean that the block had been
             // taken.
             EXPECT_EQ(Send(WriteExchange(15, std::vector<uint8_t>(16, 0x33))), kAck);  // the number's only
             EXPECT_EQ(m_pSim->Nvram().NumberedBlock(15), before);
             EXPECT_EQ(m_pSim->BlockWritesAccepted(), 0);
             EXPECT_GT(m_pSim->Overruns(), 0);
         }},
        {"a command before the wake-up report",
         [&] {
             Start();
             m_pDevice->SetBreak(true);
             m_clock.Sleep(300);
             m_pDevice->SetBreak(false);
             // Sent the moment the break ends, while the instrument is still waking up; the
             // listing that "PS0" asks for must then be missing from what is collected.
             Write("PS0\n");
             const std::string strReply = Collect();
             EXPECT_TRUE(Has(strReply, "QUORVA"));
             EXPECT_FALSE(Has(strReply, "Instrument S/N"));
         }},
        {"bytes during a break",
         [&] {
             Start();
             m_pDevice->SetBreak(true);
             Write("CB811\r");
             m_clock.Sleep(300);
             m_pDevice->SetBreak(false);
             EXPECT_TRUE(Has(Collect(), "QUORVA"));
             // Had "CB811" been obeyed, the rate would have changed from 9600.
             EXPECT_EQ(m_pSim->LineSettings(), (CommLineSettings{9600, 8, 0, 0}));
         }},
        {"a 10 ms break",
         [&] {
             Start();
             m_pDevice->SetBreak(true);
             // Too short to count as a break; the cases that expect a wake-up report hold it for
             // 300 ms.
             m_clock.Sleep(10);
             m_pDevice->SetBreak(false);
             EXPECT_EQ(Collect(), "");
         }},
        {"a bare zero byte as the boot-firmware probe",
         [&] {
             SimOptions options;
             options.bBootFirmware = true;
             Start(options);
             EXPECT_EQ(Send(std::string(1, '\0')), "");
             // The probe is a carriage return followed by the zero byte. The explicit length 2
             // keeps that zero, at which the literal would otherwise be cut off.
             EXPECT_TRUE(Has(Send(std::string("\r\0", 2)), "X"));
         }},
        {"a five-digit memory page address",
         [&] {
             Start();
             EnterSubMode("@F");
             EXPECT_TRUE(EndsWith(Send("G"), ":"));
             const std::string strReply = Send("00000\r");
             EXPECT_TRUE(Has(strReply, "ERROR"));
             // The "%" shows that the instrument is back at the sub-mode's prompt and no longer
             // waits for an address.
             EXPECT_TRUE(EndsWith(strReply, "%"));
         }},
        {"a memory page address ended by a line feed",
         [&] {
             Start();
             EnterSubMode("@F");
             EXPECT_TRUE(EndsWith(Send("G"), ":"));
             EXPECT_EQ(Send("0000\n"), "");  // still waiting for its carriage return
         }},
        {"an answer to \"AF\" that the question does not offer",
         [&] {
             Start();
             EXPECT_TRUE(Has(Send("AF\rX\rB\r"), "ERR"));
         }},
    };
    for (const Case& c : cases) {
        // The checks sit inside the closures, so this text is what tells which case a failure
        // belongs to.
        SCOPED_TRACE(c.szViolation);
        c.act();
        // The pointer is still null if the first case failed before a device was created.
        if (m_pDevice) m_pDevice->Close();
    }
}

} // namespace
