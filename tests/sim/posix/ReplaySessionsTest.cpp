// The recorded sessions in tests/replay/sessions, one per kind of upgrade, played back through
// the program in virtual time: a change to the engine that alters what the instrument sees
// stops the replay at the exchange it altered. When such a change is meant, `make
// replay-sessions` records them anew from the simulated instrument (FIRMLIFT_RERECORD_REPLAYS
// set: each test then writes its session instead of playing it).

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "sim/ReplayFixture.h"

namespace {

std::string SessionPath(const Recording& recording)
{
    return std::string(FIRMLIFT_REPLAY_SESSIONS) + "/" + recording.pszWhat + ".log";
}

bool Rerecording() { return std::getenv("FIRMLIFT_RERECORD_REPLAYS") != nullptr; }

} // namespace

using ReplaySessionsTest = ReplayFixture;

TEST_F(ReplaySessionsTest, EachRecordedSessionReplaysToItsEnd)
{
    for (const Recording& recording : RecordedKinds()) {
        SCOPED_TRACE(recording.pszWhat);
        if (Rerecording()) {
            const std::string strLog = Record(recording);
            std::ofstream out(SessionPath(recording), std::ios::binary | std::ios::trunc);
            out << strLog.substr(strLog.find("=== "));
            ASSERT_TRUE(out.good()) << SessionPath(recording);
            continue;
        }
        const std::string strLog = ReadWholeFile(SessionPath(recording));
        ASSERT_FALSE(strLog.empty()) << SessionPath(recording) << " is missing: make replay-sessions records it";
        const ReplayOutcome outcome = Replay(recording, strLog);
        EXPECT_EQ(outcome.eState, ReplayOutcome::REPLAY_MATCHED)
            << outcome.Text() << "\n(if the change is meant: make replay-sessions, and commit the sessions)";
        EXPECT_EQ(RunEnding(m_strReplayedLog), RunEnding(strLog));
    }
}
