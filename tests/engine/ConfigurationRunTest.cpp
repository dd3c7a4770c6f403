// The configuration run against the simulated instrument: which instrument is refused with
// which message, which work flags an accepted one leaves for the upgrade, its model name and
// whether its transformation matrix was captured.

#include <gtest/gtest.h>

#include "identification/ConfigurationFixture.h"

namespace {

enum Flags : unsigned {
    F_SAVE = 1,       // m_bSaveCalibration
    F_ALT = 2,        // m_bSaveCalibrationAlt
    F_BOOT = 4,       // m_bLoadBootCode
    F_AF = 8,         // m_bSendAfSequence
    F_COMPASS = 16,   // m_bNeedCompassCal
};

unsigned FlagsOf(const CFirmliftApp& app)
{
    return (app.m_bSaveCalibration ? F_SAVE : 0u) | (app.m_bSaveCalibrationAlt ? F_ALT : 0u) |
           (app.m_bLoadBootCode ? F_BOOT : 0u) | (app.m_bSendAfSequence ? F_AF : 0u) |
           (app.m_bNeedCompassCal ? F_COMPASS : 0u);
}

constexpr const char* kGolden = "Unable to upgrade firmware.\nThis is a Golden System. Do not change it.\n";
constexpr const char* kCompass =
    "Please run the Compass Calibration Upgrade \nbefore upgrading firmware.\n\n"
    "It is available from Quorva Customer Service.\n";

} // namespace

