// A recorded run played back: the program's own upgrade against the simulated instrument is
// recorded in its session log, then run again against the recorded instrument alone
// (CReplayInstrument), in virtual time. The same run replays to the end; a log with one reply,
// one command or one rate changed stops at that exchange; bad logs are refused with a reason.
// The recorded instrument is played by firmlift-sim, a POSIX program: these run there only.

#include <gtest/gtest.h>

#include "sim/ReplayFixture.h"

using ReplayTest = ReplayFixture;

TEST_F(ReplayTest, RecordedUpgradesReplayToTheEnd)
{
    for (const Recording& recording : RecordedKinds()) {
        SCOPED_TRACE(recording.pszWhat);
        const std::string strLog = Record(recording);
        // A refused unit never gets to the download: its log ends after the listings.
        EXPECT_EQ(strLog.find(" exchange lines left out (") != std::string::npos, recording.bDownloads)
            << "the download's middle is left out";
        const ReplayOutcome outcome = Replay(recording, strLog);
        EXPECT_EQ(outcome.eState, ReplayOutcome::REPLAY_MATCHED) << outcome.Text() << "\n" << strLog << "\nreplayed:\n" << m_strReplayedLog;
        EXPECT_EQ(outcome.nLeftOutAnswered > 0, recording.bDownloads) << outcome.Text();
        EXPECT_NE(outcome.Text().find("every step of the log matched"), std::string::npos) << outcome.Text();
        // The program ends the same way, a failure with the same message.
        EXPECT_EQ(RunEnding(m_strReplayedLog), RunEnding(strLog));
        EXPECT_FALSE(RunEnding(strLog).empty());
    }
}

TEST_F(ReplayTest, ALogChangedInOnePlaceStopsTheReplayThere)
{
    const std::string strLog = Record(kFamily16ByNumber);
    const struct {
        const char* pszWhat;
        std::vector<std::pair<std::string, std::string>> changes;   // each: the first line holding it, changed
        std::string strExpected;   // in what the outcome says the log expected
        std::string strAfter;      // the changes are looked for after this (empty: from the start)
    } cases[] = {
        // The boot code refuses the first record: the program stops where the log goes on.
        {"a reply changed", {{"received  \\n\n", "received  ?\\n\n"}}, "sent \"\\x7F\\x02$\\x01\\x00\\x00",
         "sent      \\x7F\\x00"},
        // The two listings asked for the other way round.
        {"a command reordered", {{"sent      PS0\\n", "sent      PS3-\\n"}, {"sent      PS3\\n", "sent      PS0\\n"},
                                 {"sent      PS3-\\n", "sent      PS3\\n"}},
         "sent \"PS3\\n\" at 115200 8N2", ""},
        // The port opened at another rate than the program chose.
        {"a rate changed", {{"settings 115200 8N2", "settings 57600 8N2"}}, " at 57600 8N2", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        std::string strChanged = strLog;
        size_t nFirstChanged = std::string::npos;
        for (const auto& [strFind, strReplace] : c.changes) {
            const size_t nAt = strChanged.find(strFind, c.strAfter.empty() ? 0 : strChanged.find(c.strAfter));
            ASSERT_NE(nAt, std::string::npos) << strFind;
            nFirstChanged = std::min(nFirstChanged, nAt);
            strChanged.replace(nAt, strFind.size(), strReplace);
        }
        // The replay stops at the first line the program sends at or after the change.
        const size_t nChangedLine = strChanged.rfind('\n', nFirstChanged) + 1;
        const size_t nSent = strChanged.rfind('\n', strChanged.find(" sent      ", nChangedLine)) + 1;
        const size_t nLine = static_cast<size_t>(std::count(strChanged.begin(), strChanged.begin() + static_cast<ptrdiff_t>(nSent), '\n')) + 1;

        const ReplayOutcome outcome = Replay(kFamily16ByNumber, strChanged);
        ASSERT_EQ(outcome.eState, ReplayOutcome::REPLAY_DIVERGED) << outcome.Text();
        EXPECT_NE(outcome.strExpected.find(c.strExpected), std::string::npos) << outcome.Text();
        EXPECT_EQ(outcome.nLogLine, nLine) << outcome.Text();
        EXPECT_NE(outcome.Text().find("diverged at exchange " + std::to_string(outcome.nExchange) + " (line " +
                                      std::to_string(nLine) + " of the log, "),
                  std::string::npos)
            << outcome.Text();
    }
}
