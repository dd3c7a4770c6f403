// The command exchange against the simulated instrument: the wake-up and the serial-parameter
// commands as the connection and the detection use them, in virtual time.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "dialogue/CNautrecSerialCommand.h"
#include "sim/CSimInstrument.h"
#include "support/LoopbackFixture.h"

namespace {

class SimulatedInstrumentExchangeTest : public LoopbackFixture {
protected:
    void Start(const SimOptions& options = SimOptions{})
    {
        m_pSim = std::make_unique<CSimInstrument>(m_clock, options);
        m_pSim->Attach(m_line);
    }

    ResponseStatus Exchange(const std::string& strCommand, ReplyMode eMode)
    {
        m_command.SendCommand(strCommand);
        m_command.ReadResponse(eMode);
        return m_command.ValidateResponse(true);
    }

    std::string Reply()
    {
        std::string strReply;
        m_command.GetReplyToPrompt(strReply);
        return strReply;
    }

    std::unique_ptr<CSimInstrument> m_pSim;
    CNautrecSerialCommand m_command;
};

TEST_F(SimulatedInstrumentExchangeTest, WakeUpAndSerialParameterCommandAreAccepted)
{
    Start();
    m_command.Open("COM1", 9600, 0, 0);
    m_command.SendBreak();
    m_command.ReadResponse(ReplyModeWakeup);
    std::string strBanner;
    m_command.GetResponse(strBanner);
    EXPECT_NE(strBanner.find("QUORVA"), std::string::npos) << strBanner;
    EXPECT_EQ(m_command.ValidateResponse(false), RESPONSE_OK);

    EXPECT_EQ(Exchange("CB411\r", ReplyModeNormal), RESPONSE_OK);
    EXPECT_EQ(Reply().back(), '>');
    m_command.Close();
    EXPECT_NE(m_line.WrittenText().find("CB411\r"), std::string::npos);
}

TEST_F(SimulatedInstrumentExchangeTest, WakeUpVariantsGiveTheirCheckResults)
{
    const struct {
        SimBanner eBanner;
        ResponseStatus eExpected;
    } cases[] = {
        {BANNER_NORMAL, RESPONSE_OK},
        {BANNER_NO_MAKER, RESPONSE_NO_BANNER},
        {BANNER_ERROR, RESPONSE_ERROR_MESSAGE},
        {BANNER_TEMP_OFFSET, RESPONSE_ERROR_MESSAGE},
    };
    for (const auto& c : cases) {
        SimOptions options;
        options.eBanner = c.eBanner;
        Start(options);
        m_command.Open("COM1", 9600, 0, 0);
        m_command.SendBreak();
        m_command.ReadResponse(ReplyModeWakeup);
        EXPECT_EQ(m_command.ValidateResponse(false), c.eExpected) << c.eBanner;
        m_command.Close();
    }
}

TEST_F(SimulatedInstrumentExchangeTest, InstrumentFollowsAChangeOfRateAndKeepsIt)
{
    Start();
    // Move the instrument to 19200 at the settings in force, then confirm and keep at the new rate.
    m_command.Open("COM1", 9600, 0, 0);
    EXPECT_EQ(Exchange("CB511\r", ReplyModeNormal), RESPONSE_OK);
    m_command.Close();
    m_command.Open("COM1", 19200, 0, 0);
    m_command.Send("CK\n");
    m_command.ReadResponse(ReplyModeSlow);
    EXPECT_EQ(m_command.ValidateResponse(true), RESPONSE_OK);
    m_command.Close();
    EXPECT_EQ(m_pSim->KeptSettings().nBaudRate, 19200);

    // At the old rate the instrument's answer is garbage and fails the check.
    m_command.Open("COM1", 9600, 0, 0);
    EXPECT_NE(Exchange("CB?\n", ReplyModeNormal), RESPONSE_OK);
    m_command.Close();
}

TEST_F(SimulatedInstrumentExchangeTest, BannerAtAnotherRateFailsTheWakeUpCheck)
{
    SimOptions options;
    options.line = {38400, 8, 0, 0};
    Start(options);
    m_command.Open("COM1", 9600, 0, 0);
    m_command.SendBreak();
    const uint64_t tAfterBreak = Now();
    m_command.ReadResponse(ReplyModeWakeup);
    // The banner comes at 38400: at 9600 it is unreadable, yet it keeps the collection going.
    EXPECT_NE(m_command.ValidateResponse(false), RESPONSE_OK);
    EXPECT_GE(Now() - tAfterBreak, 2000u);
    m_command.Close();
}

} // namespace