TEST(ConfigurationRun, InstrumentsAreAcceptedOrRefusedByFamily)
{
    const struct {
        SimVersion unit;           // "CPU Firmware"
        SimVersion unitBoot;       // "Boot Code Ver ... Actual"
        const char* pszTarget;     // setup "Version"
        const char* pszBoot;       // setup "BootVersion"
        int nSerial;
        bool bVariation101;
        const char* pszError;      // the refusal, or null
        bool bCompass;             // ends with the compass message
        unsigned nFlags;
        const char* pszModel;
        bool bCapture;
    } cases[] = {
        // 8 takes 16: both backups' first procedure and the boot code, the matrix captured.
        {{8, 20}, {1, 12}, "16.31", "1.12", 4471, false, nullptr, false, F_SAVE | F_BOOT, "Keelmark", true},
        {{8, 23}, {1, 12}, "8.30", "1.12", 4471, false, nullptr, false, 0, "Keelmark", true},
        // 8.05: the matrix is captured, then the compass message ends the program.
        {{8, 5}, {1, 12}, "16.31", "1.12", 4471, false, nullptr, true, F_SAVE | F_BOOT | F_COMPASS, "Keelmark", true},
        // 16 into 51 with an older boot code: the boot code goes too; minor 30 needs no backup.
        {{16, 30}, {1, 12}, "51.02", "1.13", 4471, false, nullptr, false, F_BOOT, "Keelmark", true},
        {{16, 7}, {1, 12}, "16.31", "1.12", 4471, false, nullptr, false, F_ALT, "Keelmark", true},
        // Setup 1.3 is minor 3, the instrument's 1.30 minor 30: they differ.
        {{16, 30}, {1, 30}, "16.31", "1.3", 4471, false, nullptr, false, F_BOOT, "Keelmark", true},
        {{9, 9}, {1, 12}, "53.21", "1.12", 4471, false, nullptr, false, F_SAVE | F_BOOT | F_AF, "Driftwise", true},
        {{9, 10}, {1, 12}, "9.20", "1.12", 4471, false, nullptr, false, 0, "Driftwise", true},
        {{10, 10}, {1, 12}, "10.11", "1.12", 4471, false, nullptr, false, F_ALT | F_AF, "Rivello", true},
        {{43, 5}, {1, 12}, "43.40", "1.13", 4471, false, nullptr, false, F_BOOT, "Keelmark Swiftline", true},
        {{43, 5}, {1, 12}, "43.39", "1.13", 4471, false, nullptr, false, 0, "Keelmark Swiftline", true},
        {{50, 30}, {1, 12}, "50.38", "1.12", 4471, false, nullptr, false, F_AF, "Keelmark Export", true},
        {{53, 1}, {1, 12}, "53.20", "1.14", 4471, false, nullptr, false, F_BOOT, "Farrow", true},
        // Kind 2 and 3: nothing to capture, nothing to do.
        {{31, 5}, {1, 12}, "31.10", "1.13", 4471, false, nullptr, false, 0, "Currento", false},
        {{41, 2}, {1, 12}, "41.10", "1.13", 4471, false, nullptr, false, 0, "Kestrum", false},
        // The reserved reference units.
        {{16, 30}, {1, 12}, "16.31", "1.12", 2013, false, kGolden, false, 0, "", false},
        {{16, 30}, {1, 12}, "16.31", "1.12", 2867, false, kGolden, false, 0, "", false},
        // The matrix says no; the variation lifts the check but not the family rules.
        {{16, 30}, {1, 12}, "8.30", "1.12", 4471, false,
         "Unable to upgrade firmware from 16.30 to 8.30.\nPlease contact Quorva \nCustomer Service for assistance.",
         false, 0, "", false},
        {{12, 5}, {1, 12}, "16.31", "1.12", 4471, false,
         "Unable to upgrade firmware from 12.05 to 16.31.\nPlease contact Quorva \nCustomer Service for assistance.",
         false, 0, "", false},
        {{12, 5}, {1, 12}, "16.31", "1.12", 4471, true,
         "Unable to upgrade firmware\nThe ADCP firmware version is 12.05\nFirmlift does not recognize this firmware",
         false, 0, "Not found", false},
        {{31, 5}, {1, 12}, "16.31", "1.12", 4471, true, nullptr, false, 0, "Currento", false},
        // No usable "Version" in the setup file: target family 0 takes nothing.
        {{16, 30}, {1, 12}, "xx.xx", "1.12", 4471, false,
         "Unable to upgrade firmware from 16.30 to 0.00.\nPlease contact Quorva \nCustomer Service for assistance.",
         false, 0, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.unit.nMajor << "." << c.unit.nMinor << " -> " << c.pszTarget);
        SimOptions options;
        options.firmware = c.unit;
        options.boot = c.unitBoot;
        options.nSerialNumber = c.nSerial;

        CConfigurationWorld world;
        world.Target(c.pszTarget, c.pszBoot);
        world.m_app.m_bVariation101 = c.bVariation101;
        world.StartSim(options);
        const CConfigurationWorld::RunOutcome outcome = world.Run();

        EXPECT_EQ(outcome.strError, c.pszError ? c.pszError : "");
        EXPECT_EQ(outcome.strInformation, c.bCompass ? kCompass : "");
        EXPECT_EQ(outcome.bEnded, c.pszError != nullptr || c.bCompass);
        EXPECT_EQ(FlagsOf(world.m_app), c.nFlags);
        EXPECT_EQ(world.m_app.m_strModelName, c.pszModel);
        EXPECT_EQ(world.m_app.m_nUnitMajor, c.unit.nMajor);
        EXPECT_EQ(world.m_app.m_nUnitMinor, c.unit.nMinor);
        EXPECT_EQ(world.Sent("PS3\n"), c.bCapture);
        EXPECT_EQ(world.MatrixFile(), c.bCapture ? CConfigurationWorld::ExpectedMatrixFile(options.matrix) : "");
        EXPECT_EQ(world.m_app.m_bBootCodeMode, 0);
        EXPECT_FALSE(world.m_line.IsDeviceOpen());
    }
}

