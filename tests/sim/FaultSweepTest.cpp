// The fault sweep: a whole upgrade of the simulated instrument (configuration page and upgrade
// page) is cut at every exchange, in three ways: the instrument falls silent, its power fails,
// or the program itself ends there. The instrument is then power-cycled and the program run
// again on the same temporary files, connected as the connection page finds the instrument
// (at its kept settings, or in its boot code at 9600), with every question answered Yes as a
// field engineer who has just seen an upgrade fail answers them: use the saved data, upgrade
// anyway. Every run connects the connection page's way and moves the instrument to an upgrade
// rate other than the user's, as the configuration page does; a run that is not cut short ends
// with the restore after the wizard. Within two such runs the instrument must hold the whole
// image at the target version and its calibration and matrix as they were before the first
// run, a run must have said the upgrade completed, and the instrument must keep the serial
// settings it had before the first run (where the user's data logger expects it).
//
// Once per backup procedure: the block read of a family-16 instrument (two stop bits) and the
// block search of a family-8 one (even parity), both with the matrix captured. Everything runs in virtual time; each cut
// point has a world of its own (clock, line, instrument, temporary directory).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "session/CFirmliftApp.h"
#include "app/RestoreSerialParameters.h"
#include "dialogue/BuildSerialParameterCommand.h"
#include "dialogue/CInstrumentConnection.h"
#include "dialogue/CNautrecSerialCommand.h"
#include "engine/RunUpgradeSequence.h"
#include "engine/GetSystemConfiguration.h"
#include "session/CRuntime.h"
#include "sim/CLoopbackDevice.h"
#include "sim/CLoopbackLine.h"
#include "sim/CSimInstrument.h"
#include "sim/CVirtualClock.h"
#include "support/CRecordingUserInterface.h"
#include "support/CScratchDirectory.h"
#include "support/CTestPlatformServices.h"
#include "WholeUpgrade.h"

namespace {

// ---- The sweep's figures ------------------------------------------------------------------------
// How long the power stays off when it fails at a cut point.
constexpr uint32_t kPowerOffMs = 1000;
// The session's response time-out: short, so that a run waiting on a silent instrument gives
// up after few wait slices (virtual time, but every slice costs real time).
constexpr unsigned kSweepCommTimeoutMs = 200;
// Runs after the one that was cut, each after a power cycle.
constexpr int kFurtherRuns = 2;
// The engineer takes this long to cycle the power and start the program again.
constexpr uint32_t kRestartMs = 5000;
// A few records keep the sweep short; every exchange of the download is still there.
constexpr size_t kImageLines = 3;
// The image's version, which the instrument reports once it runs it.
constexpr SimVersion kTarget{16, 31};
// The boot code the image requires: the one the instruments have, so none is loaded with it.
constexpr uint8_t kRequiredBootMinor = 12;

enum CutKind { CUT_SILENCE, CUT_POWER_FAILS, CUT_PROGRAM_ENDS };
constexpr CutKind kCutKinds[] = {CUT_SILENCE, CUT_POWER_FAILS, CUT_PROGRAM_ENDS};

const char* CutName(CutKind eKind)
{
    switch (eKind) {
    case CUT_SILENCE: return "instrument silent";
    case CUT_POWER_FAILS: return "power fails";
    case CUT_PROGRAM_ENDS: return "program ends";
    }
    return "?";
}

// One backup procedure and the instrument that takes it: its settings before the first run,
// and the upgrade rate every run moves it to.
struct SweepProcedure {
    const char* pszName;
    SimVersion firmware;
    CommLineSettings line;
    int nUpgradeRate;
};

void PrintTo(const SweepProcedure& procedure, std::ostream* pOut) { *pOut << procedure.pszName; }

const SweepProcedure kProcedures[] = {
    {"BlockRead", {16, 3}, {19200, 8, 0, 2}, 115200},
    {"BlockSearch", {8, 20}, {9600, 8, 2, 0}, 57600},
};

// A command as the report shows it (a bare carriage return at the command prompt is an empty one).
std::string Shown(const std::string& strCommand)
{
    return strCommand.empty() ? "empty line" : SimEscapeBytes({strCommand.begin(), strCommand.end()});
}

// Where the calibration now differs from before: the bytes of parameter memory and the
// numbered blocks. Empty when it holds all of before.
std::string CalibrationDifference(const SimCalibration& now, const SimCalibration& before)
{
    std::string strWhat;
    size_t nDiffering = 0;
    size_t nFirst = 0;
    for (size_t n = 0; n < before.memory.size() && n < now.memory.size(); ++n) {
        if (now.memory[n] == before.memory[n]) continue;
        if (nDiffering++ == 0) nFirst = n;
    }
    if (nDiffering > 0) {
        char sz[96];
        std::snprintf(sz, sizeof sz, " %zu bytes of parameter memory differ from address %04zX;", nDiffering, nFirst);
        strWhat += sz;
    }
    for (const auto& [nNumber, data] : before.blocks) {
        const auto it = now.blocks.find(nNumber);
        if (it == now.blocks.end()) strWhat += " block " + std::to_string(nNumber) + " missing;";
        else if (it->second != data) strWhat += " block " + std::to_string(nNumber) + " differs;";
    }
    return strWhat;
}

// The first line of a message, for a short report.
std::string FirstLine(const std::string& strText) { return strText.substr(0, strText.find('\n')); }

// The user interface of one run: every question is answered Yes. When armed with a command
// count, the program ends (as if killed) at the first event dispatch of a port wait once the
// instrument has begun that many commands. A wait dispatches only while no data is moving, so
// a reply already on its way may still be taken and one more command sent before the end. The
// exception is the test double's own, which nothing in the logic catches.
class CSweepUserInterface : public CRecordingUserInterface {
public:
    CSweepUserInterface(const CSimInstrument& instrument, size_t nEndAfterCommands)
        : m_instrument(instrument), m_nEndAfterCommands(nEndAfterCommands)
    {
    }

