// The restore after the wizard against the simulated instrument: the user connected at some
// settings, the session moved the instrument elsewhere, and after the wizard it goes back.

#include <gtest/gtest.h>

#include <string>

#include "app/RestoreSerialParameters.h"
#include "dialogue/BuildSerialParameterCommand.h"
#include "dialogue/CNautrecSerialCommand.h"
#include "dialogue/ConnectionFixture.h"

namespace {

class RestoreSerialParametersTest : public ConnectionFixture {
protected:
    // The session's target firmware (its closing command is "CZ\r") and time-out.
    void SetUpSession()
    {
        m_app.m_strVersion = "16.31";
        m_app.m_nCommTimeout = kCommTimeoutMs;
    }

    // Connects the user's way at settings and hands the result to the session.
    void ConnectAt(const SerialSettings& settings)
    {
        SetUpSession();
        m_connection.ChangeSettings(settings);
        ASSERT_TRUE(m_connection.Connect());
        ASSERT_TRUE(m_connection.StoreInApplication());
    }

    // The upgrade-rate selection of the configuration page: "CB%c11\r" at the session's
    // settings, "CK\n" at the new rate with no parity and one stop bit, and the session follows.
    void MoveInstrumentTo(int nBaudRate)
    {
        CNautrecSerialCommand command;
        command.Open("COM1", m_app.m_nBaudRate, m_app.m_nParity, m_app.m_nStopBits);
        command.SendCommand(std::string("CB") + BaudRateDigit(nBaudRate) + "11\r");
        command.ReadResponse(ReplyModeNormal);
        command.Close();
        command.Open("COM1", nBaudRate, 0, 0);
        command.Send("CK\n");
        command.ReadResponse(ReplyModeSlow);
        command.Close();
        m_app.m_nBaudRate = nBaudRate;
        m_app.m_nParity = 0;
        m_app.m_nStopBits = 0;
    }

    // What the instrument read after the first nSkip readable characters.
    std::string ReadableSince(size_t nSkip) const { return ReadableText().substr(nSkip); }
};

TEST_F(RestoreSerialParametersTest, InstrumentMovedForTheUpgradeGoesBackAndIsSentTheClosingCommand)
{
    StartInstrument();
    ConnectAt(Settings(9600));
    MoveInstrumentTo(115200);
    ASSERT_EQ(m_pSim->KeptSettings(), (CommLineSettings{115200, 8, 0, 0}));
    const size_t nBefore = ReadableText().size();
    const size_t nBreaks = BreaksReceived();

    RestoreSerialParameters(m_connection);

    EXPECT_EQ(BreaksReceived(), nBreaks + 1) << "woken at 115200 with a break";
    EXPECT_EQ(ReadableSince(nBefore), "CB411\rCK\nCZ\r");
    EXPECT_EQ(m_pSim->KeptSettings(), (CommLineSettings{9600, 8, 0, 0}));
    EXPECT_EQ(m_pSim->Mode(), MODE_ASLEEP) << "the closing command powered it down";
    EXPECT_EQ(m_app.m_serial.GetBaudRate(), 9600);
}

TEST_F(RestoreSerialParametersTest, ParityTheEngineDroppedIsPutBack)
{
    // Connected with even parity and two stop bits; the engine's fixed commands leave the
    // instrument at no parity and one stop bit at the session's rate.
    StartInstrument(At(19200, 2, 2));
    ConnectAt(Settings(19200, 2, 2));
    MoveInstrumentTo(19200);
    ASSERT_EQ(m_pSim->KeptSettings(), (CommLineSettings{19200, 8, 0, 0}));
    const size_t nBefore = ReadableText().size();

    RestoreSerialParameters(m_connection);

    EXPECT_EQ(ReadableSince(nBefore), "CB522\rCK\nCZ\r");
    EXPECT_EQ(m_pSim->KeptSettings(), (CommLineSettings{19200, 8, 2, 2}));
}

TEST_F(RestoreSerialParametersTest, NothingIsSentWhenThereIsNothingToRestore)
{
    // The rate never changed.
    StartInstrument();
    ConnectAt(Settings(9600));
    m_line.ClearEvents();
    RestoreSerialParameters(m_connection);
    EXPECT_TRUE(m_line.Events().empty());

    // No connection was ever made in the run, whatever the session's settings.
    CInstrumentConnection neverConnected;
    neverConnected.ChangeSettings(Settings(9600));
    m_app.m_nBaudRate = 115200;
    RestoreSerialParameters(neverConnected);
    EXPECT_TRUE(m_line.Events().empty());
}

TEST_F(RestoreSerialParametersTest, OnlyABannerNamingTheMakerCountsAsAwake)
{
    SimOptions options;
    options.eBanner = BANNER_NO_MAKER;
    StartInstrument(options);
    ConnectAt(Settings(9600));
    MoveInstrumentTo(57600);
    const size_t nBefore = ReadableText().size();
    const size_t nBreaks = BreaksReceived();

    RestoreSerialParameters(m_connection);

    EXPECT_EQ(BreaksReceived(), nBreaks + 1);
    EXPECT_EQ(ReadableSince(nBefore), "");
    EXPECT_EQ(m_pSim->KeptSettings(), (CommLineSettings{57600, 8, 0, 0}));
}

TEST_F(RestoreSerialParametersTest, UnacknowledgedKeepSkipsTheClosingCommand)
{
    SimOptions options;
    options.faults.push_back({SimFault::FAULT_SILENCE, "CK", 3, 0});   // the restore's own "CK"
    StartInstrument(options);
    ConnectAt(Settings(9600));
    MoveInstrumentTo(38400);
    const size_t nBefore = ReadableText().size();

    RestoreSerialParameters(m_connection);

    EXPECT_EQ(ReadableSince(nBefore), "CB411\rCK\n");
    EXPECT_FALSE(m_app.m_serial.IsOpen());
}

} // namespace