TEST(ConfigurationRun, PortOpensAtTheSessionSettingsAndIsLeftClosed)
{
    const struct {
        const char* pszName;
        CommLineSettings instrument;
        bool bBootFirmware;
        int nSessionRate;
        CommLineSettings expected;   // what the port was opened at
    } cases[] = {
        {"session settings", {19200, 8, 1, 2}, false, 19200, {19200, 8, 1, 2}},
        {"boot firmware at 9600 whatever the session's rate", {9600, 8, 0, 0}, true, 115200, {9600, 8, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        CConfigurationWorld world;
        SimOptions options;
        options.line = c.instrument;
        options.bBootFirmware = c.bBootFirmware;
        world.StartSim(options);
        world.m_app.m_nBaudRate = c.nSessionRate;
        world.m_app.m_nParity = c.instrument.nParity;
        world.m_app.m_nStopBits = c.instrument.nStopBits;
        world.m_app.m_bBootCodeMode = c.bBootFirmware ? 1 : 0;

        const CConfigurationWorld::RunOutcome outcome = world.Run();
        EXPECT_EQ(outcome.strError, "");
        EXPECT_EQ(world.m_app.m_bBootCodeMode, c.bBootFirmware ? 1 : 0);
        EXPECT_EQ(world.Sent("PS0\n"), !c.bBootFirmware);
        const auto& events = world.m_line.Events();
        ASSERT_GE(events.size(), 2u);
        EXPECT_EQ(events[1].eKind, LineEvent::LINE_CONFIGURE);
        EXPECT_EQ(events[1].settings, c.expected);
        EXPECT_EQ(events.back().eKind, LineEvent::LINE_CLOSE);

        // Only Back while the instrument is read, and the page says so.
        const auto& calls = world.m_ui.Calls();
        ASSERT_GE(calls.size(), 2u);
        EXPECT_EQ(calls[0].strWhat, "SetWizardButtons");
        EXPECT_EQ(calls[0].strText, "1");
        EXPECT_EQ(calls[1].strWhat, "SetStatusLine");
        EXPECT_EQ(calls[1].strText, "Getting System Configuration, Please Wait.");
    }
}

TEST(ConfigurationRun, AnotherInstrumentOnTheNextPassStartsWithoutTheEarlierWork)
{
    CConfigurationWorld world;
    SimOptions family8;
    family8.firmware = {8, 20};
    world.StartSim(family8);
    ASSERT_EQ(world.Run().strError, "");
    EXPECT_EQ(FlagsOf(world.m_app), F_SAVE | F_BOOT);

    // Back to the connection page, another instrument, Next again: no backup by block search
    // for it. The boot-code load stays, as the setup file may have asked for it.
    SimOptions family10;
    family10.firmware = {10, 20};
    world.Target("10.30", "1.12");
    world.StartSim(family10);
    ASSERT_EQ(world.Run().strError, "");
    EXPECT_EQ(FlagsOf(world.m_app), F_BOOT | F_AF);
    EXPECT_EQ(world.m_app.m_strModelName, "Rivello");
}

TEST(ConfigurationRun, QuitRequestDuringTheRunEndsItAsCancelled)
{
    const std::string strProbe("\r\0", 2);
    const struct {
        const char* pszName;
        SimBanner eBanner;
        std::string strSentBefore;   // the user asks to quit once this has gone out ("": at once)
        std::string strWritten;      // all that went out (the break aside)
    } cases[] = {
        {"while the wake-up report comes", BANNER_NORMAL, "", ""},
        {"while the probe waits", BANNER_NO_MAKER, strProbe, strProbe},
        {"while the system listing comes", BANNER_NORMAL, "PS0\n", "PS0\n"},
        {"while the matrix listing comes", BANNER_NORMAL, "PS3\n", "PS0\nPS3\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        SimOptions options;
        options.eBanner = c.eBanner;
        CConfigurationWorld world;
        world.StartSim(options);
        world.m_ui.RequestQuitWhen([&world, &c] { return world.Sent(c.strSentBefore); });
        const CConfigurationWorld::RunOutcome outcome = world.Run();

        // Not the instrument's fault: no message, the wizard is cancelled (its end restores the
        // settings the user connected at, and the exit status says cancelled).
        EXPECT_FALSE(outcome.bEnded);
        EXPECT_TRUE(outcome.bCancelled);
        EXPECT_EQ(outcome.strError, "");
        EXPECT_EQ(outcome.strInformation, "");
        EXPECT_TRUE(world.m_ui.Questions().empty());
        // Nothing more went to the instrument after the request.
        EXPECT_EQ(world.m_line.WrittenText(), c.strWritten);
        EXPECT_EQ(world.m_app.m_bBootCodeMode, 0);
        EXPECT_FALSE(world.MatrixFileExists());
        EXPECT_FALSE(world.m_line.IsDeviceOpen());
    }
}