    QuestionAnswer AskYesNo(const std::string& strText) override
    {
        CRecordingUserInterface::AskYesNo(strText);
        return ANSWER_YES;
    }
    QuestionAnswer AskAboutSavedData(const std::string& strText) override
    {
        CRecordingUserInterface::AskAboutSavedData(strText);
        return ANSWER_YES;
    }
    bool DispatchPendingEvents() override
    {
        if (m_nEndAfterCommands > 0 && m_instrument.CommandsBegun().size() >= m_nEndAfterCommands) {
            m_bCut = true;
            throw CProcessEnded{};
        }
        return CRecordingUserInterface::DispatchPendingEvents();
    }
    bool Cut() const { return m_bCut; }

private:
    const CSimInstrument& m_instrument;
    size_t m_nEndAfterCommands;
    bool m_bCut = false;
};

// What one run of the program did, for the report of a cut point that does not recover.
struct RunRecord {
    std::string strConnection;   // how it connected
    std::string strRefusal;      // the configuration page's message, empty when it went on
    std::string strRestore;      // the restore after the wizard left the instrument elsewhere
    size_t nCommandsBeforeRestore = 0;   // commands the instrument had begun when the restore began
    bool bEnded = false;         // the process ended (an error, a cancellation or the cut)
    bool bCut = false;           // ended by the cut itself
    int nExitStatus = -1;
    bool bCompleted = false;
    std::vector<std::string> errors;
    std::vector<std::string> questions;
    std::string strInstrumentAfter;
    std::vector<std::string> files;   // the temporary directory after the run
};

std::ostream& operator<<(std::ostream& out, const RunRecord& run)
{
    out << run.strConnection << ": ";
    if (!run.strRefusal.empty()) out << "configuration refused (" << FirstLine(run.strRefusal) << "); ";
    if (!run.strRestore.empty()) out << run.strRestore << "; ";
    if (run.bCut) out << "ended by the cut; ";
    else if (run.bEnded) out << "ended with exit status " << run.nExitStatus << "; ";
    if (run.bCompleted) out << "completed; ";
    for (const std::string& strError : run.errors) out << "error \"" << FirstLine(strError) << "\"; ";
    for (const std::string& strQuestion : run.questions) out << "asked \"" << FirstLine(strQuestion) << "\"; ";
    out << "files:";
    for (const std::string& strFile : run.files) out << " " << strFile;
    if (run.files.empty()) out << " none";
    return out << "; instrument then " << run.strInstrumentAfter;
}

// One cut point's world: the PC's clock, its serial line, its temporary directory, and the
// instrument at the far end of the line.
class CSweepBench {
public:
    CSweepBench(const SweepProcedure& procedure, const std::vector<SimFault>& faults)
        : m_line(m_clock), m_nUpgradeRate(procedure.nUpgradeRate), m_options(Options(procedure, faults)),
          m_instrument(m_clock, m_options)
    {
        m_factory.AddLine("COM1", m_line);
        m_instrument.Attach(m_line);
        m_platform.m_strWorkingDirectory = m_dir.PathText();
        m_platform.m_strTempDirectory = m_dir.PathText() + "/";
        m_strImagePath = m_dir.WriteFile("os.a0", m_image.strText);
    }

