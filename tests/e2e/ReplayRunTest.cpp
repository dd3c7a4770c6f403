// firmlift-sim --replay: a real run's session log played back on a pseudo-terminal to the real
// program. The same run matches every step and the replay ends by itself with exit status 0; a
// log whose port rate was edited stops at the first exchange sent at the other rate, status 3;
// a log it cannot follow is refused with status 4 before a terminal is opened.

#include <fstream>

#include "e2e/SimE2eFixture.h"

namespace {

// The replay's own exit statuses.
constexpr int kReplayMatched = 0;
constexpr int kReplayDiverged = 3;
constexpr int kReplayBadLog = 4;

class ReplayRunTest : public SimE2eFixture {
protected:
    // Starts firmlift-sim playing the log at strLogPath on the port the scripts name.
    void StartReplay(const std::string& strLogPath)
    {
        m_pSim = std::make_unique<CSimServerProcess>();
        std::string strError;
        ASSERT_TRUE(m_pSim->Start(FIRMLIFT_SIM_PATH, {"--replay", strLogPath, "--fast", "--link", PortPath()}, strError))
            << strError;
        ASSERT_FALSE(m_pSim->ReadFirstLine(10000).empty());
    }

    // The replay's exit status once it has ended by itself.
    int ReplayStatus()
    {
        const int nStatus = m_pSim->WaitForExit(30000);
        m_pSim.reset();
        return nStatus;
    }

    // A completed upgrade recorded in a log of its own; the log's text.
    std::string RecordUpgrade()
    {
        WriteSetupAndImage("16.31", TestFirmwareBytes(2000));
        StartSim(kFamily16WithBackup);
        EXPECT_EQ(Run(kScript, {}, {"--log", RecordedPath()}), EXIT_COMPLETED) << Output();
        StopSim();
        return ReadFile(RecordedPath());
    }

    std::string RecordedPath() const { return WorkDir() + "/recorded.log"; }
    std::string Script() const { return ToConnectionPage() + "connect\nnext\nnext\nfinish\n"; }

    const std::string kScript = Script();
};

} // namespace

TEST_F(ReplayRunTest, RecordedRunReplaysToTheEndAndAnEditedRateStopsIt)
{
    const std::string strLog = RecordUpgrade();
    ASSERT_NE(strLog.find("format    session log 2"), std::string::npos) << strLog;

    // 1. The same run again, against the recording alone.
    StartReplay(RecordedPath());
    EXPECT_EQ(Run(kScript, {}, {"--log", WorkDir() + "/replayed.log"}), EXIT_COMPLETED) << Output();
    EXPECT_EQ(ReplayStatus(), kReplayMatched) << ReadFile(WorkDir() + "/replayed.log");

    // 2. The log with the port's first rate edited: the program's first command is refused.
    std::string strEdited = strLog;
    const size_t nAt = strEdited.find("settings 9600 8N1");
    ASSERT_NE(nAt, std::string::npos);
    strEdited.replace(nAt, 17, "settings 19200 8N1");
    std::ofstream(WorkDir() + "/edited.log") << strEdited;
    StartReplay(WorkDir() + "/edited.log");
    EXPECT_NE(Run(kScript, {}, {"--log", WorkDir() + "/replayed-edited.log"}), EXIT_COMPLETED) << Output();
    EXPECT_EQ(ReplayStatus(), kReplayDiverged);
}

TEST_F(ReplayRunTest, LogThatCannotBeReplayedIsRefusedAtOnce)
{
    WriteWorkFile("cut.log", "\n=== Firmlift 1.00, run started 2026-12-16 06:09:22 UTC ===\n     0.000 format    session");
    CSimServerProcess replay;
    std::string strError;
    ASSERT_TRUE(replay.Start(FIRMLIFT_SIM_PATH, {"--replay", WorkDir() + "/cut.log"}, strError)) << strError;
    EXPECT_EQ(replay.WaitForExit(10000), kReplayBadLog);
    CSimServerProcess usage;
    ASSERT_TRUE(usage.Start(FIRMLIFT_SIM_PATH, {"--replay", WorkDir() + "/cut.log", "--firmware", "16.05"}, strError));
    EXPECT_EQ(usage.WaitForExit(10000), 2);
}
