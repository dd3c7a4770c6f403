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
// Two more cases take each command as a cut point in one of the three ways (turning from one
// command to the next): after the cut, two other instruments are upgraded with the same folder
// of saved data (one in its boot code, one in its application firmware), and neither may end
// with the first one's calibration or matrix nor lose its saved data; and the first instrument
// is found in its boot code at the recovery, which must bring back what was saved.
//
// Once per backup procedure: the block read of a family-16 instrument (two stop bits) and the
// block search of a family-8 one (even parity), both with the matrix captured. Everything runs in virtual time; each cut
// point has a world of its own (clock, line, instrument, temporary directory).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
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
#include "engine/ArchiveEntry.h"
#include "engine/GetSystemConfiguration.h"
#include "engine/SavedDataOwner.h"
#include "engine/SetSavedDataAside.h"
#include "identification/TemporaryFilePaths.h"
#include "session/CRuntime.h"
#include "sim/CLoopbackDevice.h"
#include "sim/CLoopbackLine.h"
#include "sim/CSimInstrument.h"
#include "sim/SimStateFile.h"
#include "sim/CVirtualClock.h"
#include "support/CRecordingUserInterface.h"
#include "support/CScratchDirectory.h"
#include "support/CTestPlatformServices.h"
#include "ui/CUserInterface.h"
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
    int nEndStatus = -1;         // the status the upgrade set for its end (-1: none of its own)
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
    if (run.nEndStatus == EXIT_COMPLETED_WITHOUT_CALIBRATION) out << "without calibration; ";
    for (const std::string& strError : run.errors) out << "error \"" << FirstLine(strError) << "\"; ";
    for (const std::string& strQuestion : run.questions) out << "asked \"" << FirstLine(strQuestion) << "\"; ";
    out << "files:";
    for (const std::string& strFile : run.files) out << " " << strFile;
    if (run.files.empty()) out << " none";
    return out << "; instrument then " << run.strInstrumentAfter;
}

// ---- The saved data on the disk -----------------------------------------------------------------

// The instrument the sweep upgrades, and the two brought to the same PC after its cut run: one
// that answers in its application firmware, one in its boot code (a serial number of its own, so
// that nothing of its own is anywhere on the PC).
constexpr int kFirstSerial = 4471;
constexpr int kOtherInApplication = 5000;
constexpr int kOtherInBootFirmware = 5001;

// Every file in folder and below it but the image, by its path inside folder, with its bytes.
using FolderFiles = std::map<std::string, std::vector<uint8_t>>;

FolderFiles FilesUnder(const std::filesystem::path& folder)
{
    FolderFiles files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file() || entry.path().filename() == "os.a0") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        files[entry.path().lexically_relative(folder).generic_string()] =
            std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return files;
}

bool EndsWith(const std::string& str, const std::string& strEnd)
{
    return str.size() >= strEnd.size() && str.compare(str.size() - strEnd.size(), strEnd.size(), strEnd) == 0;
}

// The data files of the folder itself (not below it) that are the instrument's: their owner file
// names its serial number, or their name sets them aside for it.
std::vector<std::string> DataFilesOf(const FolderFiles& files, int nSerial)
{
    std::vector<std::string> own;
    const std::string strOwnerLine = "Serial Number=" + std::to_string(nSerial) + "\n";
    for (const auto& [strPath, bytes] : files) {
        if (strPath.find('/') != std::string::npos || EndsWith(strPath, kOwnerFileSuffix)) continue;
        const auto owner = files.find(strPath + kOwnerFileSuffix);
        const bool bOwned = owner != files.end() &&
                            std::string(owner->second.begin(), owner->second.end()).find(strOwnerLine) != std::string::npos;
        const size_t nMark = strPath.rfind(kSetAsideForeignMark);
        const bool bSetAside =
            nMark != std::string::npos &&
            IsSetAsideNameOf(strPath.substr(nMark + std::string(kSetAsideForeignMark).size()), nSerial);
        if (bOwned || bSetAside) own.push_back(strPath);
    }
    return own;
}