    // One run of the program: the connection page's connection, the configuration page with
    // its upgrade rate, the upgrade page, and the restore after the wizard when the run was not
    // ended on its way. nEndAfterCommands arms the cut of the program (0: none).
    RunRecord Run(const WalkSession& session, bool bBootCodeMode, size_t nEndAfterCommands)
    {
        RunRecord run;
        run.strConnection = bBootCodeMode ? "boot code at 9600" : "at " + std::to_string(session.nBaudRate);
        CSweepUserInterface ui(m_instrument, nEndAfterCommands);
        CRuntimeScope scope(&m_clock, &m_factory, &ui, &m_platform);
        {
            CFirmliftApp app;
            app.m_strUnit = "Keelmark";
            app.m_strModelName = "Keelmark";
            app.m_strFirmwareFile = m_strImagePath;
            ApplyWalkSession(app, session, kRequiredBootMinor);
            CInstrumentConnection connection;
            connection.SetNormalTimeouts(kSweepCommTimeoutMs, kSweepCommTimeoutMs);
            connection.SetSlowTimeouts(kSweepCommTimeoutMs, kSweepCommTimeoutMs);
            connection.SetWakeupTimeouts(kSweepCommTimeoutMs, kSweepCommTimeoutMs);
            connection.SetErrorReplyLevel(CInstrumentConnection::kLevelGreen);
            connection.SetBootFirmwareLevel(CInstrumentConnection::kLevelGreen);
            SettingsBeforeUpgrade before;
            try {
                // The connection page, where the instrument is expected; the settings it found
                // it at are where the user connected.
                connection.SetSettings({"COM1", bBootCodeMode ? 9600 : session.nBaudRate,
                                        bBootCodeMode ? 0 : session.nParity, 8, bBootCodeMode ? 0 : session.nStopBits});
                connection.Connect();
                connection.StoreInApplication();
                app.m_bBootCodeMode = bBootCodeMode ? 1 : 0;
                if (connection.HasConnectedSettings() && !connection.IsConnectedToBootFirmware()) {
                    const SerialSettings& connected = connection.GetConnectedSettings();
                    NoteConnectedSettings(before, {connected.nBaudRate, connected.nParity, connected.nStopBits});
                }
                if (!bBootCodeMode) MoveToUpgradeRate(app);
                run.strRefusal = GetSystemConfiguration(nullptr, &before);
                if (run.strRefusal.empty()) {
                    RunUpgradeSequence(&before);
                    // As the upgrade page notes: the upgrade ends by waking the instrument at
                    // the session's settings.
                    app.m_answered = {app.m_strPortName, app.m_nBaudRate, app.m_nParity, app.m_nStopBits};
                }
                app.m_serial.Close();
                run.bCompleted = app.m_bUpgradeCompleted;
                run.nCommandsBeforeRestore = m_instrument.CommandsBegun().size();
                if (!RestoreSettingsBeforeUpgrade(connection, before).bRestored) run.strRestore = "not restored";
                app.m_serial.Close();
            } catch (const CProcessEnded&) {
                run.bEnded = true;
            }
            run.bCompleted = app.m_bUpgradeCompleted;
        }
        run.bCut = ui.Cut();
        run.nExitStatus = ui.ExitStatus();
        run.errors = ui.Errors();
        run.questions = ui.Questions();
        run.strInstrumentAfter = InstrumentState();
        for (const auto& entry : std::filesystem::directory_iterator(m_dir.Path())) {
            if (entry.path().filename() != "os.a0") run.files.push_back(entry.path().filename().string());
        }
        std::sort(run.files.begin(), run.files.end());
        return run;
    }

    // The first run, at the instrument's own settings.
    RunRecord FirstRun(size_t nEndAfterCommands) { return Run(SessionAtKeptSettings(), false, nEndAfterCommands); }

    // The engineer cycles the instrument's power and starts the program again; the connection
    // page finds the instrument at its kept settings, or in its boot code.
    RunRecord RunAgain()
    {
        m_instrument.PowerCycle();
        m_clock.Advance(kRestartMs);
        return Run(SessionAtKeptSettings(), m_instrument.Mode() == MODE_BOOT_CODE, 0);
    }

