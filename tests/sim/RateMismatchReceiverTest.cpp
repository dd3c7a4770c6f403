// What a receiver at one rate hears of a sender at another: how many bytes, which values, and
// that the noise is the seed's and nothing else's.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "sim/CRateMismatchReceiver.h"
#include "sim/CSimInstrument.h"
#include "support/LoopbackFixture.h"

namespace {

// A wake-up report as the instrument sends it: 99 bytes of text and line ends, then the prompt.
const std::string kReport =
    "\r\n\r\nQUORVA\r\nBroadband ADCP Version 16.30\r\nQuorva Instruments (c) 1996-2010\r\nAll rights reserved.\r\n>";

CommLineSettings At(int nRate) { return {nRate, 8, 0, 0}; }

std::vector<uint8_t> Hear(const std::string& text, int nSentAt, int nReadAt, uint64_t nSeed)
{
    CRateMismatchReceiver receiver(nSeed);
    return receiver.Hear(reinterpret_cast<const uint8_t*>(text.data()), text.size(), At(nSentAt), At(nReadAt));
}

size_t CountOf(const std::vector<uint8_t>& bytes, uint8_t b) { return static_cast<size_t>(std::count(bytes.begin(), bytes.end(), b)); }

TEST(RateMismatchReceiverTest, ByteCountsFollowTheRatioOfTheRates)
{
    struct Case {
        const char* szWhat;
        int nSentAt;
        int nReadAt;
        size_t nMin;
        size_t nMax;
        bool bMostlyZero;   // a receiver that sees every low stretch of the sender as a break
    };
    const size_t n = kReport.size();
    const Case cases[] = {
        {"12 times slower: about a twelfth", 115200, 9600, n / 12 - 4, n / 12 + 4, false},
        {"4 times slower: about a quarter", 9600, 2400, n / 4 - 6, n / 4 + 6, false},
        {"1.5 times slower: about two thirds", 57600, 38400, n * 2 / 3 - 10, n * 2 / 3 + 10, false},
        {"twice as fast: more bytes than were sent", 9600, 19200, n + 1, 3 * n, false},
        {"12 times faster: one zero byte for each low stretch", 9600, 115200, n + 1, 4 * n, true},
    };
    for (const Case& c : cases) {
        for (uint64_t nSeed = 1; nSeed <= 5; ++nSeed) {
            const std::vector<uint8_t> heard = Hear(kReport, c.nSentAt, c.nReadAt, nSeed);
            EXPECT_GE(heard.size(), c.nMin) << c.szWhat << ", seed " << nSeed;
            EXPECT_LE(heard.size(), c.nMax) << c.szWhat << ", seed " << nSeed;
            if (c.bMostlyZero) {
                EXPECT_GT(CountOf(heard, 0x00) * 10, heard.size() * 9) << c.szWhat;
            }
        }
    }
    // A single byte far faster than the receiver is a glitch shorter than its start bit.
    EXPECT_TRUE(Hear(">", 115200, 9600, 1).empty());
}

TEST(RateMismatchReceiverTest, TheSameSeedHearsTheSameBytesAnotherSeedOthers)
{
    EXPECT_EQ(Hear(kReport, 19200, 9600, 7), Hear(kReport, 19200, 9600, 7));
    EXPECT_NE(Hear(kReport, 19200, 9600, 7), Hear(kReport, 19200, 9600, 8));
    // A burst fed in pieces is heard as the same burst.
    CRateMismatchReceiver receiver(7);
    std::vector<uint8_t> heard;
    for (char c : kReport) receiver.Feed(reinterpret_cast<const uint8_t*>(&c), 1, At(19200), At(9600), heard);
    receiver.EndOfBurst(heard);
    EXPECT_EQ(heard, Hear(kReport, 19200, 9600, 7));
}

TEST(RateMismatchReceiverTest, FalsePromptsAndLineEndsComeNowAndThen)
{
    // Over a few seeds, a report heard at a neighbouring rate holds a ">" or line ends
    // somewhere, but they are a small share of the noise. A receiver far faster than the
    // sender hears only breaks and runs of ones.
    struct Case {
        int nSentAt;
        int nReadAt;
        bool bPrompts;
        bool bLineEnds;
    };
    const Case cases[] = {{9600, 19200, true, false}, {4800, 9600, true, false}, {19200, 9600, true, true},
                          {115200, 57600, true, true}, {9600, 115200, false, false}};
    for (const Case& c : cases) {
        size_t nBytes = 0, nPrompts = 0, nLineEnds = 0;
        for (uint64_t nSeed = 1; nSeed <= 20; ++nSeed) {
            const std::vector<uint8_t> heard = Hear(kReport, c.nSentAt, c.nReadAt, nSeed);
            nBytes += heard.size();
            nPrompts += CountOf(heard, '>');
            nLineEnds += CountOf(heard, '\r') + CountOf(heard, '\n');
        }
        const std::string strWhat = std::to_string(c.nSentAt) + " heard at " + std::to_string(c.nReadAt);
        EXPECT_EQ(nPrompts > 0, c.bPrompts) << strWhat << ": " << nPrompts;
        EXPECT_EQ(nLineEnds > 0, c.bLineEnds) << strWhat << ": " << nLineEnds;
        EXPECT_LT(nPrompts * 20, nBytes) << strWhat;
        EXPECT_LT(nLineEnds * 5, nBytes) << strWhat;
    }
}

class RateMismatchLineTest : public LoopbackFixture {};

TEST_F(RateMismatchLineTest, AReplyHeardAtAWrongRateIsOneBurstHoweverItIsRead)
{
    // The instrument's report at 19200, each byte arriving in its wire time, read by a program
    // at 9600 every millisecond: it hears what a receiver hears of the whole burst at once, and
    // the line counts the prompts and line ends in it.
    const uint64_t nSeed = 11;
    m_line.SeedNoise(nSeed);
    auto pDevice = m_factory.CreateDevice();
    ASSERT_EQ(pDevice->Open("COM1"), 0u);
    ASSERT_EQ(pDevice->Configure(At(9600), 0, 0), 0u);
    const CommLineSettings sentAt = At(19200);
    const uint64_t t0 = Now() + 5;
    for (size_t i = 0; i < kReport.size(); ++i) {
        m_line.Deliver(t0 + (i + 1) * 10 * 1000 / 19200 + 1, kReport.substr(i, 1), &sentAt);
    }
    std::vector<uint8_t> heard;
    uint8_t buf[4];
    while (pDevice->WaitForInput(100)) {
        size_t n = 0;
        pDevice->Read(buf, sizeof buf, n);
        heard.insert(heard.end(), buf, buf + n);
    }
    const std::vector<uint8_t> expected = Hear(kReport, 19200, 9600, nSeed);
    EXPECT_EQ(heard, expected);
    EXPECT_EQ(m_line.NoiseHeard().nBytes, expected.size());
    EXPECT_EQ(m_line.NoiseHeard().nPrompts, CountOf(expected, '>'));
    EXPECT_EQ(m_line.NoiseHeard().nLineEnds, CountOf(expected, '\r') + CountOf(expected, '\n'));
}

TEST_F(RateMismatchLineTest, TheInstrumentHearsAProgramAtAWrongRateAsItsSeedsNoise)
{
    // A program at 19200 talks to an instrument at 9600: the instrument takes about half as
    // many bytes, all noise, and the same seed hears the same noise.
    const std::string strSent = "CB?\nPS0\nCB?\nPS0\nCB?\nPS0\nCB?\nPS0\n";
    auto noiseOf = [&](uint32_t nSeed) {
        SimOptions options;
        options.nNoiseSeed = nSeed;
        CSimInstrument instrument(m_clock, options);
        instrument.Attach(m_line);
        auto pDevice = m_factory.CreateDevice();
        EXPECT_EQ(pDevice->Open("COM1"), 0u);
        EXPECT_EQ(pDevice->Configure(At(19200), 0, 0), 0u);
        size_t nWritten = 0;
        pDevice->Write(reinterpret_cast<const uint8_t*>(strSent.data()), strSent.size(), nWritten);
        pDevice->Close();
        m_line.SetFarEnd(nullptr);
        std::string strNoise;
        for (const SimTranscriptEntry& entry : instrument.Transcript().Entries()) {
            if (entry.eKind != SimTranscriptEntry::ENTRY_RECEIVED) continue;
            EXPECT_TRUE(entry.bGarbled);
            strNoise.append(entry.bytes.begin(), entry.bytes.end());
        }
        return strNoise;
    };
    const std::string strNoise = noiseOf(5);
    EXPECT_GE(strNoise.size(), strSent.size() / 2 - 4);
    EXPECT_LE(strNoise.size(), strSent.size() / 2 + 4);
    EXPECT_EQ(noiseOf(5), strNoise);
    EXPECT_NE(noiseOf(6), strNoise);
}

} // namespace