// Which of the instrument's data are saved somewhere a later run may bring them from: its
// parameter blocks, its matrix. A data file of the folder that is its own counts, and so does a
// file of an entry in the archive (a folder below one named by its serial number, that folder
// not a half-written one).
struct SavedParts {
    bool bBlocks = false;
    bool bMatrix = false;
};

SavedParts SavedPartsOf(const FolderFiles& files, int nSerial)
{
    SavedParts parts;
    for (const std::string& strPath : DataFilesOf(files, nSerial)) {
        if (strPath.rfind(kCalibrationBackupName, 0) == 0) parts.bBlocks = true;
        if (strPath.rfind(kMatrixBackupName, 0) == 0) parts.bMatrix = true;
    }
    const std::string strSerial = "/" + std::to_string(nSerial) + "/";
    for (const auto& [strPath, bytes] : files) {
        const size_t nAt = strPath.find(strSerial);
        if (nAt == std::string::npos) continue;
        const std::string strRest = strPath.substr(nAt + strSerial.size());
        const size_t nSlash = strRest.find('/');
        if (nSlash == std::string::npos || EndsWith(strRest.substr(0, nSlash), ".part")) continue;
        if (strRest.substr(nSlash + 1) == kEntryCalibrationFile) parts.bBlocks = true;
        if (strRest.substr(nSlash + 1) == kEntryMatrixFile) parts.bMatrix = true;
    }
    return parts;
}

// What of the instrument's saved data another run lost: the bytes of each of its data files must
// still be in a file of the folder (under the usual name, set aside, or in the archive), and
// every file below the folder (the archive) must still be there holding at least what it held
// (a log grows). Empty when nothing was lost.
std::string SavedDataLost(const FolderFiles& before, const FolderFiles& after, int nSerial)
{
    std::string strWhat;
    for (const std::string& strPath : DataFilesOf(before, nSerial)) {
        const std::vector<uint8_t>& bytes = before.at(strPath);
        const bool bKept = std::any_of(after.begin(), after.end(), [&](const auto& file) { return file.second == bytes; });
        if (!bKept) strWhat += " the data of " + strPath + " are nowhere;";
    }
    for (const auto& [strPath, bytes] : before) {
        if (strPath.find('/') == std::string::npos || strPath.find(".part") != std::string::npos) continue;
        const auto it = after.find(strPath);
        if (it == after.end()) strWhat += " " + strPath + " gone;";
        else if (it->second.size() < bytes.size() || !std::equal(bytes.begin(), bytes.end(), it->second.begin())) {
            strWhat += " " + strPath + " changed;";
        }
    }
    return strWhat;
}

// The line of a state text that begins with strKey.
std::string LineOf(const std::string& strText, const std::string& strKey)
{
    const size_t nAt = strText.find("\n" + strKey);
    return nAt == std::string::npos ? std::string() : strText.substr(nAt + 1, strText.find('\n', nAt + 1) - nAt - 1);
}

// An instrument at the far end of a serial line of its own, which the PC opens as "COM1" while
// a run addresses it.
class CSweepStation {
public:
    CSweepStation(CClock& clock, const SimOptions& options) : m_line(clock), m_options(options), m_instrument(clock, m_options)
    {
        m_factory.AddLine("COM1", m_line);
        m_instrument.Attach(m_line);
    }

    CLoopbackDeviceFactory m_factory;
    CLoopbackLine m_line;
    SimOptions m_options;
    CSimInstrument m_instrument;
};

// One cut point's world: the PC's clock and its temporary directory, and the instrument at the
// far end of its serial line; other instruments may be brought to the same PC and folder.
class CSweepBench {
public:
    CSweepBench(const SweepProcedure& procedure, const std::vector<SimFault>& faults)
        : m_nUpgradeRate(procedure.nUpgradeRate), m_first(m_clock, Options(procedure, faults))
    {
        m_platform.m_strWorkingDirectory = m_dir.PathText();
        m_platform.m_strTempDirectory = m_dir.PathText() + "/";
        m_strImagePath = m_dir.WriteFile("os.a0", m_image.strText);
    }

