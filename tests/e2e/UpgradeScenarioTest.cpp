// Whole upgrades through the terminal wizard against firmlift-sim: what the instrument holds
// afterwards, and what is left on disk.

#include <filesystem>

#include "e2e/SimE2eFixture.h"

namespace {

namespace fs = std::filesystem;

class UpgradeScenarioTest : public SimE2eFixture {
protected:
    // The instrument's NVRAM and matrix as a fresh simulator of these options holds them.
    void SnapshotBefore(std::vector<std::string> options)
    {
        StartSim(std::move(options));
        StopSim();
        m_strNvramBefore = ReadFile(StatePath("nvram.txt"));
        m_strMatrixBefore = ReadFile(StatePath("matrix.txt"));
        ASSERT_FALSE(m_strNvramBefore.empty());
    }

    bool TemporaryFilesLeft() const
    {
        return fs::exists(TempDir() + "/quorva_flash.tmp") || fs::exists(TempDir() + "/quorva_xform.tmp");
    }

    std::string m_strNvramBefore;
    std::string m_strMatrixBefore;
};

} // namespace

TEST_F(UpgradeScenarioTest, Family16UpgradeKeepsTheCalibrationAndEndsAtTheUsersRate)
{
    const std::vector<uint8_t> firmware = TestFirmwareBytes(4000);
    WriteSetupAndImage("16.31", firmware);
    SnapshotBefore(kFamily16WithBackup);

    StartSim(kFamily16WithBackup);
    // Connect at 9600, raise the upgrade rate to 115200, upgrade, finish.
    EXPECT_EQ(Run(ToConnectionPage() + "connect\nnext\nbaud 115200\nnext\nfinish\n"), EXIT_COMPLETED) << Output();
    EXPECT_TRUE(OutputHas("Updating Keelmark 16.05 with Keelmark 16.31.")) << Output();
    EXPECT_TRUE(OutputHas("Saving system calibration data"));
    EXPECT_TRUE(OutputHas("Download: 100%"));
    EXPECT_TRUE(OutputHas("Firmware installation completed"));
    StopSim();

    EXPECT_EQ(ReadFile(StatePath("flash.bin")), FlashAsText(firmware));
    EXPECT_EQ(ReadFile(StatePath("nvram.txt")), m_strNvramBefore);
    EXPECT_EQ(ReadFile(StatePath("matrix.txt")), m_strMatrixBefore);
    EXPECT_FALSE(TemporaryFilesLeft());
    // Back at the rate the user connected at, and kept there.
    EXPECT_NE(ReadFile(StatePath("state.txt")).find("kept: 9600 8N1"), std::string::npos)
        << ReadFile(StatePath("state.txt"));
}

TEST_F(UpgradeScenarioTest, InterruptedUpgradeIsResumedFromTheTemporaryFiles)
{
    const std::vector<uint8_t> firmware = TestFirmwareBytes(4000);
    WriteSetupAndImage("16.31", firmware);
    SnapshotBefore(kFamily16WithBackup);

    // The instrument loses its power in the middle of the download.
    std::vector<std::string> options = kFamily16WithBackup;
    options.insert(options.end(), {"--fault", "power-cycle:RECORD:40"});
    StartSim(options);
    EXPECT_EQ(Run(ToConnectionPage() + "connect\nnext\nnext\n\n"), EXIT_FAILED);
    EXPECT_TRUE(TemporaryFilesLeft()) << Output();
    EXPECT_TRUE(OutputHas("To send this to support: firmlift --report")) << Output();

    // A script that ends at the question about the saved calibration (as a re-run of the same
    // script does) ends as cancelled: nothing is written, every file stays.
    EXPECT_EQ(Run(ToConnectionPage() + "connect\nnext\nnext\n"), EXIT_CANCELLED) << Output();
    EXPECT_FALSE(OutputHas("firmlift --report")) << "a cancelled run needs no support\n" << Output();
    EXPECT_TRUE(OutputHas("A temporary calibration data file from an incomplete upgrade was found.")) << Output();
    EXPECT_TRUE(TemporaryFilesLeft()) << Output();

    EXPECT_TRUE(OutputHas("The ADCP is running boot firmware")) << Output();

    // That run loaded the firmware before it asked; the next one finds the new firmware running,
    // and the user takes the saved matrix, loads the firmware once more and takes the saved
    // calibration.
    EXPECT_EQ(Run(ToConnectionPage() + "connect\nnext\nnext\ny\ny\ny\nfinish\n"), EXIT_COMPLETED) << Output();
    EXPECT_TRUE(OutputHas("A temporary calibration data file from an incomplete upgrade was found.\n"
                          "It was saved from the instrument with serial number ")) << Output();
    EXPECT_TRUE(OutputHas("Firmware installation completed")) << Output();
    StopSim();

    EXPECT_EQ(ReadFile(StatePath("flash.bin")), FlashAsText(firmware));
    EXPECT_EQ(ReadFile(StatePath("nvram.txt")), m_strNvramBefore);
    EXPECT_EQ(ReadFile(StatePath("matrix.txt")), m_strMatrixBefore);
    EXPECT_FALSE(TemporaryFilesLeft());
}

TEST_F(UpgradeScenarioTest, TerminalShowsColourAndABarAndCtrlCNeverCutsTheDownload)
{
    const std::vector<uint8_t> firmware = TestFirmwareBytes(32 * 400);
    WriteSetupAndImage("16.31", firmware);
    // Each record takes a few ms to program: the download lasts long enough to be interrupted.
    StartSim({"--fast", "--record-program", "8", "--loaded-firmware", "16.31"});

    CFirmliftProcess process;
    ASSERT_TRUE(process.StartOnTerminal(WorkDir(), FirmliftEnvironment(HomeDir())));
    for (const std::string& strLine : {std::string("next"), std::string("next"), "port " + PortPath(),
                                       std::string("connect")}) {
        ASSERT_TRUE(process.WaitFor("\n> ", 20000)) << process.Output();
        process.Type(strLine + "\r");
    }
    ASSERT_TRUE(process.WaitFor("\033[1;32mGREEN\033[0m", 20000)) << process.Output();   // the lamp, in colour
    for (int nPage = 0; nPage < 2; ++nPage) {   // on to the configuration page, then the upgrade
        ASSERT_TRUE(process.WaitFor("\n> ", 20000)) << process.Output();
        process.Type("next\r");
    }
    ASSERT_TRUE(process.WaitFor("\r\033[K", 30000)) << process.Output();   // the bar, drawn in place
    process.Type("\x03");
    ASSERT_TRUE(process.WaitFor("Interrupt noted", 20000)) << process.Output();
    process.Type("\x03");   // a second one is ignored
    EXPECT_EQ(process.WaitForExit(60000), EXIT_COMPLETED) << process.Output();
    EXPECT_NE(process.Output().find("records/s"), std::string::npos);
    StopSim();
    // The download went to its end, and so did the upgrade.
    EXPECT_EQ(ReadFile(StatePath("flash.bin")), FlashAsText(firmware));
    EXPECT_FALSE(TemporaryFilesLeft());
}
