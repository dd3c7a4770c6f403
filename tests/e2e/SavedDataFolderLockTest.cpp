// One run per folder of saved data, between real processes: a second run on the folder of a
// run under way stops before it opens its port (exit status 5, naming the run that holds it),
// of two runs started together exactly one goes on, and a run that was killed blocks nobody.

#include <filesystem>

#include "e2e/SimE2eFixture.h"

namespace {

namespace fs = std::filesystem;

// What the refused run says, and what it must never get to.
constexpr const char* kInUse = "is in use by another run of this program (process ";
constexpr const char* kWhatToDo = "Give each instrument its own folder (--temp-dir DIR), or wait until that run has ended";
constexpr const char* kConnectStage = "stage: connect";

class SavedDataFolderLockTest : public SimE2eFixture {
protected:
    // An instrument whose download lasts long enough (each record takes a few ms to program)
    // for a second run to start while the first holds the folder.
    void StartSlowInstrument()
    {
        WriteSetupAndImage("16.31", TestFirmwareBytes(4000));
        std::vector<std::string> options = kFamily16WithBackup;
        options.insert(options.end(), {"--record-program", "20"});
        StartSim(options);
    }

    bool StartRun(CFirmliftProcess& process, std::vector<std::string> extras = {})
    {
        std::vector<std::string> args{"--port", PortPath()};
        args.insert(args.end(), extras.begin(), extras.end());
        return process.StartOnTerminal(WorkDir(), FirmliftEnvironment(HomeDir()), args);
    }

    static bool Has(const CFirmliftProcess& process, const std::string& strText)
    {
        return process.Output().find(strText) != std::string::npos;
    }
};

} // namespace

TEST_F(SavedDataFolderLockTest, SecondRunOnTheFolderStopsBeforeItsPortNamingTheFirst)
{
    StartSlowInstrument();
    CFirmliftProcess first;
    ASSERT_TRUE(StartRun(first, {"--json"}));
    ASSERT_TRUE(first.WaitFor("progress: download 10%", 60000)) << first.Output();

    // Same temporary folder (the default), another instrument's run: refused at once.
    CFirmliftProcess second;
    ASSERT_TRUE(StartRun(second, {"--json"}));
    EXPECT_EQ(second.WaitForExit(30000), EXIT_BAD_SETUP) << second.Output();
    EXPECT_TRUE(Has(second, "The folder for the saved data " + TempDir() + "/ " + kInUse)) << second.Output();
    EXPECT_TRUE(Has(second, ", since ")) << second.Output();
    EXPECT_TRUE(Has(second, kWhatToDo)) << second.Output();
    EXPECT_TRUE(Has(second, "Nothing has been sent to the instrument.")) << second.Output();
    EXPECT_TRUE(Has(second, "\"outcome\":\"bad-setup\"")) << second.Output();
    // Before its port: no stage began.
    EXPECT_FALSE(Has(second, kConnectStage)) << second.Output();

    // The wizard is stopped the same way, before its first page.
    CFirmliftProcess wizard;
    EXPECT_EQ(wizard.RunScripted({}, WorkDir(), FirmliftEnvironment(HomeDir()), "\n", kRunLimitMs), EXIT_BAD_SETUP)
        << wizard.Output();
    EXPECT_TRUE(Has(wizard, kInUse)) << wizard.Output();
    EXPECT_FALSE(Has(wizard, "Type one of")) << wizard.Output();

    // The first run goes on undisturbed to its verified end.
    EXPECT_EQ(first.WaitForExit(60000), EXIT_COMPLETED) << first.Output();
    StopSim();
    EXPECT_EQ(ReadFile(StatePath("flash.bin")), FlashAsText(TestFirmwareBytes(4000)));
    // The lock file stays for the next run to lock again. The folder's session log is the
    // holder's alone: the refused runs never opened it (nor shortened it under the holder).
    EXPECT_TRUE(fs::is_regular_file(TempDir() + "/firmlift.lock"));
    const std::string strLog = ReadFile(TempDir() + "/firmlift.log");
    EXPECT_EQ(strLog.find("=== "), strLog.rfind("=== ")) << strLog;
    EXPECT_NE(strLog.find("=== "), std::string::npos) << strLog;
}

TEST_F(SavedDataFolderLockTest, OfTwoRunsStartedTogetherExactlyOneGoesOn)
{
    StartSlowInstrument();
    CFirmliftProcess runs[2];
    ASSERT_TRUE(StartRun(runs[0]));
    ASSERT_TRUE(StartRun(runs[1]));
    const int nStatus0 = runs[0].WaitForExit(90000);
    const int nStatus1 = runs[1].WaitForExit(90000);

    // Whichever took the folder first upgraded the instrument; the other sent nothing.
    ASSERT_TRUE((nStatus0 == EXIT_COMPLETED && nStatus1 == EXIT_BAD_SETUP) ||
                (nStatus0 == EXIT_BAD_SETUP && nStatus1 == EXIT_COMPLETED))
        << nStatus0 << " " << nStatus1 << "\n" << runs[0].Output() << "\n----\n" << runs[1].Output();
    const CFirmliftProcess& refused = nStatus0 == EXIT_BAD_SETUP ? runs[0] : runs[1];
    // Started together, the refused run may look before the holder has written who it is:
    // then the message says so instead of naming the process.
    EXPECT_TRUE(Has(refused, kInUse) || Has(refused, "is in use by another run of this program (it has not yet said which)"))
        << refused.Output();
    EXPECT_TRUE(Has(refused, kWhatToDo)) << refused.Output();
    EXPECT_FALSE(Has(refused, kConnectStage)) << refused.Output();
}

TEST_F(SavedDataFolderLockTest, KilledRunLeavesNoLockBehind)
{
    StartSlowInstrument();
    {
        CFirmliftProcess killed;
        ASSERT_TRUE(StartRun(killed));
        ASSERT_TRUE(killed.WaitFor("stage: identify", 30000)) << killed.Output();
        killed.Kill();
    }
    // Its lock file and line stay; its lock went with the process.
    ASSERT_TRUE(fs::is_regular_file(TempDir() + "/firmlift.lock"));

    CFirmliftProcess next;
    ASSERT_TRUE(StartRun(next, {"--use-saved"}));
    const int nStatus = next.WaitForExit(60000);
    EXPECT_FALSE(Has(next, kInUse)) << next.Output();
    EXPECT_TRUE(Has(next, kConnectStage)) << next.Output();
    EXPECT_EQ(nStatus, EXIT_COMPLETED) << next.Output();
}
