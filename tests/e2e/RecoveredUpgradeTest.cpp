// An upgrade cut in the middle of its download and recovered by a second run, whole, against
// firmlift-sim: once without a person at the keyboard and once through the terminal wizard.
// The user's instrument answers at 19200 baud with even parity; each run moves it to 115200 for
// the download, and the power fails there, leaving it in its boot firmware (which answers at
// 9600, no parity) with those settings kept. The recovery run, connected where it finds the
// instrument, writes its own calibration and matrix back and must end with the instrument
// keeping the settings it answered the user at before the first run: its last message, the
// JSON result, the session log and the instrument's kept settings all tell them.

#include <filesystem>

#include "e2e/LastJsonLine.h"
#include "e2e/SimE2eFixture.h"
#include "support/JsonField.h"

namespace {

namespace fs = std::filesystem;

// The user's settings, as the simulator keeps them and as the program names them.
constexpr const char* kUserRate = "19200";
constexpr const char* kUserParity = "even";
constexpr const char* kKeptAtUserSettings = "kept: 19200 8E1";
// What the instrument keeps once it has been moved to its boot code for the download.
constexpr const char* kKeptForTheBootCode = "kept: 9600 8N1";
constexpr const char* kAsBefore = "The ADCP answers at 19200 baud, even parity, one stop bit, as before the upgrade.";

// One way of running the program: the first run's and the recovery's arguments and scripts.
struct FrontEnd {
    const char* pszName;
    std::vector<std::string> firstArgs;
    std::string strFirstScript;
    std::vector<std::string> recoveryArgs;
    std::string strRecoveryScript;
    bool bJson;   // the recovery prints its JSON result
};

class RecoveredUpgradeTest : public SimE2eFixture {
protected:
    // The instrument carried over from one simulator run to the next by its state file.
    std::vector<std::string> Instrument(bool bPowerFailsInDownload) const
    {
        std::vector<std::string> options = kFamily16WithBackup;
        options.insert(options.end(), {"--rate", kUserRate, "--parity", kUserParity, "--state", StatePath("instrument.txt")});
        if (bPowerFailsInDownload) options.insert(options.end(), {"--fault", "power-cycle:RECORD:40"});
        return options;
    }

    bool TemporaryFilesLeft() const
    {
        return fs::exists(TempDir() + "/quorva_flash.tmp") || fs::exists(TempDir() + "/quorva_xform.tmp");
    }
    // The text with each run of spaces and line ends as one space, as the terminal's wrapping
    // of a long message does not count.
    static std::string Unwrapped(const std::string& strText)
    {
        std::string strOut;
        for (const char c : strText) {
            const bool bSpace = c == ' ' || c == '\n' || c == '\r';
            if (!bSpace) strOut += c;
            else if (!strOut.empty() && strOut.back() != ' ') strOut += ' ';
        }
        return strOut;
    }
    std::string KeptSettings() const { return ReadFile(StatePath("state.txt")); }
};

} // namespace

TEST_F(RecoveredUpgradeTest, RecoveryEndsAtTheSettingsTheInstrumentHadBeforeTheFirstRun)
{
    const std::vector<uint8_t> firmware = TestFirmwareBytes(4000);
    WriteSetupAndImage("16.31", firmware);
    const std::string strPort = PortPath();
    const std::string strWizardUpgrade = "connect\nnext\nbaud 115200\nnext\n";
    const FrontEnd frontEnds[] = {
        {"without a person",
         {"--port", strPort, "--baud", kUserRate, "--parity", kUserParity, "--upgrade-rate", "115200"},
         "",
         {"--port", strPort, "--upgrade-rate", "115200", "--use-saved", "--json"},
         "",
         true},
        {"the terminal wizard",
         {},
         ToConnectionPage() + "baud " + kUserRate + "\nparity " + kUserParity + "\n" + strWizardUpgrade + "\n",
         {},
         // The boot firmware answers at 9600, no parity; the saved data are taken.
         ToConnectionPage() + "baud 9600\nparity none\n" + strWizardUpgrade + "y\ny\nfinish\n",
         false},
    };
    for (const FrontEnd& frontEnd : frontEnds) {
        SCOPED_TRACE(frontEnd.pszName);
        fs::remove_all(StatePath("instrument.txt"));
        fs::remove_all(HomeDir());
        fs::create_directories(HomeDir());
        StartSim(Instrument(false));
        StopSim();
        const std::string strNvramBefore = ReadFile(StatePath("nvram.txt"));
        const std::string strMatrixBefore = ReadFile(StatePath("matrix.txt"));
        ASSERT_NE(KeptSettings().find(kKeptAtUserSettings), std::string::npos) << KeptSettings();

        // 1. The power fails in the middle of the download, after the instrument was told to
        //    keep the settings of its boot code.
        StartSim(Instrument(true));
        EXPECT_EQ(Run(frontEnd.strFirstScript, {}, frontEnd.firstArgs), EXIT_FAILED) << Output();
        StopSim();
        ASSERT_TRUE(TemporaryFilesLeft()) << Output();
        ASSERT_NE(KeptSettings().find("mode: boot"), std::string::npos) << KeptSettings();
        ASSERT_NE(KeptSettings().find(kKeptForTheBootCode), std::string::npos) << KeptSettings();

        // 2. The recovery: the instrument's own data back, and the instrument back where the
        //    user's data logger talks to it, not at the rate or settings the recovery found.
        StartSim(Instrument(false));
        EXPECT_EQ(Run(frontEnd.strRecoveryScript, {}, frontEnd.recoveryArgs), EXIT_COMPLETED) << Output();
        const std::string strSaid = Unwrapped(Output());
        EXPECT_NE(strSaid.find(kAsBefore), std::string::npos) << Output();
        if (frontEnd.bJson) {
            const JsonValue result = LastJsonLine(Output());
            EXPECT_EQ(JsonField(result, "outcome").strValue, "completed");
            const JsonValue& final = JsonField(result, "final_settings");
            EXPECT_EQ(JsonField(final, "baud").nValue, 19200);
            EXPECT_EQ(JsonField(final, "parity").strValue, "even");
            EXPECT_EQ(JsonField(final, "stop_bits").nValue, 1);
            EXPECT_TRUE(JsonField(final, "as_before_upgrade").bValue);
        } else {
            // The message is the run's last word to the user, after the wizard's last page.
            EXPECT_GT(strSaid.rfind(kAsBefore), strSaid.rfind("Firmware installation completed")) << Output();
        }
        const std::string strLog = ReadFile(TempDir() + "/firmlift.log");
        EXPECT_NE(strLog.find(", 19200 baud, even parity, one stop bit (as before the upgrade)\n"),
                  std::string::npos)
            << strLog;
        StopSim();

        EXPECT_EQ(ReadFile(StatePath("flash.bin")), FlashAsText(firmware));
        EXPECT_EQ(ReadFile(StatePath("nvram.txt")), strNvramBefore);
        EXPECT_EQ(ReadFile(StatePath("matrix.txt")), strMatrixBefore);
        EXPECT_NE(KeptSettings().find(kKeptAtUserSettings), std::string::npos) << KeptSettings();
        EXPECT_FALSE(TemporaryFilesLeft());
    }
}
