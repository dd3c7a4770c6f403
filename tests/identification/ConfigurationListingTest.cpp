// The configuration run against listings a healthy instrument does not send: cut, overflowing,
// binary, endless or missing. Each ends in a refusal or a bounded wait, never in a crash, an
// overrun or a hang.

#include <gtest/gtest.h>

#include <random>

#include "ConfigurationFixture.h"

namespace {

// The accepted cases below rest on these values: the firmware line gives the unit version 31.05,
// and the actual boot code version equals the 1.12 that Prepare passes to Target.
constexpr const char* kSerialLine = "    Instrument S/N:  4471\r\n";
constexpr const char* kBootLine = "   Boot Code Ver:  Required:  1.12   Actual:  1.12\r\n";
constexpr const char* kFirmwareLine = "    CPU Firmware:  31.05 [0]\r\n";
constexpr const char* kFiller = "       Frequency:  614400 HZ\r\n";
// Expected when the run fails before it can ask for the listing: no prompt after the break, a
// break that cannot be sent, or a port that does not open.
constexpr const char* kLostConnection = "Unable to upgrade firmware\nLost connection to ADCP";

// pszFound holds one digit each for the serial number, boot code and firmware entries, in that
// order: 1 for read, 0 for not. A listing without its boot code line thus expects "101", and
// binary noise "000".
std::string Unreadable(const char* pszFound)
{
    return std::string("Unable to upgrade firmware.\nInstaller could not read output\nfrom the PS0 command.\n") +
           pszFound + "\n";
}

// An entry passed as "" drops out whole, since each argument brings its own line end. The fillers
// are lines that match no entry and have to be passed over.
std::string Listing(const std::string& strSerial, const std::string& strBoot, const std::string& strFirmware)
{
    return "\r\n" + strSerial + kFiller + strBoot + strFirmware + kFiller + ">";
}

std::string Fillers(int n)
{
    std::string str;
    for (int i = 0; i < n; ++i) str += kFiller;
    return str;
}

// A family-31 instrument (nothing to capture) with the target 31.10.
void Prepare(CConfigurationWorld& world, const std::string& strListing)
{
    // The instrument is started last, so a test with its own wake-up text or probe answers sets
    // them before it calls this.
    world.Target("31.10", "1.12");
    world.m_scripted.m_strSystemListing = strListing;
    world.StartScripted();
}

} // namespace