    // What is not as it must be after the upgrade; empty when everything is. before is the
    // calibration the instrument had before the first run.
    std::string Shortcomings(const SimCalibration& before) const
    {
        std::string strWhat = CalibrationDifference(CalibrationOf(m_instrument), before);
        if (m_instrument.Matrix() != m_options.matrix) strWhat += " matrix differs;";
        const std::string strFlash = FlashDifference(m_instrument.Flash(), m_image);
        if (!strFlash.empty()) strWhat += " flash:" + strFlash;
        if (!m_instrument.HasApplication() || m_instrument.FirmwareVersion() != kTarget) {
            strWhat += " not running the target firmware;";
        }
        return strWhat;
    }

    std::string InstrumentState() const
    {
        std::string str = SimModeName(m_instrument.Mode());
        if (m_instrument.IsSilent()) str += " (silent)";
        const SimVersion version = m_instrument.FirmwareVersion();
        str += ", firmware " + std::to_string(version.nMajor) + "." + std::to_string(version.nMinor);
        if (!m_instrument.HasApplication()) str += " (no application)";
        const CommLineSettings kept = m_instrument.KeptSettings();
        str += ", kept " + std::to_string(kept.nBaudRate) + " baud, parity " + std::to_string(kept.nParity) +
               ", stop bits " + std::to_string(kept.nStopBits);
        return str;
    }

    const CSimInstrument& Instrument() const { return m_instrument; }

private:
    // The configuration page's upgrade rate: "CB%c%c%c\r" at the connected settings, "CK\n" at
    // the new rate; the session follows only when the instrument confirmed.
    void MoveToUpgradeRate(CFirmliftApp& app)
    {
        if (app.m_nBaudRate == m_nUpgradeRate) return;
        CNautrecSerialCommand command;
        command.SetNormalTimeouts(kSweepCommTimeoutMs, kSweepCommTimeoutMs);
        command.SetSlowTimeouts(kSweepCommTimeoutMs, kSweepCommTimeoutMs);
        command.Open("COM1", app.m_nBaudRate, app.m_nParity, app.m_nStopBits);
        command.SendCommand(BuildSerialParameterCommand(m_nUpgradeRate, app.m_nParity, app.m_nStopBits, false));
        command.ReadResponse(ReplyModeNormal);
        bool bMoved = command.ValidateResponse(true) == RESPONSE_OK;
        command.Close();
        if (bMoved) {
            command.Open("COM1", m_nUpgradeRate, app.m_nParity, app.m_nStopBits);
            command.Send("CK\n");
            command.ReadResponse(ReplyModeSlow);
            bMoved = command.ValidateResponse(true) == RESPONSE_OK;
            command.Close();
        }
        app.m_nBaudRate = m_nUpgradeRate;
        if (bMoved) app.m_answered = {"COM1", m_nUpgradeRate, app.m_nParity, app.m_nStopBits};
    }

    static SimOptions Options(const SweepProcedure& procedure, const std::vector<SimFault>& faults)
    {
        SimOptions options;
        SimUseFastTiming(options);
        options.firmware = procedure.firmware;
        options.line = procedure.line;
        options.loadedFirmware = kTarget;
        options.faults = faults;
        return options;
    }

    WalkSession SessionAtKeptSettings() const
    {
        WalkSession session;
        session.nBaudRate = m_instrument.KeptSettings().nBaudRate;
        session.nParity = m_instrument.KeptSettings().nParity;
        session.nStopBits = m_instrument.KeptSettings().nStopBits;
        session.nCommTimeoutMs = kSweepCommTimeoutMs;
        return session;
    }