    // The first run, at the instrument's own settings.
    RunRecord FirstRun(size_t nEndAfterCommands)
    {
        return Run(m_first, SessionAtKeptSettings(m_first), false, nEndAfterCommands);
    }

    // The engineer cycles the instrument's power and starts the program again; the connection
    // page finds the instrument at its kept settings, or in its boot code.
    RunRecord RunAgain()
    {
        m_first.m_instrument.PowerCycle();
        m_clock.Advance(kRestartMs);
        return Run(m_first, SessionAtKeptSettings(m_first), m_first.m_instrument.Mode() == MODE_BOOT_CODE, 0);
    }

    // The instrument's application is no longer valid (as after a download cut short): from
    // its next power cycle on it runs its boot code. It keeps 9600 baud, no parity, one stop
    // bit, as the program makes it keep before every download: its new firmware starts there.
    void PutInBootFirmware()
    {
        SimState keptForDownload;
        keptForDownload.kept = kSimBootCodeSettings;
        const std::string strKeptLine = LineOf(SimStateToText(keptForDownload), "kept: ");
        std::istringstream lines(m_first.m_instrument.PersistentStateText());
        std::string strState;
        for (std::string strLine; std::getline(lines, strLine);) {
            if (strLine.rfind("application: ", 0) == 0) strLine = "application: no";
            if (strLine.rfind("kept: ", 0) == 0) strLine = strKeptLine;
            strState += strLine + "\n";
        }
        std::string strError;
        if (!m_first.m_instrument.LoadState(strState, strError)) ADD_FAILURE() << strError;
    }

    // Another instrument is connected to the same PC and upgraded with the same folder of saved
    // data: as the connection page finds it (at its kept settings, or in its boot code), every
    // question answered Yes, and the restore after the wizard. What it holds afterwards that is
    // neither its own calibration nor (when its run says it ended without one) the values its
    // new firmware starts with goes to strWhat, as does a run that did not complete.
    RunRecord UpgradeAnother(const SimOptions& options, std::string& strWhat)
    {
        CSweepStation other(m_clock, options);
        const SimCalibration own = CalibrationOf(other.m_instrument);
        m_clock.Advance(kRestartMs);
        const bool bBootCode = other.m_instrument.Mode() == MODE_BOOT_CODE;
        const RunRecord run = Run(other, SessionAtKeptSettings(other), bBootCode, 0);

        // The values a download leaves in this instrument: those of a twin that lost its calibration.
        CSimInstrument reset(m_clock, options);
        reset.LoseCalibration(options.firmware);
        const SimCalibration now = CalibrationOf(other.m_instrument);
        const bool bOwn = now.Holds(own) && other.m_instrument.Matrix() == options.matrix;
        const bool bReset = run.nEndStatus == EXIT_COMPLETED_WITHOUT_CALIBRATION &&
                            now.Holds(CalibrationOf(reset)) && other.m_instrument.Matrix() == reset.Matrix();
        if (!run.bCompleted) strWhat += " no run completed;";
        if (!bOwn && !bReset) {
            strWhat += CalibrationDifference(now, own);
            if (other.m_instrument.Matrix() != options.matrix) strWhat += " matrix differs;";
            if (run.nEndStatus == EXIT_COMPLETED_WITHOUT_CALIBRATION) strWhat += " (ended without calibration);";
        }
        if (!bBootCode && other.m_instrument.KeptSettings() != options.line) strWhat += " not at its own settings;";
        return run;
    }

    // What is not as it must be after the upgrade; empty when everything is. before is the
    // calibration the instrument had before the first run.
    std::string Shortcomings(const SimCalibration& before) const
    {
        const CSimInstrument& instrument = m_first.m_instrument;
        std::string strWhat = CalibrationDifference(CalibrationOf(instrument), before);
        if (instrument.Matrix() != m_first.m_options.matrix) strWhat += " matrix differs;";
        const std::string strFlash = FlashDifference(instrument.Flash(), m_image);
        if (!strFlash.empty()) strWhat += " flash:" + strFlash;
        if (!instrument.HasApplication() || instrument.FirmwareVersion() != kTarget) {
            strWhat += " not running the target firmware;";
        }
        return strWhat;
    }