// Each row goes through a whole run in a world of its own. The firmware and boot code entries are
// required; the serial number may be missing, but one that overflows still refuses the listing.
// The firmware version counts only if a word follows it, which is why "16.30" at the end of its
// line, with or without a blank, reports "110".
TEST(ConfigurationListing, EntriesDecideWhetherTheListingCouldBeRead)
{
    // The fixed seed gives the same 3000 bytes on each run, so a failure can be repeated.
    std::mt19937 random(8);
    std::string strBinary;
    for (int i = 0; i < 3000; ++i) strBinary += static_cast<char>(random() & 0xFF);
    // Its row puts a line end and good entries after these 1500 characters, so an overlong line
    // must not cost the lines that follow it.
    const std::string strEndless(1500, 'A');

    // In the row with the overflowing boot version, 4294967297 is 2^32 + 1: cut to 32 bits it
    // would become 1, and the line would pass for the required version 1.12. Expecting "101" makes
    // sure the overflow is noticed and does not wrap.
    const struct {
        const char* pszName;
        std::string strListing;
        std::string strError;   // empty: accepted
    } cases[] = {
        {"complete", Listing(kSerialLine, kBootLine, kFirmwareLine), ""},
        {"no serial number needed", Listing("", kBootLine, kFirmwareLine), ""},
        {"nothing after the version", Listing(kSerialLine, kBootLine, "    CPU Firmware:  16.30\r\n"), Unreadable("110")},
        {"nothing after the version but a blank", Listing(kSerialLine, kBootLine, "CPU Firmware: 16.30 \r\n"),
         Unreadable("110")},
        {"no boot code line", Listing(kSerialLine, "", kFirmwareLine), Unreadable("101")},
        {"serial number overflows", Listing("Instrument S/N: 99999999999\r\n", kBootLine, kFirmwareLine),
         Unreadable("011")},
        {"required boot version overflows",
         Listing(kSerialLine, "Boot Code Ver: Required: 4294967297.12 Actual: 1.12\r\n", kFirmwareLine),
         Unreadable("101")},
        // 8 bits cannot hold 287: it would read as family 31.
        {"family beyond 8 bits", Listing(kSerialLine, kBootLine, "CPU Firmware: 287.05 [0]\r\n"), Unreadable("110")},
        {"negative minor", Listing(kSerialLine, kBootLine, "CPU Firmware: 31.-5 [0]\r\n"), Unreadable("110")},
        {"entries within the first 40 lines", "\r\n" + std::string(kSerialLine) + kBootLine + Fillers(36) + kFirmwareLine + ">",
         ""},
        {"firmware line after the 40th line", "\r\n" + std::string(kSerialLine) + kBootLine + Fillers(37) + kFirmwareLine + ">",
         Unreadable("110")},
        {"no prompt at all", "\r\n" + std::string(kSerialLine) + kBootLine + kFirmwareLine, ""},
        {"entries after an endless line", "\r\n" + strEndless + "\r\n" + kSerialLine + kBootLine + kFirmwareLine + ">", ""},
        {"binary noise", strBinary, Unreadable("000")},
        {"silence", "", Unreadable("000")},
        // A prompt before the listing's own lines ends an earlier reply, not the listing.
        {"prompt before the entries", "\r\n>\r\n" + std::string(kSerialLine) + kBootLine + kFirmwareLine, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        CConfigurationWorld world;
        Prepare(world, c.strListing);
        // Taken after Prepare, so the bound below covers the run alone.
        const uint64_t tStart = world.Now();
        const CConfigurationWorld::RunOutcome outcome = world.Run();

        EXPECT_EQ(outcome.strError, c.strError);
        // A refusal sets the text and ends the run; an accepted listing does neither.
        EXPECT_EQ(outcome.bEnded, !c.strError.empty());
        if (c.strError.empty()) {
            // Every accepted row carries kFirmwareLine, whose "31.05" is read as the numbers 31
            // and 5.
            EXPECT_EQ(world.m_app.m_nUnitMajor, 31);
            EXPECT_EQ(world.m_app.m_nUnitMinor, 5);
            EXPECT_EQ(world.m_app.m_strModelName, "Currento");
        }
        // The listing's wait is bounded, the port closed whatever came.
        EXPECT_LT(world.Now() - tStart, 60000u);
        EXPECT_FALSE(world.m_line.IsDeviceOpen());
    }
}

// No row delivers a prompt, so the run has to give up on the report by itself. The endless lines
// even name the maker, which does not help without a prompt.
TEST(ConfigurationListing, WakeUpReportWithoutPromptIsALostConnection)
{
    const struct {
        const char* pszName;
        std::string strWakeUp;
        // Milliseconds between two characters. In the trickle row 400 characters at 1500 ms would
        // take 600 s, so the 20 s bound below holds only if the whole wait is limited, not just
        // the wait for the next character.
        uint32_t nGapMs;
    } cases[] = {
        {"silence", "", 0},
        {"endless lines", [] {
             std::string str;
             for (int i = 0; i < 100; ++i) str += "Quorva Instruments streaming\r\n";
             return str;
         }(), 0},
        // One character every 1.5 s never lets a character time-out end a line.
        {"trickle", std::string(400, 'Q'), 1500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        CConfigurationWorld world;
        world.m_scripted.m_strWakeUp = c.strWakeUp;
        world.m_scripted.m_nGapMs = c.nGapMs;
        // This listing would be accepted, so the failure can only come from the wake-up report.
        world.m_scripted.m_strSystemListing = Listing(kSerialLine, kBootLine, kFirmwareLine);
        world.StartScripted();
        const uint64_t tStart = world.Now();
        const CConfigurationWorld::RunOutcome outcome = world.Run();

        EXPECT_EQ(outcome.strError, kLostConnection);
        EXPECT_TRUE(outcome.bEnded);
        // The run stops at the report: neither the listing command nor a probe goes out.
        EXPECT_FALSE(world.Sent("PS0"));
        EXPECT_EQ(world.m_scripted.Probes(), 0);
        EXPECT_LT(world.Now() - tStart, 20000u);
        EXPECT_FALSE(world.m_line.IsDeviceOpen());
    }
}

// The break comes before anything is written, so when it fails the line must have carried no text
// at all, and the port is closed again.
TEST(ConfigurationListing, BreakThatCannotBeSentIsALostConnection)
{
    CConfigurationWorld world;
    world.StartScripted();
    world.m_line.SetBreakError(5);
    const CConfigurationWorld::RunOutcome outcome = world.Run();
    EXPECT_EQ(outcome.strError, kLostConnection);
    EXPECT_TRUE(world.m_line.WrittenText().empty());
    EXPECT_FALSE(world.m_line.IsDeviceOpen());

    // A port that does not open fails the same way.
    CConfigurationWorld other;
    other.m_app.m_strPortName = "COM7";
    EXPECT_EQ(other.Run().strError, kLostConnection);
}

// The prompt ends a line of text here instead of standing on its own line. It must still close the
// report, and the maker's name beside it must still count, so the run goes from the break straight
// to PS0 without probing.
TEST(ConfigurationListing, BannerAndPromptOnOneLineEndTheReport)
{
    CConfigurationWorld world;
    world.m_scripted.m_strWakeUp = "\r\nQuorva ADCP>";
    Prepare(world, Listing(kSerialLine, kBootLine, kFirmwareLine));
    const CConfigurationWorld::RunOutcome outcome = world.Run();
    EXPECT_EQ(outcome.strError, "");
    EXPECT_EQ(world.m_scripted.Probes(), 0);
    EXPECT_EQ(world.m_scripted.Commands(), (std::vector<std::string>{"BREAK", "PS0\n"}));
}

// The report does not name the maker, so the run probes. The first probe stays unanswered; the X
// after the second marks boot firmware, and the run returns without an error, a third probe or a
// request for the listing.
TEST(ConfigurationListing, BootFirmwareAnsweringTheSecondProbeEndsTheRun)
{
    CConfigurationWorld world;
    world.m_scripted.m_strWakeUp = "\r\n\r\nBoot Code Ver 1.12\r\n*\r\n>";
    world.m_scripted.m_probeAnswers[2] = "X";
    world.StartScripted();
    // What an earlier pass left: a model name, a backup flag, the setup's boot-code request.
    world.m_app.m_strModelName = "Keelmark";
    world.m_app.m_bSaveCalibration = 1;
    world.m_app.m_bLoadBootCode = 1;

    const CConfigurationWorld::RunOutcome outcome = world.Run();
    EXPECT_EQ(outcome.strError, "");
    EXPECT_FALSE(outcome.bEnded);
    EXPECT_EQ(world.m_app.m_bBootCodeMode, 1);
    EXPECT_EQ(world.m_scripted.Commands(), (std::vector<std::string>{"BREAK", "PROBE", "PROBE"}));
    // Two bytes each: a carriage return and a zero byte.
    EXPECT_EQ(world.m_line.WrittenText(), std::string("\r\0\r\0", 4));
    // Of the three values left over, the run resets just the backup flag; the model name and the
    // boot-code request outlast a run that reads no listing.
    EXPECT_EQ(world.m_app.m_strModelName, "Keelmark");
    EXPECT_EQ(world.m_app.m_bSaveCalibration, 0);
    EXPECT_EQ(world.m_app.m_bLoadBootCode, 1);
    EXPECT_FALSE(world.m_line.IsDeviceOpen());
}

// Three probes are the limit. With none answered, the instrument is taken for one running its
// application firmware and the listing is asked for as usual.
TEST(ConfigurationListing, UnansweredProbesLeadToTheListing)
{
    CConfigurationWorld world;
    world.m_scripted.m_strWakeUp = "\r\nADCP without a maker's name\r\n>";
    Prepare(world, Listing(kSerialLine, kBootLine, kFirmwareLine));
    const CConfigurationWorld::RunOutcome outcome = world.Run();
    EXPECT_EQ(outcome.strError, "");
    EXPECT_EQ(world.m_app.m_bBootCodeMode, 0);
    EXPECT_EQ(world.m_scripted.Commands(), (std::vector<std::string>{"BREAK", "PROBE", "PROBE", "PROBE", "PS0\n"}));
    EXPECT_EQ(world.m_app.m_strModelName, "Currento");
}

// An answer counts when a line holds X and nothing else, apart from a prompt before it. The first
// such answer stops the probing, hence 1 probe; answers that merely contain an X are passed over
// until all 3 probes are used up.
TEST(ConfigurationListing, OnlyTheBootFirmwaresOwnAnswerToTheProbeMarksIt)
{
    // Neither report names the maker, so both lead to probing and the answer decides.
    const std::string strBootReport = "\r\n\r\nBoot Code Ver 1.12\r\n*\r\n>";
    const std::string strNoMaker = "\r\nBroadband ADCP Version 31.05\r\n>";
    const struct {
        const char* pszName;
        std::string strWakeUp;
        std::string strProbeAnswer;   // to every probe; empty: none
        bool bBootFirmware;
        int nProbes;
    } cases[] = {
        // A banner naming the maker in either spelling is the application firmware's.
        {"maker as Quorva", "\r\nQuorva Instruments (c) 1996-2010\r\n>", "", false, 0},
        {"maker in capitals only", "\r\nQUORVA\r\nBroadband ADCP Version 31.05\r\n>", "", false, 0},
        // The boot firmware takes the carriage return for an empty line, then answers the zero byte.
        {"X after the empty line's prompt", strBootReport, "\r\n>X", true, 1},
        {"X alone", strBootReport, "X", true, 1},
        {"X on a line of its own", strBootReport, "\r\nX\r\n>", true, 1},
        // An application firmware's answer that merely holds an X.
        {"error text holding an X", strNoMaker, "\r\nERR 010 unknown command: X\r\n>", false, 3},
        {"X inside a word", strNoMaker, "\r\nEXPECTING A COMMAND\r\n>", false, 3},
        {"X followed by text", strNoMaker, "X: not a command\r\n>", false, 3},
        {"two of them", strNoMaker, "XX\r\n>", false, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        CConfigurationWorld world;
        world.m_scripted.m_strWakeUp = c.strWakeUp;
        // Probe answers are keyed from 1. An empty one is left unset, so that the probe gets no
        // reply at all.
        if (!c.strProbeAnswer.empty()) {
            for (int n = 1; n <= 3; ++n) world.m_scripted.m_probeAnswers[n] = c.strProbeAnswer;
        }
        Prepare(world, Listing(kSerialLine, kBootLine, kFirmwareLine));
        const CConfigurationWorld::RunOutcome outcome = world.Run();

        EXPECT_EQ(outcome.strError, "");
        EXPECT_EQ(world.m_app.m_bBootCodeMode, c.bBootFirmware ? 1 : 0);
        EXPECT_EQ(world.m_scripted.Probes(), c.nProbes);
        // Boot firmware is not asked for the listing, so in a fresh world the model name stays
        // empty.
        EXPECT_EQ(world.Sent("PS0\n"), !c.bBootFirmware);
        EXPECT_EQ(world.m_app.m_strModelName, c.bBootFirmware ? "" : "Currento");
        EXPECT_FALSE(world.m_line.IsDeviceOpen());
    }
}