    CVirtualClock m_clock{1000000};
    CLoopbackDeviceFactory m_factory;
    CLoopbackLine m_line;
    int m_nUpgradeRate;
    CScratchDirectory m_dir;
    CTestPlatformServices m_platform;
    const Image m_image = MakeImage(kImageLines);
    std::string m_strImagePath;
    SimOptions m_options;
    CSimInstrument m_instrument;
};

class FaultSweepTest : public ::testing::TestWithParam<SweepProcedure> {};

TEST_P(FaultSweepTest, EveryCutPointRecoversWithinTwoMoreRuns)
{
    const SweepProcedure& procedure = GetParam();

    // The uncut upgrade: it completes in one run, and the commands the instrument began up to
    // the restore after the wizard are the cut points (a cut run is the same as this one up to
    // its cut). The upgrade has deleted its saved data by then: a cut during that restore leaves
    // nothing that remembers the user's settings, and is not swept.
    std::vector<std::string> commands;
    SimCalibration before;
    {
        CSweepBench bench(procedure, {});
        before = CalibrationOf(bench.Instrument());
        const RunRecord run = bench.FirstRun(0);
        ASSERT_TRUE(run.bCompleted) << run;
        ASSERT_EQ(bench.Shortcomings(before), "") << run;
        commands = bench.Instrument().CommandsBegun();
        ASSERT_EQ(bench.Instrument().KeptSettings(), procedure.line) << run;
        commands.resize(run.nCommandsBeforeRestore);
    }

    int nTried = 0;
    int nRecoveredAfter[1 + kFurtherRuns] = {};   // by the number of runs after the cut one
    int nAtUserSettings = 0;
    int nNothingRemembered = 0;   // recovered elsewhere: no saved data were left to tell
    std::vector<std::string> failures;
    for (const CutKind eKind : kCutKinds) {
        for (size_t k = 1; k <= commands.size(); ++k) {
            std::vector<SimFault> faults;
            const int nOccurrence = static_cast<int>(k);
            if (eKind == CUT_SILENCE) faults.push_back({SimFault::FAULT_SILENCE, "", nOccurrence, 0});
            if (eKind == CUT_POWER_FAILS) faults.push_back({SimFault::FAULT_POWER_CYCLE, "", nOccurrence, kPowerOffMs});
            CSweepBench bench(procedure, faults);
            ++nTried;

            std::vector<RunRecord> runs{bench.FirstRun(eKind == CUT_PROGRAM_ENDS ? k : 0)};
            while (!runs.back().bCompleted && runs.size() <= static_cast<size_t>(kFurtherRuns)) {
                runs.push_back(bench.RunAgain());
            }

            std::string strWhat = bench.Shortcomings(before);
            if (!runs.back().bCompleted) strWhat += " no run completed;";
            // The user's data logger reaches it where it did before the first run, when the cut
            // left saved data that record those settings. A cut before anything was saved, or
            // after the read-back had deleted it, leaves nothing that remembers them: the next
            // run finds the instrument at the upgrade rate and takes that for the user's.
            const std::vector<std::string>& left = runs.front().files;
            const bool bRemembered = std::any_of(left.begin(), left.end(), [](const std::string& strFile) {
                return strFile.size() > 3 && strFile.compare(strFile.size() - 3, 3, ".id") == 0;
            });
            if (bench.Instrument().KeptSettings() == procedure.line) ++nAtUserSettings;
            else if (bRemembered) strWhat += " not at the settings it had before the first run;";
            else ++nNothingRemembered;
            if (strWhat.empty()) {
                ++nRecoveredAfter[runs.size() - 1];
                continue;
            }
            std::ostringstream out;
            out << CutName(eKind) << " at command " << k << " (" << Shown(commands[k - 1]) << "):" << strWhat;
            for (size_t n = 0; n < runs.size(); ++n) out << "\n      run " << n + 1 << ", " << runs[n];
            failures.push_back(out.str());
        }
    }

    std::cout << "fault sweep (" << procedure.pszName << "): " << nTried << " cut points tried ("
              << commands.size() << " commands x " << std::size(kCutKinds) << " kinds), "
              << nTried - static_cast<int>(failures.size()) << " recovered: " << nRecoveredAfter[0]
              << " in the cut run, " << nRecoveredAfter[1] << " after one more run, " << nRecoveredAfter[2]
              << " after two; " << nAtUserSettings << " end at the settings before the first run ("
              << procedure.line.nBaudRate << " baud, parity " << procedure.line.nParity << ", stop bits "
              << procedure.line.nStopBits << "; upgrade rate " << procedure.nUpgradeRate << "), "
              << nNothingRemembered << " elsewhere after a cut that left no saved data\n";
    for (const std::string& strFailure : failures) std::cout << "  " << strFailure << "\n";
    EXPECT_TRUE(failures.empty()) << failures.size() << " cut points do not recover (listed above)";
}

INSTANTIATE_TEST_SUITE_P(FaultSweep, FaultSweepTest, ::testing::ValuesIn(kProcedures),
                         [](const ::testing::TestParamInfo<SweepProcedure>& info) { return info.param.pszName; });

} // namespace
