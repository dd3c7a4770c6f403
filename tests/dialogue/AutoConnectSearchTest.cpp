// The automatic detection against the simulated instrument, driven as a front end drives it:
// StartSearch, then Tick every 100 ms of the virtual clock.

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "ConnectionFixture.h"
#include "dialogue/CAutoConnectSearch.h"

namespace {

class AutoConnectSearchTest : public ConnectionFixture {
protected:
    // Runs the search on "COM1" for at most nMaxTicks ticks; true when it found the instrument.
    bool Run(CAutoConnectSearch& search, int nMaxTicks = 100000)
    {
        search.SetSettings(Settings(1200, 3, 2));   // the page's rate and parity do not matter
        if (search.StartSearch()) return true;
        for (int i = 0; i < nMaxTicks; ++i) {
            if (search.Tick()) return true;
            m_clock.Sleep(CAutoConnectSearch::kTickMs);
        }
        return false;
    }
};

TEST_F(AutoConnectSearchTest, FindsTheInstrumentByItsAnswerToTheProbe)
{
    struct Case {
        const char* pszWhat;
        SimOptions instrument;
        SerialSettings expected;
        int nPosition;           // trial periods elapsed before the answered one
        std::string strSent;     // what the instrument could read
    };
    const Case cases[] = {
        {"answers the first wake-up: nothing but the break", At(9600), Settings(9600), 0, ""},
        {"115200 is the second rate: its first trial is the third period", At(115200), Settings(115200), 2,
         "CB?\nCB811\rCK\n"},
        {"57600 even parity: the 21st combination", At(57600, 2), Settings(57600, 2), 40, "CB?\nCB721\rCK\n"},
        {"two stop bits read alike: found with one, which CB then sets", At(19200, 1, 2), Settings(19200, 1), 26,
         "CB?\nCB531\rCK\n"},
        {"300 baud: CB moves the instrument to 9600, where it is kept", At(300), Settings(9600), 16,
         "CB?\nCB411\rCK\n"},
    };
    for (const Case& c : cases) {
        StartInstrument(c.instrument);
        m_app.m_answered = {};
        CAutoConnectSearch search;
        ASSERT_TRUE(Run(search, 3000)) << c.pszWhat << "\n" << m_pSim->Transcript().ToText().substr(0, 3000);
        EXPECT_EQ(search.GetSettings(), c.expected) << c.pszWhat;
        // Settings the instrument confirmed are where it answers (the restore after the wizard
        // starts there); the first wake-up alone is confirmed by the page's Connect.
        const AnsweredSettings confirmed{"COM1", c.expected.nBaudRate, c.expected.nParity, c.expected.nStopBits};
        EXPECT_EQ(m_app.m_answered, c.nPosition == 0 ? AnsweredSettings() : confirmed) << c.pszWhat;
        EXPECT_EQ(search.ProgressPosition(), c.nPosition) << c.pszWhat;
        EXPECT_EQ(ReadableText(), c.strSent) << c.pszWhat;
        EXPECT_EQ(m_pSim->KeptSettings(),
                  (CommLineSettings{c.expected.nBaudRate, 8, c.expected.nParity, c.expected.nStopBits}))
            << c.pszWhat;
        EXPECT_FALSE(m_line.IsDeviceOpen()) << c.pszWhat;
    }
}

TEST_F(AutoConnectSearchTest, AFalsePromptInTheNoiseOfAWrongRateIsNoAnswer)
{
    // An instrument at 2400 answers the first break at 9600 with its report, which the program
    // hears as noise holding ">" (this seed's noise). The reply check refuses it, so nothing
    // is confirmed at a wrong rate and the search goes on to 2400.
    SimOptions options = At(2400);
    options.nNoiseSeed = 4;
    StartInstrument(options);
    CAutoConnectSearch search;
    ASSERT_TRUE(Run(search, 3000)) << m_pSim->Transcript().ToText().substr(0, 3000);
    EXPECT_GT(m_line.NoiseHeard().nPrompts, 0u) << "the seed no longer gives a false prompt";
    EXPECT_EQ(search.GetSettings(), Settings(2400));
    EXPECT_EQ(search.ProgressPosition(), 12);
    EXPECT_EQ(ReadableText(), "CB?\nCB211\rCK\n");
    EXPECT_EQ(m_pSim->KeptSettings(), (CommLineSettings{2400, 8, 0, 0}));
}

TEST_F(AutoConnectSearchTest, AnInstrumentAt600IsNeverFoundAndThePassStartsOver)
{
    StartInstrument(At(600));
    CAutoConnectSearch search;
    search.SetSettings(Settings(9600));
    ASSERT_FALSE(search.StartSearch());

    // One pass: every combination for two periods, 500 ms at the fast rates, 1000 ms at
    // 1200..4800, 5000 ms at 300; then the first combination again with an empty bar.
    const uint64_t nPassMs = 10 * 2 * (5 * 500 + 3 * 1000 + 5000);
    const uint64_t tStart = Now();
    int nHighest = 0;
    bool bWrapped = false;
    while (Now() - tStart < nPassMs + 100) {
        ASSERT_FALSE(search.Tick());
        nHighest = std::max(nHighest, search.ProgressPosition());
        if (nHighest == CAutoConnectSearch::kTrialsPerPass - 1 && search.ProgressPosition() == 0) bWrapped = true;
        m_clock.Sleep(CAutoConnectSearch::kTickMs);
    }
    EXPECT_EQ(nHighest, 179);
    EXPECT_TRUE(bWrapped);
    // What a front end states before the search is what one pass takes and tries.
    EXPECT_EQ(static_cast<uint64_t>(CAutoConnectSearch::PassDurationMs()), nPassMs);
    EXPECT_EQ(CAutoConnectSearch::PassText(), "rates 9600, 115200, 57600, 38400, 19200, 4800, 2400, 1200, 300 baud; "
                                              "parities none, odd, even, mark and space; 1 and 2 stop bits");
    EXPECT_EQ(search.PassNumber(), 2);   // the bar starts over, the pass count goes on
    EXPECT_EQ(search.GetSettings(), Settings(9600));
    EXPECT_EQ(search.TrialNumber(), 1);
    EXPECT_EQ(ReadableText(), "") << "nothing was ever read at 600 baud";
    search.Cancel();
    EXPECT_FALSE(m_line.IsDeviceOpen());
}

TEST_F(AutoConnectSearchTest, TrialsRunInTheirOrderTwoPeriodsEach)
{
    CAutoConnectSearch search;
    search.SetSettings(Settings(4800, 2, 2));
    search.ResetSearch();
    EXPECT_EQ(search.TrialText(), "COM1, 9600, 8, None, 1");
    EXPECT_EQ(search.ProgressText(), "Trial 1 of 180");

    const int kRates[] = {9600, 115200, 57600, 38400, 19200, 4800, 2400, 1200, 300};
    for (int nPeriod = 0; nPeriod < 180; ++nPeriod) {
        const int nCombination = nPeriod / 2;
        const SerialSettings expected = Settings(kRates[nCombination % 9], nCombination / 9 % 5, nCombination < 45 ? 0 : 2);
        ASSERT_EQ(search.GetSettings(), expected) << nPeriod;
        ASSERT_EQ(search.ProgressPosition(), nPeriod);
        search.NextTrial();
    }
    EXPECT_EQ(search.ProgressPosition(), 0);
    EXPECT_EQ(search.GetSettings(), Settings(9600));
    EXPECT_EQ(search.PassNumber(), 2);
    search.ResetSearch();
    EXPECT_EQ(search.PassNumber(), 1);

    // Two stop bits first in the 91st trial period; the parity names in the trial line.
    for (int i = 0; i < 90; ++i) search.NextTrial();
    EXPECT_EQ(search.TrialNumber(), 91);
    EXPECT_EQ(search.TrialText(), "COM1, 9600, 8, None, 2");
    for (int i = 0; i < 18 * 3; ++i) search.NextTrial();
    EXPECT_EQ(search.TrialText(), "COM1, 9600, 8, Mark, 2");

    EXPECT_EQ(CAutoConnectSearch::TrialPeriodMs(115200), 500);
    EXPECT_EQ(CAutoConnectSearch::TrialPeriodMs(2400), 1000);
    EXPECT_EQ(CAutoConnectSearch::TrialPeriodMs(300), 5000);
    EXPECT_EQ(CAutoConnectSearch::TrialPeriodMs(600), 5000);
}

// A far end that never answers a break, answers the probe with a text of its own and every
// other command with the prompt.
class CProbeFarEnd : public CLineFarEnd {
public:
    explicit CProbeFarEnd(std::string strProbeReply) : m_strProbeReply(std::move(strProbeReply)) {}

