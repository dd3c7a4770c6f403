// The connection logic against the simulated instrument: the wake-up and what it tells, the
// confirmation with "CB" and "CK", moving the instrument while connected, the lamp, the
// message and what goes into the session.

#include <gtest/gtest.h>

#include <cerrno>

#include "ConnectionFixture.h"
#include "dialogue/BuildSerialParameterCommand.h"
#include "platform/SystemError.h"

namespace {

class InstrumentConnectionTest : public ConnectionFixture {};

const std::string kConnectedLine = CInstrumentConnection::kStatusConnected;
const std::string kNotConnectedLine = CInstrumentConnection::kStatusNotConnected;

TEST_F(InstrumentConnectionTest, ConnectsAtTheInstrumentsSettingsAndMakesItKeepThem)
{
    const SerialSettings cases[] = {
        Settings(9600), Settings(115200, 2), Settings(19200, 1, 2), Settings(1200, 3), Settings(57600, 4, 2),
    };
    for (const SerialSettings& at : cases) {
        StartInstrument(At(at.nBaudRate, at.nParity, at.nStopBits));
        CInstrumentConnection connection;
        connection.ChangeSettings(at);
        EXPECT_TRUE(connection.Connect()) << at.nBaudRate;
        EXPECT_FALSE(connection.IsBootFirmware());
        EXPECT_TRUE(connection.IsEverConnected());
        EXPECT_EQ(connection.GetSettings(), at);
        EXPECT_EQ(connection.GetResultCode(), RESPONSE_OK);
        EXPECT_EQ(ReadableText(), BuildSerialParameterCommand(at.nBaudRate, at.nParity, at.nStopBits, false) + "CK\n");
        EXPECT_EQ(m_pSim->KeptSettings(), (CommLineSettings{at.nBaudRate, 8, at.nParity, at.nStopBits}));
        // The transcript holds the banner and the two replies; nothing stays open.
        EXPECT_NE(connection.GetTranscript().find("QUORVA"), std::string::npos);
        EXPECT_FALSE(m_line.IsDeviceOpen());
    }
}

TEST_F(InstrumentConnectionTest, WrongSettingsLeaveTheInstrumentUntouched)
{
    StartInstrument(At(19200));
    Use(Settings(9600));
    EXPECT_FALSE(m_connection.Connect());
    EXPECT_FALSE(m_connection.IsEverConnected());
    EXPECT_NE(m_connection.GetResultCode(), RESPONSE_OK);
    EXPECT_EQ(m_connection.ResultMessage(m_connection.GetResultCode()),
              GetStatusText(m_connection.GetResultCode()));
    EXPECT_EQ(m_connection.StatusLamp(true), (StatusLampView{LampRed, kNotConnectedLine}));
    EXPECT_EQ(ReadableText(), "") << "only the break, which the instrument sees at any rate";
    EXPECT_EQ(m_pSim->KeptSettings(), (CommLineSettings{19200, 8, 0, 0}));
}

TEST_F(InstrumentConnectionTest, BootFirmwareIsSentNothingAndCountsAs9600ForTheSession)
{
    SimOptions options;
    options.bBootFirmware = true;
    StartInstrument(options);
    Use(Settings(9600, 0, 2));   // two stop bits read alike on the line

    EXPECT_TRUE(m_connection.Connect());
    EXPECT_TRUE(m_connection.IsBootFirmware());
    EXPECT_EQ(m_connection.GetResultCode(), RESPONSE_NO_BANNER);
    EXPECT_EQ(m_connection.GetSettings(), Settings(9600, 0, 0)) << "no parity and one stop bit";
    EXPECT_EQ(ReadableText(), "");
    EXPECT_EQ(m_connection.ResultMessage(m_connection.GetResultCode()), "The ADCP is running boot firmware");

    // Moved while connected: the boot firmware's "B%c\r" and no "CK".
    m_connection.ChangeSettings(Settings(57600));
    EXPECT_TRUE(m_connection.IsConnected());
    EXPECT_EQ(ReadableText(), "B7\r");
    EXPECT_EQ(m_pSim->LineSettings(), (CommLineSettings{57600, 8, 0, 0}));

    // The session addresses the boot firmware at 9600 whatever rate it answered at.
    EXPECT_TRUE(m_connection.StoreInApplication());
    EXPECT_EQ(m_app.m_bBootCodeMode, 1);
    EXPECT_EQ(m_app.m_strPortName, "COM1");
    EXPECT_EQ(m_app.m_nBaudRate, 9600);
    EXPECT_EQ(m_app.m_nParity, 0);
    EXPECT_EQ(m_app.m_nStopBits, 0);

    // Where the session looks for it: a break brings the boot firmware back to 9600.
    CInstrumentConnection at9600;
    at9600.ChangeSettings(Settings(9600));
    EXPECT_TRUE(at9600.Connect());
    EXPECT_TRUE(at9600.IsBootFirmware());
}

// The lamp, the status line and the message after each kind of wake-up reply, at each level.
TEST_F(InstrumentConnectionTest, LampAndMessageFollowTheWakeUpAndTheLevels)
{
    struct Case {
        const char* pszWhat;
        SimBanner eBanner;
        bool bBootFirmware;
        int nLevel;        // both levels
        LampColour eLamp;
        bool bMessage;     // the message box holds the result's text (or the boot firmware line)
        std::string strSent;
    };
    const std::string strConfirm = "CB411\rCK\n";
    const Case cases[] = {
        {"banner", BANNER_NORMAL, false, 0, LampGreen, false, strConfirm},
        {"banner", BANNER_NORMAL, false, 2, LampGreen, false, strConfirm},
        {"error reply, level 0", BANNER_ERROR, false, 0, LampRed, true, strConfirm},
        {"error reply, level 1", BANNER_ERROR, false, 1, LampGreen, false, strConfirm},
        {"error reply, level 2", BANNER_ERROR, false, 2, LampYellow, true, strConfirm},
        {"boot firmware, level 0", BANNER_NORMAL, true, 0, LampRed, true, ""},
        {"boot firmware, level 1", BANNER_NORMAL, true, 1, LampGreen, true, ""},
        {"boot firmware, level 2", BANNER_NORMAL, true, 2, LampYellow, true, ""},
        {"no maker's name, other ending", BANNER_NO_MAKER, false, 1, LampGreen, true, strConfirm},
    };
    for (const Case& c : cases) {
        SimOptions options;
        options.eBanner = c.eBanner;
        options.bBootFirmware = c.bBootFirmware;
        StartInstrument(options);
        CInstrumentConnection connection;
        connection.SetErrorReplyLevel(c.nLevel);
        connection.SetBootFirmwareLevel(c.nLevel);
        connection.ChangeSettings(Settings(9600));

        EXPECT_TRUE(connection.Connect()) << c.pszWhat;
        EXPECT_TRUE(connection.IsConnected()) << c.pszWhat << ": a red lamp from a level does not disconnect";
        EXPECT_EQ(ReadableText(), c.strSent) << c.pszWhat;
        const StatusLampView lamp = connection.StatusLamp(true);
        EXPECT_EQ(lamp.eLamp, c.eLamp) << c.pszWhat;
        EXPECT_EQ(lamp.strStatusLine, c.eLamp == LampRed ? kNotConnectedLine : kConnectedLine) << c.pszWhat;
        EXPECT_EQ(connection.StatusLamp(false), (StatusLampView{LampGrey, ""})) << c.pszWhat;
        const std::string strMessage = connection.ResultMessage(connection.GetResultCode());
        EXPECT_EQ(!strMessage.empty(), c.bMessage) << c.pszWhat << ": " << strMessage;
    }
}

TEST_F(InstrumentConnectionTest, FailedConfirmationLeavesTheInstrumentNotConnected)
{
    for (const char* pszSilentAt : {"CB", "CK"}) {
        SimOptions options;
        options.faults.push_back({SimFault::FAULT_SILENCE, pszSilentAt, 1, 0});
        StartInstrument(options);
        CInstrumentConnection connection;
        connection.ChangeSettings(Settings(9600));
        EXPECT_FALSE(connection.Connect()) << pszSilentAt;
        EXPECT_TRUE(connection.IsEverConnected()) << pszSilentAt << ": the wake-up was answered";
        EXPECT_EQ(connection.GetResultCode(), RESPONSE_OK) << "the result is the wake-up's";
        EXPECT_EQ(connection.ResultMessage(connection.GetResultCode()), "");
        EXPECT_EQ(connection.StatusLamp(true).eLamp, LampRed);
        EXPECT_FALSE(connection.StoreInApplication());
    }
}

TEST_F(InstrumentConnectionTest, ChangingSettingsWhileConnectedMovesTheInstrument)
{
    StartInstrument();
    Use(Settings(9600));
    ASSERT_TRUE(m_connection.Connect());
    const std::string strConnect = ReadableText();

    // The settings in force: nothing is sent.
    m_connection.ChangeSettings(Settings(9600));
    EXPECT_EQ(ReadableText(), strConnect);
    EXPECT_TRUE(m_connection.IsConnected());

    // Another rate, parity and stop bits on the same port: "CB" at the old settings, "CK" at the new.
    m_connection.ChangeSettings(Settings(38400, 2, 2));
    EXPECT_TRUE(m_connection.IsConnected());
    EXPECT_EQ(m_connection.GetResultCode(), RESPONSE_OK);
    EXPECT_EQ(ReadableText(), strConnect + "CB622\rCK\n");
    EXPECT_EQ(m_pSim->KeptSettings(), (CommLineSettings{38400, 8, 2, 2}));
    EXPECT_TRUE(m_connection.StoreInApplication());
    EXPECT_EQ(m_app.m_nBaudRate, 38400);
    EXPECT_EQ(m_app.m_nParity, 2);
    EXPECT_EQ(m_app.m_nStopBits, 2);

    // Another port: disconnected, nothing sent, the page back at its initial status; the
    // session keeps what it had.
    m_connection.ChangeSettings(Settings(38400, 2, 2, "COM10"));
    EXPECT_FALSE(m_connection.IsConnected());
    EXPECT_TRUE(m_connection.IsEverConnected());
    EXPECT_EQ(m_connection.GetTranscript(), "");
    EXPECT_EQ(m_connection.ResultMessage(m_connection.GetResultCode()), "");
    EXPECT_EQ(ReadableText(), strConnect + "CB622\rCK\n");
    EXPECT_FALSE(m_connection.StoreInApplication());
    EXPECT_EQ(m_app.m_strPortName, "COM1");
    EXPECT_EQ(m_app.m_nBaudRate, 38400);
}

TEST_F(InstrumentConnectionTest, FailedChangeKeepsTheNewSettingsAndReportsTheCommandsReply)
{
    SimOptions options;
    options.faults.push_back({SimFault::FAULT_SILENCE, "CB5", 1, 0});
    StartInstrument(options);
    Use(Settings(9600));
    ASSERT_TRUE(m_connection.Connect());
    m_connection.ChangeSettings(Settings(19200));
    EXPECT_FALSE(m_connection.IsConnected());
    EXPECT_EQ(m_connection.GetSettings(), Settings(19200));
    EXPECT_EQ(m_connection.GetResultCode(), RESPONSE_MISSING);
    EXPECT_EQ(m_connection.ResultMessage(RESPONSE_MISSING), GetStatusText(RESPONSE_MISSING));
}

// 300 and 600 baud have no digit of their own: the command carries 9600's digit and moves the
// instrument to 9600, and the connection follows it there and says so.
TEST_F(InstrumentConnectionTest, RateWithoutDigitFollowsTheInstrumentTo9600AndTellsTheUser)
{
    StartInstrument(At(300));
    Use(Settings(300));
    EXPECT_TRUE(m_connection.Connect());
    EXPECT_EQ(m_connection.GetSettings(), Settings(9600));
    EXPECT_EQ(m_pSim->KeptSettings(), (CommLineSettings{9600, 8, 0, 0}));
    EXPECT_EQ(m_connection.ResultMessage(m_connection.GetResultCode()),
              "The ADCP cannot run at 300 baud; it now runs at 9600 baud");

    m_connection.ChangeSettings(Settings(19200));
    ASSERT_TRUE(m_connection.IsConnected());
    EXPECT_EQ(m_connection.ResultMessage(m_connection.GetResultCode()), "");
    m_connection.ChangeSettings(Settings(600, 1));
    EXPECT_TRUE(m_connection.IsConnected());
    EXPECT_EQ(m_connection.GetSettings(), Settings(9600, 1));
    EXPECT_EQ(m_pSim->KeptSettings(), (CommLineSettings{9600, 8, 1, 0}));
    EXPECT_EQ(m_connection.ResultMessage(m_connection.GetResultCode()),
              "The ADCP cannot run at 600 baud; it now runs at 9600 baud");
    EXPECT_TRUE(m_connection.StoreInApplication());
    EXPECT_EQ(m_app.m_nBaudRate, 9600);
}

TEST_F(InstrumentConnectionTest, PortThatCannotBeOpenedShowsTheSystemsReason)
{
    StartInstrument();
    m_line.SetOpenError(EBUSY);   // another program holds the port
    Use(Settings(9600));
    EXPECT_FALSE(m_connection.Connect());
    EXPECT_EQ(m_connection.GetResultCode(), RESPONSE_MISSING);
    // Nothing was sent, so no reply is called missing: the reason is the whole message.
    EXPECT_EQ(m_connection.ResultMessage(RESPONSE_MISSING), "The port COM1 could not be opened: " + SystemErrorText(EBUSY));

    // A port that is gone: the same, with its own reason, and no crash.
    CInstrumentConnection connection;
    connection.ChangeSettings(Settings(9600, 0, 0, "/dev/ttyUSB7"));
    EXPECT_FALSE(connection.Connect());
    EXPECT_NE(connection.ResultMessage(connection.GetResultCode()).find("The port /dev/ttyUSB7 could not be opened"),
              std::string::npos);
}

TEST_F(InstrumentConnectionTest, PortThatDisappearsMidExchangeDropsTheConnection)
{
    StartInstrument();
    Use(Settings(9600));
    // The adapter is pulled right after the wake-up: every later call on the device fails.
    int nSteps = 0;
    m_connection.SetStepObserver([&](const std::string&) {
        if (++nSteps == 1) m_line.SetStatusError(ENXIO);
    });
    const uint64_t tStart = Now();
    EXPECT_FALSE(m_connection.Connect());
    EXPECT_LT(Now() - tStart, 10000u);
    EXPECT_TRUE(m_connection.IsEverConnected());
    EXPECT_EQ(m_connection.StatusLamp(true).eLamp, LampRed);
    EXPECT_EQ(ReadableText(), "");
    EXPECT_FALSE(m_line.IsDeviceOpen());
}

// Outside input that is no instrument: each gives a clear result within a bounded wait.
TEST_F(InstrumentConnectionTest, GarbageStreamsAndBinaryRepliesEndInABoundedTime)
{
    struct Case {
        const char* pszWhat;
        std::string strReply;
        uint32_t nGapMs;   // between bytes
        int nResult;
    };
    const Case cases[] = {
        {"an endless stream of text", std::string(5000, 'a'), 1, RESPONSE_TOO_LONG},
        {"binary bytes ending with the prompt", std::string("\x01\xFE\x80>", 4), 1, RESPONSE_NO_BANNER},
        {"text that never ends with the prompt", "QUORVA ADCP\r\n", 1, RESPONSE_NO_PROMPT},
    };
    for (const Case& c : cases) {
        CInstrumentConnection connection;
        connection.SetWakeupTimeouts(kCommTimeoutMs, kCommTimeoutMs);
        connection.ChangeSettings(Settings(9600));
        m_line.DeliverSpaced(Now() + 400, c.strReply, c.nGapMs);
        const uint64_t tStart = Now();
        connection.Connect();
        EXPECT_LT(Now() - tStart, 20000u) << c.pszWhat;
        EXPECT_EQ(connection.GetResultCode(), c.nResult) << c.pszWhat;
        EXPECT_FALSE(connection.ResultMessage(connection.GetResultCode()).empty()) << c.pszWhat;
        m_clock.Sleep(10000);   // let anything left on the line go by
        m_line.ClearEvents();
    }
}

// A scripted instrument: answers a break with a wake-up text (one byte every nGapMs) and each
// command line with a reply of its own, echoing the line first when asked to.
class CScriptedWakeUp : public CLineFarEnd {
public:
    std::string m_strWakeUp;
    uint32_t m_nGapMs = 1;
    bool m_bEcho = false;
    std::string m_strCbReply = "\r\n>";
    std::string m_strCkReply = "\r\n[Parameters saved as USER defaults]\r\n>";
    std::string m_strReceived;

