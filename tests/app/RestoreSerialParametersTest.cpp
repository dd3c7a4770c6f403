// The restore after the wizard against the simulated instrument: the user connected at some
// settings, the session moved the instrument elsewhere, and after the wizard it goes back.

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

    // The upgrade-rate selection of the configuration page, or the upgrade: "CB%c11\r" at the
    // session's settings, "CK\n" at the new rate with no parity and one stop bit; the session
    // follows and notes where the instrument answers now.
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
        m_app.m_answered = {"COM1", nBaudRate, 0, 0};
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

    EXPECT_TRUE(RestoreSerialParameters(m_connection));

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

    EXPECT_TRUE(RestoreSerialParameters(m_connection));

    EXPECT_EQ(ReadableSince(nBefore), "CB522\rCK\nCZ\r");
    EXPECT_EQ(m_pSim->KeptSettings(), (CommLineSettings{19200, 8, 2, 2}));
}

TEST_F(RestoreSerialParametersTest, NothingIsSentWhenThereIsNothingToRestore)
{
    // The rate never changed.
    StartInstrument();
    ConnectAt(Settings(9600));
    m_line.ClearEvents();
    EXPECT_TRUE(RestoreSerialParameters(m_connection));
    EXPECT_TRUE(m_line.Events().empty());

    // No connection was ever made in the run, whatever the session's settings.
    CInstrumentConnection neverConnected;
    neverConnected.ChangeSettings(Settings(9600));
    m_app.m_nBaudRate = 115200;
    m_app.m_answered = {"COM1", 115200, 0, 0};
    EXPECT_TRUE(RestoreSerialParameters(neverConnected));
    EXPECT_TRUE(m_line.Events().empty());
    EXPECT_TRUE(m_ui.Errors().empty());
}

TEST_F(RestoreSerialParametersTest, SettingsOnlyChosenOnTheConnectionPageAreNeverTheInstruments)
{
    // After connecting on COM1 at 9600 the user picks other entries without connecting again:
    // the instrument (and one on another port) stays where it is, and nothing is sent.
    const struct {
        const char* pszName;
        std::vector<SerialSettings> choices;
    } cases[] = {
        {"another port and rate", {Settings(19200, 0, 0, "COM10")}},
        {"another port, then back at another rate", {Settings(9600, 0, 0, "COM10"), Settings(19200, 2, 2)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        StartInstrument();
        CSimInstrument other(m_clock, SimOptions{});
        other.Attach(m_line10);
        ConnectAt(Settings(9600));
        for (const SerialSettings& choice : c.choices) m_connection.ChangeSettings(choice);
        ASSERT_FALSE(m_connection.IsConnected());
        m_line.ClearEvents();

        EXPECT_TRUE(RestoreSerialParameters(m_connection));

        EXPECT_TRUE(m_line.Events().empty());
        EXPECT_TRUE(other.Transcript().Entries().empty());
        EXPECT_EQ(m_pSim->KeptSettings(), (CommLineSettings{9600, 8, 0, 0}));
        EXPECT_EQ(m_pSim->Mode(), MODE_APPLICATION);
        EXPECT_TRUE(m_ui.Errors().empty());
        m_line.SetFarEnd(nullptr);
        m_line10.SetFarEnd(nullptr);
    }
}

TEST_F(RestoreSerialParametersTest, WakeUpReportDecidesWhetherTheInstrumentIsMovedBack)
{
    // Connected at 9600, moved to 57600 for the upgrade. A banner counts as awake also with
    // an error line; a report without the maker's name does not, and the user is told where
    // the instrument stays.
    const struct {
        SimBanner eBanner;
        bool bRestored;
    } cases[] = {{BANNER_NORMAL, true}, {BANNER_ERROR, true}, {BANNER_CAPITALS, true}, {BANNER_NO_MAKER, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.eBanner);
        SimOptions options;
        options.eBanner = c.eBanner;
        StartInstrument(options);
        ConnectAt(Settings(9600));
        MoveInstrumentTo(57600);
        const size_t nBefore = ReadableText().size();
        const size_t nBreaks = BreaksReceived();
        const size_t nErrors = m_ui.Errors().size();

        EXPECT_EQ(RestoreSerialParameters(m_connection), c.bRestored);

        EXPECT_EQ(BreaksReceived(), nBreaks + 1);
        EXPECT_EQ(ReadableSince(nBefore), c.bRestored ? "CB411\rCK\nCZ\r" : "");
        EXPECT_EQ(m_pSim->KeptSettings(), (CommLineSettings{c.bRestored ? 9600 : 57600, 8, 0, 0}));
        const std::vector<std::string> errors = m_ui.Errors();
        if (c.bRestored) {
            EXPECT_EQ(errors.size(), nErrors);
        } else {
            ASSERT_EQ(errors.size(), nErrors + 1);
            EXPECT_EQ(errors.back(),
                      "The ADCP could not be set back to the serial settings it was connected at (COM1, 9600 baud, "
                      "no parity, one stop bit): it did not answer.\n"
                      "It last answered at: COM1, 57600 baud, no parity, one stop bit.\n"
         "To set it to 9600 baud, no parity, one stop bit: connect Firmlift to it at the settings it has, then choose 9600 baud, no parity, one stop bit on the "
         "connection page while connected; the ADCP is moved there and keeps them.");
        }
        m_app.m_serial.Close();   // as the start-up does after the restore
        m_line.SetFarEnd(nullptr);
    }
}

TEST_F(RestoreSerialParametersTest, UnacknowledgedKeepSkipsTheClosingCommand)
{
    SimOptions options;
    options.faults.push_back({SimFault::FAULT_SILENCE, "CK", 3, 0});   // the restore's own "CK"
    StartInstrument(options);
    ConnectAt(Settings(9600));
    MoveInstrumentTo(38400);
    const size_t nBefore = ReadableText().size();

    EXPECT_FALSE(RestoreSerialParameters(m_connection));

    EXPECT_EQ(ReadableSince(nBefore), "CB411\rCK\n");
    EXPECT_FALSE(m_app.m_serial.IsOpen());
    ASSERT_EQ(m_ui.Errors().size(), 1u);
    EXPECT_EQ(m_ui.Errors().back(),
              "The ADCP could not be set back to the serial settings it was connected at (COM1, 9600 baud, "
              "no parity, one stop bit): it did not confirm keeping them.\n"
              "Its serial settings are now: COM1, 9600 baud, no parity, one stop bit; after it is switched off "
              "and on again: COM1, 38400 baud, no parity, one stop bit.\n"
         "To set it to 9600 baud, no parity, one stop bit: connect Firmlift to it at the settings it has, then choose 9600 baud, no parity, one stop bit on the "
         "connection page while connected; the ADCP is moved there and keeps them.");
}

} // namespace