    void OnReceive(CLoopbackLine& line, uint64_t tMs, const uint8_t* pData, size_t n, const CommLineSettings&) override
    {
        m_strLine.append(reinterpret_cast<const char*>(pData), n);
        if (m_strLine.empty() || (m_strLine.back() != '\n' && m_strLine.back() != '\r')) return;
        m_strReceived += m_strLine;
        line.Deliver(tMs + 5, m_strLine == "CB?\n" ? m_strProbeReply : std::string("\r\n>"));
        m_strLine.clear();
    }
    void OnBreak(CLoopbackLine&, uint64_t, uint64_t) override {}

    std::string m_strReceived;

private:
    std::string m_strProbeReply;
    std::string m_strLine;
};

TEST_F(AutoConnectSearchTest, AnswersWithAnErrorMessageOrAfterAFloodOfTextCount)
{
    const std::string replies[] = {
        "CB?\r\nERR 017\r\n>",
        // More than the reply buffer holds before the prompt: the full buffer is dropped and
        // the rest, with the prompt, still makes an answer within the first trial period.
        std::string(1100, 'x') + "\r\n>",
    };
    for (const std::string& strReply : replies) {
        CProbeFarEnd farEnd(strReply);
        m_line.SetFarEnd(&farEnd);
        CAutoConnectSearch search;
        ASSERT_TRUE(Run(search, 3)) << strReply.substr(0, 20);
        EXPECT_EQ(search.GetSettings(), Settings(9600));
        EXPECT_EQ(farEnd.m_strReceived, "CB?\nCB411\rCK\n");
        m_line.SetFarEnd(nullptr);
    }
}

TEST_F(AutoConnectSearchTest, CancelInTheMiddleClosesThePort)
{
    StartInstrument(At(2400, 4));
    CAutoConnectSearch search;
    search.SetSettings(Settings(9600));
    ASSERT_FALSE(search.StartSearch());
    for (int i = 0; i < 50; ++i) {
        ASSERT_FALSE(search.Tick());
        m_clock.Sleep(CAutoConnectSearch::kTickMs);
    }
    EXPECT_TRUE(m_line.IsDeviceOpen()) << "between ticks the port stays open at the trial settings";
    EXPECT_EQ(m_line.DeviceSettings(), (CommLineSettings{search.GetSettings().nBaudRate, 8, 0, 0}));
    search.Cancel();
    EXPECT_FALSE(m_line.IsDeviceOpen());
    EXPECT_EQ(m_pSim->KeptSettings(), (CommLineSettings{2400, 8, 4, 0}));
}

} // namespace