    void OnReceive(CLoopbackLine& line, uint64_t tMs, const uint8_t* pData, size_t n, const CommLineSettings&) override
    {
        m_strLine.append(reinterpret_cast<const char*>(pData), n);
        if (m_strLine.empty() || (m_strLine.back() != '\n' && m_strLine.back() != '\r')) return;
        m_strReceived += m_strLine;
        const std::string strReply = m_strLine.rfind("CK", 0) == 0 ? m_strCkReply : m_strCbReply;
        line.Deliver(tMs + 5, (m_bEcho ? m_strLine : std::string()) + strReply);
        m_strLine.clear();
    }
    void OnBreak(CLoopbackLine& line, uint64_t, uint64_t tEndMs) override
    {
        line.DeliverSpaced(tEndMs + 100, m_strWakeUp, m_nGapMs);
    }

private:
    std::string m_strLine;
};

// Every wake-up and reply form an instrument may send is taken as what it is: the maker's name
// in either spelling, a banner that comes slowly, the boot firmware's ending, an error message
// with or without the prompt, echoed commands; an error reply to "CB" refuses the connection.
TEST_F(InstrumentConnectionTest, WakeUpAndReplyFormsOfAnyInstrument)
{
    struct Case {
        const char* pszWhat;
        std::string strWakeUp;
        uint32_t nGapMs;
        bool bEcho;
        std::string strCbReply;
        bool bConnected, bBoot, bErrorReply;
        int nResult;
        std::string strSent;
    };
    // Even parity and two stop bits, which the boot firmware does not keep.
    const std::string kConfirm = "CB422\rCK\n";
    const Case cases[] = {
        {"maker in mixed case", "\r\n\r\nQuorva Instruments\r\nADCP 16.30\r\n>", 1, false, "\r\n>", true, false, false,
         RESPONSE_OK, kConfirm},
        {"banner with pauses shorter than the time-out", "QUORVA\r\n>", 1900, false, "\r\n>", true, false, false,
         RESPONSE_OK, kConfirm},
        {"maker's banner with the boot ending", "QUORVA\r\n*\r\n>", 1, false, "\r\n>", true, false, false, RESPONSE_OK,
         kConfirm},
        {"boot firmware", "\r\n\r\nBoot Code Ver 1.12\r\n*\r\n>", 1, false, "\r\n>", true, true, false,
         RESPONSE_NO_BANNER, ""},
        {"Err without a final prompt", "QUORVA\r\nErr 025: Receiver self test Failed\r\n", 1, false, "\r\n>", true,
         false, true, RESPONSE_ERROR_MESSAGE, kConfirm},
        {"ERR without the maker's name", "ERR 006\r\n>", 1, false, "\r\n>", true, false, true, RESPONSE_ERROR_MESSAGE,
         kConfirm},
        {"echoed commands", "QUORVA\r\n>", 1, true, "\r\n>", true, false, false, RESPONSE_OK, kConfirm},
        {"error reply to CB", "QUORVA\r\n>", 1, true, "\r\nERR 010: UNRECOGNIZED COMMAND\r\n>", false, false, false,
         RESPONSE_OK, "CB422\r"},
    };
    for (const Case& c : cases) {
        CScriptedWakeUp farEnd;
        farEnd.m_strWakeUp = c.strWakeUp;
        farEnd.m_nGapMs = c.nGapMs;
        farEnd.m_bEcho = c.bEcho;
        farEnd.m_strCbReply = c.strCbReply;
        m_line.SetFarEnd(&farEnd);
        CInstrumentConnection connection;
        connection.SetWakeupTimeouts(kCommTimeoutMs, kCommTimeoutMs);
        connection.SetNormalTimeouts(kCommTimeoutMs, kCommTimeoutMs);
        connection.SetSlowTimeouts(kCommTimeoutMs, kCommTimeoutMs);
        connection.SetErrorReplyLevel(CInstrumentConnection::kLevelGreen);
        connection.SetBootFirmwareLevel(CInstrumentConnection::kLevelGreen);
        connection.ChangeSettings(Settings(9600, 2, 2));

        EXPECT_EQ(connection.Connect(), c.bConnected) << c.pszWhat;
        EXPECT_EQ(connection.IsBootFirmware(), c.bBoot) << c.pszWhat;
        EXPECT_EQ(connection.HasErrorReply(), c.bErrorReply) << c.pszWhat;
        EXPECT_TRUE(connection.IsEverConnected()) << c.pszWhat;
        EXPECT_EQ(connection.GetResultCode(), c.nResult) << c.pszWhat;
        EXPECT_EQ(farEnd.m_strReceived, c.strSent) << c.pszWhat;
        EXPECT_EQ(connection.GetTranscript().substr(0, c.strWakeUp.size()), c.strWakeUp) << c.pszWhat;
        EXPECT_EQ(connection.StatusLamp(true).eLamp, c.bConnected ? LampGreen : LampRed) << c.pszWhat;
        const std::string strMessage = c.bBoot ? "The ADCP is running boot firmware" : "";
        EXPECT_EQ(connection.ResultMessage(connection.GetResultCode()), strMessage) << c.pszWhat;
        EXPECT_EQ(connection.GetSettings(), c.bBoot ? Settings(9600) : Settings(9600, 2, 2)) << c.pszWhat;
        m_line.SetFarEnd(nullptr);
        m_clock.Sleep(5000);
        m_line.ClearEvents();
    }
}

TEST(SerialParameterCommandTest, DigitsFollowTheInstrumentsTables)
{
    struct Case {
        int nBaudRate, nParity, nStopBits;
        bool bBoot;
        const char* pszCommand;
    };
    const Case cases[] = {
        {9600, 0, 0, false, "CB411\r"},   {1200, 2, 2, false, "CB122\r"},  {2400, 1, 0, false, "CB231\r"},
        {4800, 4, 0, false, "CB341\r"},   {19200, 3, 2, false, "CB552\r"}, {38400, 0, 1, false, "CB611\r"},
        {57600, 7, 0, false, "CB711\r"},  {115200, -1, 5, false, "CB811\r"},
        {300, 0, 0, false, "CB411\r"},    {600, 0, 0, false, "CB411\r"},   {14400, 0, 0, false, "CB411\r"},
        {57600, 2, 2, true, "B7\r"},      {300, 0, 0, true, "B4\r"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BuildSerialParameterCommand(c.nBaudRate, c.nParity, c.nStopBits, c.bBoot), c.pszCommand)
            << c.nBaudRate << " " << c.nParity << " " << c.nStopBits;
    }
    EXPECT_EQ(InstrumentRateAfterCommand(115200), 115200);
    EXPECT_EQ(InstrumentRateAfterCommand(600), 9600);
}

} // namespace
