// The connection, the change of settings, the automatic detection and the restore after the
// wizard, walked against the simulated instrument with the command exchange exactly as the
// program drives it: break and wake-up check, "CB%c%c%c\r", reopen, "CK\n", the boot firmware's
// "B%c\r", and the detection probe "CB?\n" sent without a break at each trial setting.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "CWalkProgram.h"
#include "dialogue/CNautrecSerialCommand.h"
#include "sim/CSimInstrument.h"
#include "support/LoopbackFixture.h"

namespace {

struct Settings {
    int nBaudRate;
    int nParity;
    int nStopBits;
    bool operator==(const Settings&) const = default;
};

CommLineSettings LineOf(const Settings& s) { return {s.nBaudRate, 8, s.nParity, s.nStopBits}; }

// The serial-parameter command, or the boot firmware's rate command.
std::string SerialParameterCommand(const Settings& s, bool bBootFirmware)
{
    static constexpr int kRates[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
    static constexpr char kParityDigits[] = {'1', '3', '2', '5', '4'};  // by parity code 0..4
    char cRate = '4';
    for (int i = 0; i < 8; ++i) {
        if (kRates[i] == s.nBaudRate) cRate = static_cast<char>('1' + i);
    }
    if (bBootFirmware) return std::string("B") + cRate + "\r";
    const char cParity = (s.nParity >= 0 && s.nParity <= 4) ? kParityDigits[s.nParity] : '1';
    return std::string("CB") + cRate + cParity + (s.nStopBits == 2 ? '2' : '1') + "\r";
}

bool Answered(ResponseStatus e) { return e == RESPONSE_OK || e == RESPONSE_ERROR_MESSAGE || e == RESPONSE_NO_BANNER; }

class SimConnectionWalkTest : public LoopbackFixture {
protected:
    static constexpr int kCommTimeoutMs = 2000;

    void Start(const SimOptions& options)
    {
        m_pSim = std::make_unique<CSimInstrument>(m_clock, options);
        m_pSim->Attach(m_line);
    }

    // The connection page's exchange: every reply time-out is the setup's "Comm Timeout".
    void UseConnectionTimeouts()
    {
        m_command.SetNormalTimeouts(kCommTimeoutMs, kCommTimeoutMs);
        m_command.SetSlowTimeouts(kCommTimeoutMs, kCommTimeoutMs);
        m_command.SetWakeupTimeouts(kCommTimeoutMs, kCommTimeoutMs);
    }

    ResponseStatus Exchange(const std::string& strCommand, ReplyMode eMode)
    {
        m_command.SendCommand(strCommand);
        m_command.ReadResponse(eMode);
        return m_command.ValidateResponse(true);
    }

    // Connect: break and wake-up check, then for the application firmware "CB" at the settings
    // in force and "CK\n" after the reopen. Gives the wake-up check; bConnected and bBoot as found.
    ResponseStatus Connect(Settings& s, bool& bConnected, bool& bBoot)
    {
        bConnected = false;
        bBoot = false;
        m_command.Open("COM1", s.nBaudRate, s.nParity, s.nStopBits);
        m_command.SendBreak();
        m_command.ReadResponse(ReplyModeWakeup);
        std::string strReply;
        m_command.GetResponse(strReply);
        const ResponseStatus eWake = m_command.ValidateResponse(false);
        if (Answered(eWake)) {
            bConnected = true;
            bBoot = eWake == RESPONSE_NO_BANNER && strReply.size() >= 4 &&
                    strReply.compare(strReply.size() - 4, 4, "*\r\n>") == 0;
            if (bBoot) {
                s.nParity = 0;
                s.nStopBits = 0;
            } else {
                bConnected = Exchange(SerialParameterCommand(s, false), ReplyModeNormal) == RESPONSE_OK;
            }
            if (bConnected) {
                m_command.Close();
                m_command.Open("COM1", s.nBaudRate, s.nParity, s.nStopBits);
                if (!bBoot) {
                    m_command.Send("CK\n");
                    m_command.ReadResponse(ReplyModeSlow);
                    bConnected = m_command.ValidateResponse(true) == RESPONSE_OK;
                }
            }
        }
        m_command.Close();
        return eWake;
    }

    // A change of settings while connected: the command at the old settings, "CK\n" at the new
    // (not for the boot firmware). True when every check passed.
    bool ChangeSettings(const Settings& from, const Settings& to, bool bBoot)
    {
        m_command.Open("COM1", from.nBaudRate, from.nParity, from.nStopBits);
        bool bConnected = Exchange(SerialParameterCommand(to, bBoot), ReplyModeNormal) == RESPONSE_OK;
        if (bConnected) {
            m_command.Close();
            m_command.Open("COM1", to.nBaudRate, to.nParity, to.nStopBits);
            if (!bBoot) {
                m_command.Send("CK\n");
                m_command.ReadResponse(ReplyModeSlow);
                bConnected = m_command.ValidateResponse(true) == RESPONSE_OK;
            }
        }
        m_command.Close();
        return bConnected;
    }

    // The automatic detection with its own default time-outs: a wake-up at 9600 N1, then the
    // trial settings in their order, two trial periods each, "CB?\n" at the start of each and
    // the reply polled every 100 ms. Gives the settings found and the trial periods elapsed.
    bool Detect(Settings& found, int& nPeriods)
    {
        static constexpr int kRates[] = {9600, 115200, 57600, 38400, 19200, 4800, 2400, 1200, 300};
        nPeriods = 0;
        m_command.Open("COM1", 9600, 0, 0);
        m_command.SendBreak();
        m_command.ReadResponse(ReplyModeWakeup);
        const ResponseStatus eWake = m_command.ValidateResponse(false);
        m_command.ClearResponse();
        m_command.Close();
        if (Answered(eWake)) {
            found = {9600, 0, 0};
            return true;
        }
        for (int nStopBits : {0, 2}) {
            for (int nParity = 0; nParity <= 4; ++nParity) {
                for (int nRate : kRates) {
                    for (int nTrial = 0; nTrial < 2; ++nTrial, ++nPeriods) {
                        const Settings trial{nRate, nParity, nStopBits};
                        if (RunTrial(trial)) {
                            found = trial;
                            return true;
                        }
                    }
                }
            }
        }
        return false;
    }

    bool RunTrial(const Settings& trial)
    {
        const uint64_t nPeriodMs = trial.nBaudRate >= 9600 ? 500 : trial.nBaudRate >= 1200 ? 1000 : 5000;
        m_command.ClearResponse();
        m_command.Close();
        m_command.Open("COM1", trial.nBaudRate, trial.nParity, trial.nStopBits);
        m_command.Send("CB?\n");
        const uint64_t tEnd = Now() + nPeriodMs;
        for (bool bFirstTick = true; Now() < tEnd; bFirstTick = false) {
            if (!bFirstTick) m_clock.Sleep(100);
            const int nAvailable = m_command.ReadAvailable();
            if (nAvailable == 5) m_command.ClearResponse();
            if (nAvailable != 0) continue;
            const ResponseStatus eCheck = m_command.ValidateResponse(true);
            if (eCheck == RESPONSE_TOO_LONG) m_command.ClearResponse();
            if (!Answered(eCheck)) continue;
            if (Exchange(SerialParameterCommand(trial, false), ReplyModeNormal) != RESPONSE_OK) continue;
            m_command.Send("CK\n");
            m_command.ReadResponse(ReplyModeSlow);
            if (m_command.ValidateResponse(true) != RESPONSE_OK) continue;
            m_command.Close();
            return true;
        }
        return false;
    }

    // What the instrument received at its own settings, line noise left out.
    std::string ReadableText() const
    {
        std::string strText;
        for (const SimTranscriptEntry& entry : m_pSim->Transcript().Entries()) {
            if (entry.eKind == SimTranscriptEntry::ENTRY_RECEIVED && !entry.bGarbled) {
                strText.append(entry.bytes.begin(), entry.bytes.end());
            }
        }
        return strText;
    }

    std::unique_ptr<CSimInstrument> m_pSim;
    CNautrecSerialCommand m_command;
};

TEST_F(SimConnectionWalkTest, ConnectsAtTheInstrumentsSettingsAndMovesItToOthers)
{
    const Settings cases[] = {
        {9600, 0, 0}, {115200, 2, 0}, {19200, 1, 2}, {1200, 3, 0}, {57600, 4, 2}, {300, 0, 0},
    };
    for (const Settings& at : cases) {
        SimOptions options;
        options.line = LineOf(at);
        Start(options);
        UseConnectionTimeouts();
        Settings s = at;
        bool bConnected = false;
        bool bBoot = false;
        EXPECT_EQ(Connect(s, bConnected, bBoot), RESPONSE_OK) << at.nBaudRate;
        EXPECT_FALSE(bBoot);
        EXPECT_EQ(s, at);
        if (at.nBaudRate == 300) {
            // 300 baud has no digit of its own: "CB411" moves the instrument to 9600 and the
            // "CK\n" at 300 goes unanswered.
            EXPECT_FALSE(bConnected);
            EXPECT_EQ(m_pSim->LineSettings(), (CommLineSettings{9600, 8, 0, 0}));
            continue;
        }
        EXPECT_TRUE(bConnected) << at.nBaudRate;
        EXPECT_EQ(m_pSim->KeptSettings(), LineOf(at)) << at.nBaudRate;
        EXPECT_EQ(ReadableText(), SerialParameterCommand(at, false) + "CK\n");
    }

    // While connected, the user picks other settings: the instrument follows and keeps them.
    SimOptions options;
    Start(options);
    EXPECT_TRUE(ChangeSettings({9600, 0, 0}, {38400, 2, 2}, false));
    EXPECT_EQ(m_pSim->KeptSettings(), (CommLineSettings{38400, 8, 2, 2}));
    Settings s{38400, 2, 2};
    bool bConnected = false;
    bool bBoot = false;
    EXPECT_EQ(Connect(s, bConnected, bBoot), RESPONSE_OK);
    EXPECT_TRUE(bConnected);
}

TEST_F(SimConnectionWalkTest, BootFirmwareIsRecognisedAndTakesItsRateCommand)
{
    SimOptions options;
    options.bBootFirmware = true;
    Start(options);
    UseConnectionTimeouts();

    Settings s{9600, 0, 2};  // two stop bits read alike on the line
    bool bConnected = false;
    bool bBoot = false;
    EXPECT_EQ(Connect(s, bConnected, bBoot), RESPONSE_NO_BANNER);
    EXPECT_TRUE(bConnected);
    EXPECT_TRUE(bBoot) << "the wake-up report ends with *\\r\\n>";
    EXPECT_EQ(s, (Settings{9600, 0, 0}));
    EXPECT_EQ(m_pSim->Transcript().ReceivedText(), "") << "nothing but the break was sent";

    // A change of rate goes out as "B%c\r" and needs no "CK".
    EXPECT_TRUE(ChangeSettings(s, {57600, 0, 0}, true));
    EXPECT_EQ(m_pSim->LineSettings(), (CommLineSettings{57600, 8, 0, 0}));
    EXPECT_EQ(m_pSim->Transcript().ReceivedText(), "B7\r");

    // A break brings the boot code back to 9600, where the configuration read looks for it.
    WalkSession session;
    CWalkProgram program(session);
    const WalkConfiguration config = program.ReadConfiguration(true, false);
    EXPECT_TRUE(config.bBootFirmware);
    EXPECT_EQ(m_pSim->Mode(), MODE_BOOT_CODE);
}

TEST_F(SimConnectionWalkTest, DetectionFindsTheInstrumentByItsAnswerToTheProbe)
{
    struct Case {
        CommLineSettings instrument;
        Settings expected;
        int nPeriods;        // trial periods elapsed before the answered one
        CommLineSettings kept;
    };
    const Case cases[] = {
        // Answers the first wake-up at 9600: no probe, no "CB", no "CK".
        {{9600, 8, 0, 0}, {9600, 0, 0}, 0, {9600, 8, 0, 0}},
        // 115200 is the second rate: its first trial is the third period.
        {{115200, 8, 0, 0}, {115200, 0, 0}, 2, {115200, 8, 0, 0}},
        // 57600 even parity: the 21st combination.
        {{57600, 8, 2, 0}, {57600, 2, 0}, 40, {57600, 8, 2, 0}},
        // Two stop bits read alike on the line: found with one, which "CB" then sets.
        {{19200, 8, 1, 2}, {19200, 1, 0}, 26, {19200, 8, 1, 0}},
    };
    for (const Case& c : cases) {
        SimOptions options;
        options.line = c.instrument;
        Start(options);
        Settings found{};
        int nPeriods = -1;
        ASSERT_TRUE(Detect(found, nPeriods)) << c.instrument.nBaudRate;
        EXPECT_EQ(found, c.expected) << c.instrument.nBaudRate;
        EXPECT_EQ(nPeriods, c.nPeriods) << c.instrument.nBaudRate;
        EXPECT_EQ(m_pSim->KeptSettings(), c.kept) << c.instrument.nBaudRate;
        // What the instrument could read: the probe (no break before it), the command, the keep.
        const std::string strConfirm = SerialParameterCommand(c.expected, false) + "CK\n";
        EXPECT_EQ(ReadableText(), c.nPeriods == 0 ? "" : "CB?\n" + strConfirm) << c.instrument.nBaudRate;
    }
}

TEST_F(SimConnectionWalkTest, RestoreAfterTheWizardReturnsTheInstrumentToTheConnectionsSettings)
{
    // Connected at 9600, moved to 115200 for the upgrade; after the wizard it goes back.
    SimOptions options;
    Start(options);
    EXPECT_TRUE(ChangeSettings({9600, 0, 0}, {115200, 0, 0}, false));

    m_command.Open("COM1", 115200, 0, 0);
    m_command.SendBreak();
    m_command.ReadResponse(ReplyModeWakeup);
    ASSERT_EQ(m_command.ValidateResponse(false), RESPONSE_OK);
    EXPECT_EQ(Exchange("CB411\r", ReplyModeNormal), RESPONSE_OK);
    m_command.Close();
    m_command.Open("COM1", 9600, 0, 0);
    m_command.Send("CK\n");
    m_command.ReadResponse(ReplyModeSlow);
    EXPECT_EQ(m_command.ValidateResponse(true), RESPONSE_OK);
    m_command.Close();

    // The closing command on the session's port.
    WalkSession session;
    CWalkProgram program(session);
    ASSERT_EQ(program.Serial().Open(), 1);
    program.SendClosingCommand();
    EXPECT_EQ(m_pSim->KeptSettings(), (CommLineSettings{9600, 8, 0, 0}));
    EXPECT_EQ(m_pSim->Mode(), MODE_ASLEEP);
}

} // namespace