    const CSimInstrument& Instrument() const { return m_first.m_instrument; }
    const std::filesystem::path& Folder() const { return m_dir.Path(); }

private:
    // One run of the program with the instrument of station: the connection page's connection,
    // the configuration page with its upgrade rate, the upgrade page, and the restore after the
    // wizard when the run was not ended on its way. nEndAfterCommands arms the cut of the
    // program (0: none).
    RunRecord Run(CSweepStation& station, const WalkSession& session, bool bBootCodeMode, size_t nEndAfterCommands)
    {
        RunRecord run;
        run.strConnection = bBootCodeMode ? "boot code at 9600" : "at " + std::to_string(session.nBaudRate);
        CSweepUserInterface ui(station.m_instrument, nEndAfterCommands);
        CRuntimeScope scope(&m_clock, &station.m_factory, &ui, &m_platform);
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
                run.nCommandsBeforeRestore = station.m_instrument.CommandsBegun().size();
                if (!RestoreSettingsBeforeUpgrade(connection, before).bRestored) run.strRestore = "not restored";
                app.m_serial.Close();
            } catch (const CProcessEnded&) {
                run.bEnded = true;
            }
            run.bCompleted = app.m_bUpgradeCompleted;
            run.nEndStatus = app.m_nEndStatus;
        }
        run.bCut = ui.Cut();
        run.nExitStatus = ui.ExitStatus();
        run.errors = ui.Errors();
        run.questions = ui.Questions();
        run.strInstrumentAfter = InstrumentState(station.m_instrument);
        for (const auto& entry : std::filesystem::directory_iterator(m_dir.Path())) {
            if (entry.path().filename() != "os.a0") run.files.push_back(entry.path().filename().string());
        }
        std::sort(run.files.begin(), run.files.end());
        return run;
    }

    static std::string InstrumentState(const CSimInstrument& instrument)
    {
        std::string str = "serial " + std::to_string(instrument.ScenarioOptions().nSerialNumber) + " in " +
                          SimModeName(instrument.Mode());
        if (instrument.IsSilent()) str += " (silent)";
        const SimVersion version = instrument.FirmwareVersion();
        str += ", firmware " + std::to_string(version.nMajor) + "." + std::to_string(version.nMinor);
        if (!instrument.HasApplication()) str += " (no application)";
        const CommLineSettings kept = instrument.KeptSettings();
        str += ", kept " + std::to_string(kept.nBaudRate) + " baud, parity " + std::to_string(kept.nParity) +
               ", stop bits " + std::to_string(kept.nStopBits);
        return str;
    }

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
        options.nSerialNumber = kFirstSerial;
        options.faults = faults;
        return options;
    }

    static WalkSession SessionAtKeptSettings(const CSweepStation& station)
    {
        WalkSession session;
        session.nBaudRate = station.m_instrument.KeptSettings().nBaudRate;
        session.nParity = station.m_instrument.KeptSettings().nParity;
        session.nStopBits = station.m_instrument.KeptSettings().nStopBits;
        session.nCommTimeoutMs = kSweepCommTimeoutMs;
        return session;
    }

    CVirtualClock m_clock{1000000};
    int m_nUpgradeRate;
    CScratchDirectory m_dir;
    CTestPlatformServices m_platform;
    const Image m_image = MakeImage(kImageLines);
    std::string m_strImagePath;
    CSweepStation m_first;
};

class FaultSweepTest : public ::testing::TestWithParam<SweepProcedure> {};

// The uncut upgrade: it completes in one run, and the commands the instrument began up to the
// restore after the wizard are the cut points (a cut run is the same as this one up to its
// cut). The upgrade has deleted its saved data by then: a cut during that restore leaves nothing
// that remembers the user's settings, and is not swept. before gets the calibration the
// instrument had before the run.
void FindCutPoints(const SweepProcedure& procedure, std::vector<std::string>& commands, SimCalibration& before)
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

