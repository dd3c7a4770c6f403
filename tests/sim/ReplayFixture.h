#pragma once
// Recording a run of the program against the simulated instrument in its session log, and
// running the program again against the recorded instrument of a log (CReplayInstrument), in
// virtual time; the kinds of upgrade recorded.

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


// An image long enough that the session log leaves the middle of its download out: an S0
// header, nLines data lines of 32 bytes (every byte value, line ends among them), an S8 end.
inline std::string LongImage(size_t nLines)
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
    const char* pszWhat;   // also the name of its file among the recorded sessions
    std::function<void(SimOptions&)> instrument;
    WalkSession session;
    uint8_t nRequiredBootMinor = 12;
    bool bBootCodeMode = false;
    std::vector<bool> answers;
    bool bDownloads = true;   // false: the run stops before the download (a refused unit)
};

inline const Recording kFamily16ByNumber{"family16-numbered-blocks",
                                  [](SimOptions& o) {
                                      o.firmware = {16, 3};
                                      o.line = {115200, 8, 0, 2};
                                      o.loadedFirmware = {16, 31};
                                  },
                                  {115200, 0, 2, 2000, "16.31"}, 12, false, {}};

// Every kind of run recorded: both backup procedures, an instrument in its boot firmware, a
// download that stops at a record the boot code never answers (the run fails there), and a
// reserved reference unit, refused before anything is changed.
inline std::vector<Recording> RecordedKinds()
{
    Recording family8{"family8-block-search",
                      [](SimOptions& o) {
                          o.firmware = {8, 20};
                          o.line = {38400, 8, 0, 0};
                          o.eBanner = BANNER_TEMP_OFFSET;
                          o.loadedFirmware = {16, 31};
                      },
                      {38400, 0, 0, 2000, "16.31"}, 12, false, {}};
    Recording bootFirmware{"boot-firmware",
                           [](SimOptions& o) {
                               o.bBootFirmware = true;
                               o.loadedFirmware = {16, 31};
                           },
                           {}, 12, true, {true}};
    Recording silence = kFamily16ByNumber;
    silence.pszWhat = "download-silence";
    silence.instrument = [](SimOptions& o) {
        kFamily16ByNumber.instrument(o);
        o.faults = {{SimFault::FAULT_SILENCE, "RECORD", 20, 0}};
    };
    Recording referenceUnit = kFamily16ByNumber;
    referenceUnit.pszWhat = "refused-reference-unit";
    referenceUnit.instrument = [](SimOptions& o) {
        kFamily16ByNumber.instrument(o);
        o.nSerialNumber = 2013;
    };
    referenceUnit.bDownloads = false;
    return {kFamily16ByNumber, family8, bootFirmware, silence, referenceUnit};
}

// The entries of a log that tell how the run went: its errors and its outcome, without times.
inline std::vector<std::string> RunEnding(const std::string& strLog)
{
    std::vector<std::string> ending;
    bool bInEntry = false;
    for (size_t nAt = 0; nAt < strLog.size(); nAt = strLog.find('\n', nAt) + 1) {
        const std::string strLine = strLog.substr(nAt, strLog.find('\n', nAt) - nAt);
        const bool bContinued = strLine.rfind("          ", 0) == 0;
        if (!bContinued) bInEntry = strLine.find(" error ") != std::string::npos || strLine.find(" outcome ") != std::string::npos;
        if (bInEntry) ending.push_back(strLine.size() > 10 && !bContinued ? strLine.substr(10) : strLine);
        if (strLog.find('\n', nAt) == std::string::npos) break;
    }
    return ending;
}

class ReplayFixture : public LoopbackFixture {
protected:
    ReplayFixture() : m_platformScope(nullptr, nullptr, nullptr, &m_platform) {}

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

