// A recorded run played back: the program's own upgrade against the simulated instrument is
// recorded in its session log, then run again against the recorded instrument alone
// (CReplayInstrument), in virtual time. The same run replays to the end; a log with one reply,
// one command or one rate changed stops at that exchange; bad logs are refused with a reason.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/CLoggingCommDevice.h"
#include "app/CLoggingUserInterface.h"
#include "app/CSessionLog.h"
#include "engine/GetSystemConfiguration.h"
#include "engine/RunUpgradeSequence.h"
#include "session/CFirmliftApp.h"
#include "sim/CReplayInstrument.h"
#include "sim/CSimInstrument.h"
#include "sim/ReadReplayScript.h"
#include "sim/SRecordWriter.h"
#include "support/CScratchDirectory.h"
#include "support/CTestPlatformServices.h"
#include "support/LoopbackFixture.h"
#include "support/ReadWholeFile.h"
#include "WholeUpgrade.h"

namespace {

// An image long enough that the session log leaves the middle of its download out: an S0
// header, nLines data lines of 32 bytes (every byte value, line ends among them), an S8 end.
std::string LongImage(size_t nLines)
{
    std::string strText = SRecordLine(0, 0x0000, 2, {'F', 'W', '1', '6'});
    uint8_t byValue = 0;
    for (size_t nLine = 0; nLine < nLines; ++nLine) {
        std::vector<uint8_t> data;
        for (int i = 0; i < 32; ++i, byValue = static_cast<uint8_t>(byValue + 1)) data.push_back(byValue);
        strText += SRecordLine(2, 0x010000u + static_cast<uint32_t>(nLine * 32), 3, data);
    }
    return strText + SRecordLine(8, 0x010000, 3, {});
}

// One kind of upgrade: the instrument, the session the connection page hands over, and the
// answers the user gives.
struct Recording {
    const char* pszWhat;
    std::function<void(SimOptions&)> instrument;
    WalkSession session;
    uint8_t nRequiredBootMinor = 12;
    bool bBootCodeMode = false;
    std::vector<bool> answers;
};

const Recording kFamily16ByNumber{"family 16, numbered blocks",
                                  [](SimOptions& o) {
                                      o.firmware = {16, 3};
                                      o.line = {115200, 8, 0, 2};
                                      o.loadedFirmware = {16, 31};
                                  },
                                  {115200, 0, 2, 2000, "16.31"}, 12, false, {}};

class ReplayTest : public LoopbackFixture {
protected:
    ReplayTest() : m_platformScope(nullptr, nullptr, nullptr, &m_platform) {}

    // The program's configuration and upgrade pages as a run of its own, in a folder of its own,
    // against whatever is the line's far end now; its exchange logged to strLogPath when given.
    void RunProgram(const Recording& recording, const std::string& strFolder, const std::string& strLogPath)
    {
        std::filesystem::create_directories(strFolder);
        m_platform.m_strWorkingDirectory = strFolder;
        m_platform.m_strTempDirectory = strFolder + "/";
        CSessionLog log;
        if (!strLogPath.empty()) {
            ASSERT_TRUE(log.Open(strLogPath, "Firmlift 9.99"));
        }
        CLoggingCommDeviceFactory factory(m_factory, log);
        CLoggingUserInterface ui(m_ui, log);
        CRuntimeScope scope(nullptr, &factory, &ui);
        for (const bool bAnswer : recording.answers) m_ui.ScriptAnswers({bAnswer});
        CFirmliftApp app;
        app.m_strUnit = "Keelmark";
        app.m_strModelName = "Keelmark";
        app.m_bBootCodeMode = recording.bBootCodeMode ? 1 : 0;
        ApplyWalkSession(app, recording.session, recording.nRequiredBootMinor);
        try {
            if (GetSystemConfiguration().empty()) {
                std::ofstream(strFolder + "/os.a0") << LongImage(40);
                app.m_strFirmwareFile = strFolder + "/os.a0";
                RunUpgradeSequence();
            }
        } catch (const CProcessEnded&) {
        }
        app.m_serial.Close();
        log.EndRun(app.m_nEndStatus);
    }

    // The run recorded against the simulated instrument: the log's text.
    std::string Record(const Recording& recording)
    {
        SimOptions options;
        recording.instrument(options);
        CSimInstrument sim(m_clock, options);
        sim.Attach(m_line);
        // A folder of its own: saved data of an earlier run would change what the program does.
        const std::string strName = "recording" + std::to_string(++m_nRecordings);
        const std::string strLog = m_dir / (strName + ".log");
        RunProgram(recording, m_dir / strName, strLog);
        m_line.SetFarEnd(nullptr);
        return ReadWholeFile(strLog);
    }

    // The same run against the recorded instrument of strLog; the replay's outcome.
    ReplayOutcome Replay(const Recording& recording, const std::string& strLog)
    {
        ReplayScript script;
        std::string strError;
        EXPECT_TRUE(ReadReplayScript(strLog, script, strError)) << strError;
        CReplayInstrument replay(std::move(script), true);
        replay.Attach(m_line);
        const std::string strName = "replay" + std::to_string(++m_nReplays);
        RunProgram(recording, m_dir / strName, m_dir / (strName + ".log"));
        m_strReplayedLog = ReadWholeFile(m_dir / (strName + ".log"));
        replay.Stop(m_clock.NowMs());
        m_line.SetFarEnd(nullptr);
        return replay.Outcome();
    }

    CScratchDirectory m_dir;
    CTestPlatformServices m_platform;
    CRuntimeScope m_platformScope;
    int m_nReplays = 0;
    int m_nRecordings = 0;
    std::string m_strReplayedLog;   // the log of the program's run against the last replay
};

} // namespace

TEST_F(ReplayTest, RecordedUpgradesReplayToTheEnd)
{
    const Recording recordings[] = {
        kFamily16ByNumber,
        {"family 8, block search and matrix",
         [](SimOptions& o) {
             o.firmware = {8, 20};
             o.line = {38400, 8, 0, 0};
             o.eBanner = BANNER_TEMP_OFFSET;
             o.loadedFirmware = {16, 31};
         },
         {38400, 0, 0, 2000, "16.31"}, 12, false, {}},
        {"boot firmware", [](SimOptions& o) {
             o.bBootFirmware = true;
             o.loadedFirmware = {16, 31};
         },
         {}, 12, true, {true}},
    };
    for (const Recording& recording : recordings) {
        SCOPED_TRACE(recording.pszWhat);
        const std::string strLog = Record(recording);
        ASSERT_NE(strLog.find(" exchange lines left out ("), std::string::npos) << "the download's middle is left out";
        const ReplayOutcome outcome = Replay(recording, strLog);
        EXPECT_EQ(outcome.eState, ReplayOutcome::REPLAY_MATCHED) << outcome.Text() << "\n" << strLog << "\nreplayed:\n" << m_strReplayedLog;
        EXPECT_GT(outcome.nLeftOutAnswered, 0u) << outcome.Text();
        EXPECT_NE(outcome.Text().find("every step of the log matched"), std::string::npos) << outcome.Text();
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