// The instrument's faults for a cut of that kind at the k-th command (the program's own end is
// armed by the run, not scripted).
std::vector<SimFault> CutFaults(CutKind eKind, size_t k)
{
    const int nOccurrence = static_cast<int>(k);
    if (eKind == CUT_SILENCE) return {{SimFault::FAULT_SILENCE, "", nOccurrence, 0}};
    if (eKind == CUT_POWER_FAILS) return {{SimFault::FAULT_POWER_CYCLE, "", nOccurrence, kPowerOffMs}};
    return {};
}

// The cut points the cases with four or five runs per cut point take, to keep their time near
// the plain sweep's: every command is cut in one of the three ways, the way turning from one
// command to the next (the plain sweep cuts each in all three).
bool Sampled(CutKind eKind, size_t k) { return (k + static_cast<size_t>(eKind)) % std::size(kCutKinds) == 0; }

size_t ProgramEndsAt(CutKind eKind, size_t k) { return eKind == CUT_PROGRAM_ENDS ? k : 0; }

// The report of a cut point that does not end as it must.
std::string CutFailure(CutKind eKind, size_t k, const std::vector<std::string>& commands, const std::string& strWhat,
                       const std::vector<std::pair<std::string, RunRecord>>& runs)
{
    std::ostringstream out;
    out << CutName(eKind) << " at command " << k << " (" << Shown(commands[k - 1]) << "):" << strWhat;
    for (const auto& [strName, run] : runs) out << "\n      " << strName << ", " << run;
    return out.str();
}

// The runs of the first instrument as the report names them.
std::vector<std::pair<std::string, RunRecord>> Named(const std::vector<RunRecord>& runs)
{
    std::vector<std::pair<std::string, RunRecord>> named;
    for (size_t n = 0; n < runs.size(); ++n) named.push_back({"run " + std::to_string(n + 1), runs[n]});
    return named;
}

// Whether the cut run left saved data that remember the user's settings (an owner file).
bool RemembersSettings(const RunRecord& cutRun)
{
    return std::any_of(cutRun.files.begin(), cutRun.files.end(),
                       [](const std::string& strFile) { return EndsWith(strFile, kOwnerFileSuffix); });
}

