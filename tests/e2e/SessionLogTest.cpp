// The session log of real runs: what a failed upgrade leaves in it, and what the program does
// when the log cannot be written or --log is given wrongly.

#include <filesystem>
#include <sys/stat.h>

#include "e2e/SimE2eFixture.h"

namespace {

namespace fs = std::filesystem;

class SessionLogTest : public SimE2eFixture {
protected:
    // The log in the user's state folder, beside the temporary files.
    std::string DefaultLogPath() const { return TempDir() + "/firmlift.log"; }
};

} // namespace

TEST_F(SessionLogTest, FailedRunLeavesTheFailingExchangeAndNoAccessWord)
{
    // setup.ini gives an access word the instrument does not take: saving the calibration fails.
    WriteSetupAndImage("16.31", TestFirmwareBytes(256));
    WriteWorkFile("setup.ini", ReadFile(WorkDir() + "/setup.ini") + "AccessWord=Sesame42\n");
    StartSim(kFamily16WithBackup);
    EXPECT_EQ(Run(ToConnectionPage() + "connect\nnext\nnext\n\n"), EXIT_FAILED) << Output();
    StopSim();

    // The message names the log.
    EXPECT_TRUE(OutputHas("The session log is " + DefaultLogPath() + ".")) << Output();

    const std::string strLog = ReadFile(DefaultLogPath());
    for (const char* pszPart : {"=== Firmlift 1.", "setup     target Keelmark 16.31", "firmware.hex, SHA-256 ",
                                "port      open " , "port      settings 9600 8N1\n", "sent      PS0\\n\n",
                                "CPU Firmware:  16.05", "sent      ENGRON\\r\n",
                                "received  \\r\\nPassword:\n", "sent      ********\\r\n",
                                "received  \\r\\nERR 007 access denied\\r\\n\n",
                                "error     An error has occured while trying to recover the Keelmark's NVRAM.\n",
                                "command   connect\n", "command   next\n",
                                "setup     quiet line 250 ms (FIRMLIFT_QUIET_LINE_MS), not the 2000 ms of a real line\n",
                                "outcome   failed (exit status 1)\n"}) {
        EXPECT_NE(strLog.find(pszPart), std::string::npos) << pszPart << "\n" << strLog;
    }
    EXPECT_EQ(strLog.find("Sesame42"), std::string::npos) << strLog;
    // The failing exchange comes before the error that it caused.
    EXPECT_LT(strLog.find("ERR 007 access denied"), strLog.find("error     An error has occured"));

    struct stat st {};
    ASSERT_EQ(stat(DefaultLogPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST_F(SessionLogTest, LogThatCannotBeWrittenIsSaidOnStandardErrorAndTheUpgradeStillCompletes)
{
    WriteSetupAndImage("16.31", TestFirmwareBytes(2000));
    WriteWorkFile("plain.txt", "a file where the log's folder should be\n");
    const std::string strLogPath = WorkDir() + "/plain.txt/firmlift.log";
    StartSim(kFamily16WithBackup);
    EXPECT_EQ(Run(ToConnectionPage() + "connect\nnext\nnext\nfinish\n", {}, {"--log", strLogPath}), EXIT_COMPLETED)
        << Output();
    StopSim();
    EXPECT_TRUE(OutputHas("firmlift: the session log " + strLogPath +
                          " cannot be written (Not a directory); the run goes on without it.\n"))
        << Output();
    EXPECT_TRUE(OutputHas("Firmware installation completed")) << Output();
    EXPECT_FALSE(OutputHas("The session log is"));
    EXPECT_FALSE(fs::exists(DefaultLogPath()));
}

TEST_F(SessionLogTest, LogOptionNamesAnotherFileAndWithoutANameIsAUsageError)
{
    const std::vector<std::vector<std::string>> bad{
        {"--log"}, {"--log", "--help"}, {"--log="}, {"--log", "a.log", "--log=b.log"}, {"--log", "a.log", "extra"}};
    for (const auto& args : bad) {
        EXPECT_EQ(Run("", {}, args), EXIT_USAGE) << args.back();
        EXPECT_TRUE(OutputHas("firmlift: see firmlift --help")) << args.back() << "\n" << Output();
    }
    EXPECT_TRUE(fs::is_empty(WorkDir()));

    // --version and --help start no run, so they write no log.
    EXPECT_EQ(Run("", {}, {"--log", "mine.log", "--version"}), 0);
    EXPECT_TRUE(OutputHas("Firmlift 1.")) << Output();
    EXPECT_EQ(Run("", {}, {"--log=mine.log", "--help"}), 0);
    EXPECT_TRUE(OutputHas("--log FILE")) << Output();
    EXPECT_FALSE(fs::exists(WorkDir() + "/mine.log"));

    // A run logs into the file named (relative to the working directory) and nowhere else.
    WriteSetupAndImage("16.31", TestFirmwareBytes(256));
    EXPECT_EQ(Run("next\ncancel\n", {}, {"--log", "mine.log"}), EXIT_CANCELLED) << Output();
    const std::string strLog = ReadFile(WorkDir() + "/mine.log");
    EXPECT_NE(strLog.find("outcome   cancelled (exit status 3)\n"), std::string::npos) << strLog;
    EXPECT_FALSE(fs::exists(DefaultLogPath()));
}

TEST_F(SessionLogTest, CheckAndPortListAreLoggedAsAnUpgradeIs)
{
    // A reference unit: the check refuses it, and its message names the log.
    WriteSetupAndImage("16.31", TestFirmwareBytes(256));
    WriteWorkFile("setup.ini", ReadFile(WorkDir() + "/setup.ini") + "AccessWord=Sesame42\n");
    StartSim({"--fast", "--golden"});
    EXPECT_EQ(Run("", {}, {"--check", "--port", PortPath()}), EXIT_REFUSED) << Output();
    EXPECT_TRUE(OutputHas("\nThe session log is " + DefaultLogPath() + ".\n")) << Output();
    StopSim();
    EXPECT_EQ(Run("", {}, {"--list-ports"}), EXIT_COMPLETED) << Output();
    // A check without a port reads only the setup and the image.
    EXPECT_EQ(Run("", {}, {"--check"}), EXIT_COMPLETED) << Output();

    const std::string strLog = ReadFile(DefaultLogPath());
    for (const char* pszPart : {"setup     target Keelmark 16.31", "port      settings 9600 8N1\n",
                                "sent      PS0\\n\n", "report    setup file: ", "may take this firmware: no\n",
                                "outcome   refused: the instrument may not take this firmware (exit status 4)\n",
                                "ports     ", "outcome   ports listed (exit status 0)\n",
                                "outcome   checked: nothing against the upgrade (exit status 0)\n"}) {
        EXPECT_NE(strLog.find(pszPart), std::string::npos) << pszPart << "\n" << strLog;
    }
    // Three runs, each under a header of its own, in the order they ran; no access word.
    size_t nRuns = 0;
    for (size_t nAt = strLog.find("=== Firmlift "); nAt != std::string::npos; nAt = strLog.find("=== Firmlift ", nAt + 1)) {
        ++nRuns;
    }
    EXPECT_EQ(nRuns, 3u) << strLog;
    EXPECT_LT(strLog.find("outcome   refused"), strLog.find("outcome   ports listed"));
    EXPECT_EQ(strLog.find("Sesame42"), std::string::npos) << strLog;
}