TEST_P(FaultSweepTest, EveryCutPointRecoversWithinTwoMoreRuns)
{
    const SweepProcedure& procedure = GetParam();
    std::vector<std::string> commands;
    SimCalibration before;
    FindCutPoints(procedure, commands, before);
    if (HasFatalFailure()) return;

    int nTried = 0;
    int nRecoveredAfter[1 + kFurtherRuns] = {};   // by the number of runs after the cut one
    int nAtUserSettings = 0;
    int nNothingRemembered = 0;   // recovered elsewhere: no saved data were left to tell
    std::vector<std::string> failures;
    for (const CutKind eKind : kCutKinds) {
        for (size_t k = 1; k <= commands.size(); ++k) {
            CSweepBench bench(procedure, CutFaults(eKind, k));
            ++nTried;

            std::vector<RunRecord> runs{bench.FirstRun(ProgramEndsAt(eKind, k))};
            while (!runs.back().bCompleted && runs.size() <= static_cast<size_t>(kFurtherRuns)) {
                runs.push_back(bench.RunAgain());
            }

            std::string strWhat = bench.Shortcomings(before);
            if (!runs.back().bCompleted) strWhat += " no run completed;";
            // The user's data logger reaches it where it did before the first run, when the cut
            // left saved data that record those settings. A cut before anything was saved, or
            // after the read-back had deleted it, leaves nothing that remembers them: the next
            // run finds the instrument at the upgrade rate and takes that for the user's.
            if (bench.Instrument().KeptSettings() == procedure.line) ++nAtUserSettings;
            else if (RemembersSettings(runs.front())) strWhat += " not at the settings it had before the first run;";
            else ++nNothingRemembered;
            if (strWhat.empty()) {
                ++nRecoveredAfter[runs.size() - 1];
                continue;
            }
            failures.push_back(CutFailure(eKind, k, commands, strWhat, Named(runs)));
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

// Another instrument of the same family, with a calibration and matrix of its own.
SimOptions OtherInstrument(const SweepProcedure& procedure, int nSerial, bool bBootFirmware)
{
    SimOptions options;
    SimUseFastTiming(options);
    options.firmware = procedure.firmware;
    options.line = procedure.line;
    options.loadedFirmware = kTarget;
    options.nSerialNumber = nSerial;
    options.bBootFirmware = bBootFirmware;
    // One in its boot code last kept the settings the program leaves before a download.
    if (bBootFirmware) options.line = kSimBootCodeSettings;
    for (size_t n = 0; n < options.matrix.size(); ++n) options.matrix[n] += static_cast<int32_t>(nSerial % 97 + n);
    return options;
}

// After the cut, other instruments are upgraded with the same folder of saved data before the
// first one comes back: first one in its boot code (which cannot tell its serial number before
// the download, and has no saved data of its own anywhere), then one in its application
// firmware. Neither may end with anything of the first one's calibration or matrix, and the
// first one's saved data must all still be on the disk; the first one must then still recover
// as in the plain sweep.
TEST_P(FaultSweepTest, AnotherInstrumentOnTheFolderNeitherTakesNorLosesTheSavedData)
{
    const SweepProcedure& procedure = GetParam();
    std::vector<std::string> commands;
    SimCalibration before;
    FindCutPoints(procedure, commands, before);
    if (HasFatalFailure()) return;

    int nTried = 0;
    int nRecovered = 0;
    int nWithSavedData = 0;   // cut points whose cut run left saved data of the first instrument
    std::vector<std::string> failures;
    for (const CutKind eKind : kCutKinds) {
        for (size_t k = 1; k <= commands.size(); ++k) {
            if (!Sampled(eKind, k)) continue;
            CSweepBench bench(procedure, CutFaults(eKind, k));
            ++nTried;
            std::vector<RunRecord> runs{bench.FirstRun(ProgramEndsAt(eKind, k))};

            const FolderFiles left = FilesUnder(bench.Folder());
            const SavedParts saved = SavedPartsOf(left, kFirstSerial);
            if (saved.bBlocks || saved.bMatrix) ++nWithSavedData;
            std::string strWhat;
            std::vector<std::pair<std::string, RunRecord>> otherRuns;
            for (const bool bBootFirmware : {true, false}) {
                const int nSerial = bBootFirmware ? kOtherInBootFirmware : kOtherInApplication;
                std::string strOther;
                const RunRecord run = bench.UpgradeAnother(OtherInstrument(procedure, nSerial, bBootFirmware), strOther);
                otherRuns.push_back({"serial " + std::to_string(nSerial), run});
                if (!strOther.empty()) strWhat += " serial " + std::to_string(nSerial) + ":" + strOther;
            }
            const std::string strLost = SavedDataLost(left, FilesUnder(bench.Folder()), kFirstSerial);
            if (!strLost.empty()) strWhat += " saved data of " + std::to_string(kFirstSerial) + " lost:" + strLost;

            while (!runs.back().bCompleted && runs.size() <= static_cast<size_t>(kFurtherRuns)) {
                runs.push_back(bench.RunAgain());
            }
            strWhat += bench.Shortcomings(before);
            if (!runs.back().bCompleted) strWhat += " no run completed;";
            if (bench.Instrument().KeptSettings() != procedure.line && RemembersSettings(runs.front())) {
                strWhat += " not at the settings it had before the first run;";
            }
            if (strWhat.empty()) {
                ++nRecovered;
                continue;
            }
            std::vector<std::pair<std::string, RunRecord>> named = Named(runs);
            named.insert(named.begin() + 1, otherRuns.begin(), otherRuns.end());
            failures.push_back(CutFailure(eKind, k, commands, strWhat, named));
        }
    }

    std::cout << "fault sweep with other instruments (" << procedure.pszName << "): " << nTried
              << " of " << commands.size() * std::size(kCutKinds) << " cut points tried, " << nWithSavedData << " of them leaving saved data; serials "
              << kOtherInBootFirmware << " (boot code) and " << kOtherInApplication
              << " (application firmware) upgraded after each; " << nRecovered
              << " ended with every instrument holding its own and the first recovered\n";
    for (const std::string& strFailure : failures) std::cout << "  " << strFailure << "\n";
    EXPECT_TRUE(failures.empty()) << failures.size() << " cut points end otherwise (listed above)";
}

// After the cut the instrument is found in its boot code (its application no longer valid): the
// program cannot read its serial number or calibration before the download, and must bring back
// its own saved data once the new firmware tells who it is. A cut that leaves it in its boot code
// anyway is the plain sweep's; a cut before anything was saved leaves nothing to bring back: the
// run must then say that it completed without calibration.
TEST_P(FaultSweepTest, EveryCutPointRecoversInTheBootCode)
{
    const SweepProcedure& procedure = GetParam();
    std::vector<std::string> commands;
    SimCalibration before;
    FindCutPoints(procedure, commands, before);
    if (HasFatalFailure()) return;

    int nTried = 0;
    int nRecovered = 0;
    int nLeftInBootCode = 0;   // the cut itself left it in its boot code
    int nNothingSaved = 0;     // no saved data anywhere: completed without calibration, as it must
    std::vector<std::string> failures;
    for (const CutKind eKind : kCutKinds) {
        for (size_t k = 1; k <= commands.size(); ++k) {
            if (!Sampled(eKind, k)) continue;
            CSweepBench bench(procedure, CutFaults(eKind, k));
            ++nTried;
            std::vector<RunRecord> runs{bench.FirstRun(ProgramEndsAt(eKind, k))};
            if (!bench.Instrument().HasApplication()) {
                ++nLeftInBootCode;
                continue;
            }
            const FolderFiles left = FilesUnder(bench.Folder());
            const SavedParts saved = SavedPartsOf(FilesUnder(bench.Folder()), kFirstSerial);

            bench.PutInBootFirmware();
            do {
                runs.push_back(bench.RunAgain());
            } while (!runs.back().bCompleted && runs.size() <= static_cast<size_t>(kFurtherRuns));

            // What was saved must be back; what the cut came before could not be saved (the
            // boot code gives no calibration), and with nothing saved the run must say so.
            const CSimInstrument& instrument = bench.Instrument();
            std::string strWhat;
            if (!runs.back().bCompleted) strWhat += " no run completed;";
            if (saved.bBlocks) strWhat += CalibrationDifference(CalibrationOf(instrument), before);
            if (saved.bMatrix && instrument.Matrix() != SimOptions().matrix) strWhat += " matrix differs;";
            if (!instrument.HasApplication() || instrument.FirmwareVersion() != kTarget) {
                strWhat += " not running the target firmware;";
            }
            const bool bSaved = saved.bBlocks || saved.bMatrix;
            if (!bSaved && runs.back().nEndStatus != EXIT_COMPLETED_WITHOUT_CALIBRATION) {
                strWhat += " nothing was saved, yet the run did not say it ended without calibration;";
            }
            if (strWhat.empty()) {
                ++(bSaved ? nRecovered : nNothingSaved);
                continue;
            }
            failures.push_back(CutFailure(eKind, k, commands, strWhat, Named(runs)));
        }
    }

    std::cout << "fault sweep in the boot code (" << procedure.pszName << "): " << nTried << " of "
              << commands.size() * std::size(kCutKinds) << " cut points tried, "
              << nLeftInBootCode << " left in the boot code by the cut (the plain sweep's), "
              << nTried - nLeftInBootCode << " put there: " << nRecovered << " recovered, " << nNothingSaved
              << " had nothing saved and completed without calibration\n";
    for (const std::string& strFailure : failures) std::cout << "  " << strFailure << "\n";
    EXPECT_TRUE(failures.empty()) << failures.size() << " cut points do not recover (listed above)";
}

INSTANTIATE_TEST_SUITE_P(FaultSweep, FaultSweepTest, ::testing::ValuesIn(kProcedures),
                         [](const ::testing::TestParamInfo<SweepProcedure>& info) { return info.param.pszName; });

} // namespace
