// Whole upgrades of the program itself against the simulated instrument, in virtual time: the
// configuration page (GetSystemConfiguration) and the upgrade page (RunUpgradeSequence) with
// the backup by either procedure, the download through the boot code, the restore of the
// blocks and of the matrix, and the end of the upgrade. The new firmware resets the
// calibration of these families on its first start; the instrument must end up holding the image, its calibration and its
// matrix at the session's rate, with both temporary files gone. Also an upgrade cut off in
// the download and the next run that restores the calibration from the files it left.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "session/CFirmliftApp.h"
#include "engine/DownloadFirmware.h"
#include "engine/RunUpgradeSequence.h"
#include "engine/SaveCalibration.h"
#include "engine/GetSystemConfiguration.h"
#include "sim/CSimInstrument.h"
#include "sim/MatrixFileText.h"
#include "sim/SimCalibrationLoss.h"
#include "support/CRecordingUserInterface.h"
#include "support/CScratchDirectory.h"
#include "support/CTestPlatformServices.h"
#include "support/LoopbackFixture.h"
#include "WholeUpgrade.h"
#include "support/ReadWholeFile.h"

namespace {

// The recording user interface with a hook on every activity text: a test acts on the
// instrument at a given point of the upgrade (the download starts, a block is restored).
class CHookedUserInterface : public CRecordingUserInterface {
public:
    void SetActivityText(const std::string& strText) override
    {
        CRecordingUserInterface::SetActivityText(strText);
        if (m_onActivity) m_onActivity(strText);
    }
    std::function<void(const std::string&)> m_onActivity;
};

bool StartsWith(const std::string& str, const std::string& strStart) { return str.rfind(strStart, 0) == 0; }

// The records of a backup file: number and data, in file order.
std::vector<std::pair<int, std::vector<uint8_t>>> BackupRecords(const std::vector<uint8_t>& backup)
{
    std::vector<std::pair<int, std::vector<uint8_t>>> records;
    size_t nPos = 0;
    while (nPos + 2 <= backup.size()) {
        const int nNumber = backup[nPos];
        const size_t n = backup[nPos + 1];
        if (nPos + 2 + n + 1 > backup.size()) {
            ADD_FAILURE() << "record of block " << nNumber << " cut short";
            break;
        }
        EXPECT_EQ(backup[nPos + 2 + n], 0x00) << "record of block " << nNumber << " ends with a zero byte";
        records.emplace_back(nNumber, std::vector<uint8_t>(backup.begin() + static_cast<ptrdiff_t>(nPos + 2),
                                                          backup.begin() + static_cast<ptrdiff_t>(nPos + 2 + n)));
        nPos += 2 + n + 1;
    }
    EXPECT_EQ(nPos, backup.size()) << "nothing follows the last record";
    return records;
}

class SimProtocolWalkTest : public LoopbackFixture {
protected:
    SimProtocolWalkTest()
        : m_platformScope(nullptr, nullptr, &m_hookedUi, &m_platform)
    {
        m_platform.m_strWorkingDirectory = m_tempDir.PathText();
        m_platform.m_strTempDirectory = m_tempDir.PathText() + "/";
        m_app.m_strUnit = "Keelmark";
        m_app.m_strModelName = "Keelmark";
    }

    // The configuration page of the program itself on the session, its temporary files in a
    // scratch directory; the refusal, empty on success. The session state it leaves is in m_app,
    // the captured matrix in the matrix backup file.
    std::string Configure(const WalkSession& session, uint8_t nRequiredBootMinor)
    {
        ApplyWalkSession(m_app, session, nRequiredBootMinor);
        return GetSystemConfiguration();
    }

    // The target version as the setup file gives it (text and parts).
    void SetTarget(const std::string& strVersion)
    {
        m_app.m_strVersion = strVersion;
        int nMajor = 0, nMinor = 0;
        EXPECT_EQ(std::sscanf(strVersion.c_str(), "%d.%d", &nMajor, &nMinor), 2);
        m_app.m_nVersionMajor = static_cast<uint8_t>(nMajor);
        m_app.m_nVersionMinor = static_cast<uint8_t>(nMinor);
    }

    // The image in the working directory, named as the setup file names it.
    void PutImage(const Image& image)
    {
        m_app.m_strFirmwareFile = m_tempDir.WriteFile("os.a0", image.strText);
    }

    // The upgrade page; true when it ended the process.
    bool RunUpgrade()
    {
        try {
            RunUpgradeSequence();
        } catch (const CProcessEnded&) {
            return true;
        }
        return false;
    }

    // The backup file as the download starts, and the instrument's calibration as the restore
    // starts (the new firmware has reset it by then).
    void WatchTheUpgrade()
    {
        m_hookedUi.m_onActivity = [this](const std::string& strText) {
            if (StartsWith(strText, "Upgrading firmware.")) m_backupAtDownload = FileBytes(m_app.m_strCalFilePath);
            if (StartsWith(strText, "Restoring Calibration") && !m_calibrationAtRestore) {
                m_calibrationAtRestore = CalibrationNow();
            }
        };
    }

    static std::vector<uint8_t> FileBytes(const std::string& strPath) { return ReadWholeFileBytes(strPath); }

    std::string MatrixFileText() const { return ReadWholeFile(m_app.m_strXformFilePath); }

    bool TemporaryFilesGone() const
    {
        return !std::filesystem::exists(m_app.m_strCalFilePath) && !std::filesystem::exists(m_app.m_strXformFilePath);
    }

    // Everything the instrument keeps of its calibration (see SimCalibration).
    using Calibration = SimCalibration;
    Calibration CalibrationNow() const { return CalibrationOf(*m_pSim); }

    void Start(const SimOptions& options)
    {
        m_pSim = std::make_unique<CSimInstrument>(m_clock, options);
        m_pSim->Attach(m_line);
    }

    // The flash holds exactly the image's data, and the entry of its end record.
    void ExpectFlashHolds(const Image& image)
    {
        const CSimFlashImage& flash = m_pSim->Flash();
        size_t nBytes = 0;
        for (const ImageLine& line : image.lines) {
            EXPECT_EQ(flash.Read(line.nAddress, line.data.size()), line.data) << std::hex << line.nAddress;
            nBytes += line.data.size();
        }
        EXPECT_EQ(flash.ByteCount(), nBytes);
        EXPECT_EQ(flash.EntryAddress(), image.nEntry);
    }

    int NotesOf(const std::string& strNote) const
    {
        int n = 0;
        for (const SimTranscriptEntry& entry : m_pSim->Transcript().Entries()) {
            if (entry.eKind == SimTranscriptEntry::ENTRY_EVENT && entry.strNote == strNote) ++n;
        }
        return n;
    }

    int Occurrences(const std::string& strPart) const
    {
        const std::string strReceived = m_pSim->Transcript().ReceivedText();
        int n = 0;
        for (size_t nPos = strReceived.find(strPart); nPos != std::string::npos; nPos = strReceived.find(strPart, nPos + 1)) ++n;
        return n;
    }

    // No byte of the upgrade reached the instrument as line noise.
    void ExpectNoGarbledCommands() const
    {
        for (const SimTranscriptEntry& entry : m_pSim->Transcript().Entries()) {
            if (entry.eKind != SimTranscriptEntry::ENTRY_RECEIVED || !entry.bGarbled) continue;
            ADD_FAILURE() << "garbled at " << entry.tMs << " ms: " << SimEscapeBytes(entry.bytes);
        }
    }

    void WalkFamily16Upgrade(uint32_t nReplyDelayMs);
    void WalkFamily8Upgrade(int nDropOutAfterWrite);

    CScratchDirectory m_tempDir;
    CTestPlatformServices m_platform;
    CHookedUserInterface m_hookedUi;
    CRuntimeScope m_platformScope;
    CFirmliftApp m_app;
    std::unique_ptr<CSimInstrument> m_pSim;
    std::vector<uint8_t> m_backupAtDownload;
    std::optional<Calibration> m_calibrationAtRestore;
};

void SimProtocolWalkTest::WalkFamily16Upgrade(uint32_t nReplyDelayMs)
{
    // A family-16 instrument at 16.03 kept at 115200 baud with two stop bits; the image carries
    // 16.31 and boot code 1.13 (the instrument has 1.12, so the boot code is loaded too).
    SimOptions options;
    options.nReplyDelayMs = nReplyDelayMs;
    options.firmware = {16, 3};
    options.line = {115200, 8, 0, 2};
    options.loadedFirmware = {16, 31};
    options.loadedBoot = {1, 13};
    Start(options);
    const Calibration before = CalibrationNow();
    const std::vector<uint8_t> block15 = *m_pSim->Nvram().NumberedBlock(15);
    const std::vector<uint8_t> block17 = *m_pSim->Nvram().NumberedBlock(17);

    WalkSession session;
    session.nBaudRate = 115200;
    session.nStopBits = 2;

    // Configuration page: the listing and the matrix (family 16 is of kind 1).
    ASSERT_EQ(Configure(session, 13), "");
    EXPECT_EQ(m_app.m_bBootCodeMode, 0);
    EXPECT_EQ(m_app.m_nUnitMajor, 16);
    EXPECT_EQ(m_app.m_nUnitMinor, 3);
    EXPECT_EQ(m_app.m_nUnitBootMajor, 1);
    EXPECT_EQ(m_app.m_nUnitBootMinor, 12);
    EXPECT_EQ(m_app.m_bSaveCalibrationAlt, 1);  // minor 3 is below 8
    EXPECT_EQ(m_app.m_bLoadBootCode, 1);        // boot 1.13 required, 1.12 found
    EXPECT_EQ(MatrixFileText(), ::MatrixFileText(options.matrix));

    // Upgrade page.
    const Image image = MakeImage();
    PutImage(image);
    WatchTheUpgrade();
    EXPECT_FALSE(RunUpgrade());
    EXPECT_TRUE(m_hookedUi.Errors().empty()) << m_hookedUi.Errors().front();
    EXPECT_TRUE(m_hookedUi.Questions().empty());
    EXPECT_EQ(m_hookedUi.TextsOf("SetUnitLine"), std::vector<std::string>{"Updating Keelmark 16.03 with Keelmark 16.31."});

    // The backup read blocks 15 and 17 by number.
    const auto records = BackupRecords(m_backupAtDownload);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0], (std::pair<int, std::vector<uint8_t>>{15, block15}));
    EXPECT_EQ(records[1], (std::pair<int, std::vector<uint8_t>>{17, block17}));
    EXPECT_EQ(m_backupAtDownload.size(), 19u + 9u);

    ExpectFlashHolds(image);
    EXPECT_EQ(NotesOf("loader started (with boot code)"), 1);
    ASSERT_TRUE(m_calibrationAtRestore.has_value());
    EXPECT_FALSE(m_calibrationAtRestore->Holds(before)) << "the new firmware reset the calibration";
    EXPECT_TRUE(CalibrationNow().Holds(before)) << "the calibration is back, byte for byte: " << CalibrationNow();
    EXPECT_EQ(m_pSim->BlockWritesAccepted(), 2);
    EXPECT_EQ(NotesOf("matrix stored"), 1);
    EXPECT_EQ(m_pSim->Matrix(), options.matrix);
    EXPECT_TRUE(TemporaryFilesGone());
    EXPECT_TRUE(m_pSim->HasApplication());
    EXPECT_EQ(m_pSim->FirmwareVersion(), (SimVersion{16, 31}));
    EXPECT_EQ(m_pSim->BootVersion(), (SimVersion{1, 13}));
    // The fixed "CB811" of the engine leaves one stop bit; the session records it.
    EXPECT_EQ(m_pSim->KeptSettings(), (CommLineSettings{115200, 8, 0, 0}));
    EXPECT_EQ(m_app.m_nStopBits, 0);
    EXPECT_EQ(m_pSim->Mode(), MODE_ASLEEP);  // powered down by "CZ"
    ExpectNoGarbledCommands();

    // Woken again, it reports the loaded versions (and nothing needs loading any more).
    m_app.m_serial.Close();
    session.nStopBits = 0;
    ASSERT_EQ(Configure(session, 13), "");
    EXPECT_EQ(m_app.m_nUnitMajor, 16);
    EXPECT_EQ(m_app.m_nUnitMinor, 31);
    EXPECT_EQ(m_app.m_nUnitBootMinor, 13);
    EXPECT_EQ(m_app.m_bSaveCalibrationAlt, 0);
    EXPECT_EQ(m_pSim->Mode(), MODE_APPLICATION);
}

TEST_F(SimProtocolWalkTest, Family16UpgradeWithNumberedBlockBackup) { WalkFamily16Upgrade(2); }

// Every reply 900 ms late: within all of the program's waits, and the block writes still go
// through although their data follow the number's acknowledge that late.
TEST_F(SimProtocolWalkTest, Family16UpgradeWithASlowInstrument) { WalkFamily16Upgrade(900); }

void SimProtocolWalkTest::WalkFamily8Upgrade(int nDropOutAfterWrite)
{
    // A family-8 instrument at 8.20 and 38400 baud whose wake-up report names a failed
    // temperature offset; the image carries 16.31.
    SimOptions options;
    if (nDropOutAfterWrite > 0) options.faults.push_back({SimFault::FAULT_LEAVE_ENGINEERING, "", nDropOutAfterWrite, 0});
    options.firmware = {8, 20};
    options.line = {38400, 8, 0, 0};
    options.eBanner = BANNER_TEMP_OFFSET;
    options.loadedFirmware = {16, 31};
    Start(options);
    const Calibration before = CalibrationNow();

    WalkSession session;
    session.nBaudRate = 38400;
    ASSERT_EQ(Configure(session, 12), "");
    EXPECT_EQ(m_app.m_nUnitMajor, 8);
    EXPECT_EQ(m_app.m_nUnitMinor, 20);
    EXPECT_EQ(m_app.m_bSaveCalibration, 1);  // into 16: the block search
    EXPECT_EQ(m_app.m_bLoadBootCode, 1);     // family 8 at minor 22 or below
    EXPECT_EQ(MatrixFileText(), ::MatrixFileText(options.matrix));

    const Image image = MakeImage();
    PutImage(image);
    WatchTheUpgrade();
    EXPECT_FALSE(RunUpgrade());
    EXPECT_TRUE(m_hookedUi.Errors().empty()) << m_hookedUi.Errors().front();

    // The block search found every required block; each record holds the block as kept.
    const auto records = BackupRecords(m_backupAtDownload);
    std::vector<std::pair<int, size_t>> lengths;
    for (const auto& [nNumber, data] : records) lengths.emplace_back(nNumber, data.size());
    EXPECT_EQ(lengths, (std::vector<std::pair<int, size_t>>{
                           {1, 92}, {2, 125}, {3, 124}, {4, 122}, {12, 123}, {13, 121}, {14, 120}, {15, 116}}));

    ExpectFlashHolds(image);
    ASSERT_TRUE(m_calibrationAtRestore.has_value());
    EXPECT_FALSE(m_calibrationAtRestore->Holds(before)) << "the new firmware reset the calibration";
    EXPECT_TRUE(CalibrationNow().Holds(before)) << "the calibration is back, byte for byte: " << CalibrationNow();
    EXPECT_EQ(m_pSim->BlockWritesAccepted(), static_cast<int>(records.size()));
    EXPECT_EQ(NotesOf("fault: engineering mode left after a block write"), nDropOutAfterWrite > 0 ? 1 : 0);
    EXPECT_EQ(NotesOf("matrix stored"), 1);
    EXPECT_EQ(m_pSim->Matrix(), options.matrix);
    EXPECT_TRUE(TemporaryFilesGone());
    EXPECT_EQ(m_pSim->FirmwareVersion(), (SimVersion{16, 31}));
    EXPECT_EQ(m_pSim->KeptSettings(), (CommLineSettings{38400, 8, 0, 0}));
    EXPECT_EQ(m_pSim->Mode(), MODE_ASLEEP);
    // The report named the failed temperature offset: "&k 0.00" between "CK" and "CR1".
    EXPECT_EQ(Occurrences("&k 0.00\rCR1\rCK\r"), 1);
    // Each restored block has its line under the restore's heading.
    const std::vector<std::string> activities = m_hookedUi.TextsOf("SetActivityText");
    EXPECT_NE(std::find(activities.begin(), activities.end(),
                        "Restoring Calibration Information to Keelmark\n    Beam Data restored to NVRAM.\n"),
              activities.end());
    ExpectNoGarbledCommands();
}

TEST_F(SimProtocolWalkTest, Family8UpgradeWithBlockSearchBackupAndMatrix) { WalkFamily8Upgrade(0); }

// The instrument drops out of engineering mode after the third block: the "%" after that
// record does not come, and the break, the prompt and the re-entry without "Y" let the
// remaining blocks be written.
TEST_F(SimProtocolWalkTest, Family8RestoreReentersEngineeringModeAfterADropOut) { WalkFamily8Upgrade(3); }

TEST_F(SimProtocolWalkTest, UpgradeWithoutTheRestoreLeavesTheCalibrationLost)
{
    // The program's backup and download without its restore: the instrument ends with the new
    // firmware, factory blocks and the nominal matrix, whatever the files hold.
    SimOptions options;
    options.firmware = {16, 3};
    options.loadedFirmware = {16, 31};
    Start(options);
    const Calibration before = CalibrationNow();
    ASSERT_EQ(Configure(WalkSession{}, 12), "");
    EXPECT_EQ(MatrixFileText(), ::MatrixFileText(options.matrix));
    SaveCalibrationByBlockRead();
    EXPECT_EQ(BackupRecords(FileBytes(m_app.m_strCalFilePath)).size(), 2u);
    const Image image = MakeImage();
    PutImage(image);
    DownloadFirmware(m_app.m_strFirmwareFile);
    ExpectFlashHolds(image);

    EXPECT_EQ(m_pSim->FirmwareVersion(), (SimVersion{16, 31}));
    EXPECT_FALSE(CalibrationNow().Holds(before));
    EXPECT_EQ(m_pSim->Nvram().NumberedBlock(15), std::vector<uint8_t>(16, 0x00));
    EXPECT_EQ(m_pSim->Nvram().NumberedBlock(17), std::vector<uint8_t>(6, 0x00));
    EXPECT_EQ(m_pSim->Matrix(), kSimNominalMatrix);
    EXPECT_EQ(NotesOf("calibration lost: parameter blocks and matrix reset"), 1);
}

TEST_F(SimProtocolWalkTest, ConfigurationReadProbesForTheBootFirmwareOnlyWithoutTheBanner)
{
    const struct {
        SimBanner eBanner;
        bool bBanner;
    } cases[] = {{BANNER_NORMAL, true}, {BANNER_ERROR, true}, {BANNER_CAPITALS, true}, {BANNER_NO_MAKER, false}};
    for (const auto& c : cases) {
        SimOptions options;
        options.eBanner = c.eBanner;
        Start(options);
        EXPECT_EQ(Configure(WalkSession{}, 12), "") << c.eBanner;
        // The application firmware never answers the probe: the listing is read after it.
        EXPECT_EQ(m_app.m_bBootCodeMode, 0) << c.eBanner;
        EXPECT_EQ(m_app.m_nUnitMajor, 16) << c.eBanner;
        const std::string strReceived = m_pSim->Transcript().ReceivedText();
        const std::string strProbes = c.bBanner ? "" : std::string("\r\0\r\0\r\0", 6);
        EXPECT_EQ(strReceived, strProbes + "PS0\nPS3\n") << c.eBanner;
    }
}

TEST_F(SimProtocolWalkTest, BootFirmwareUpgrade)
{
    // No complete application: the instrument runs its boot code at 9600 and is found by the
    // probe; nothing of any instrument is saved, so the user is asked before the image is
    // loaded without the boot code, and the run ends as completed without calibration.
    SimOptions options;
    options.bBootFirmware = true;
    options.loadedFirmware = {16, 31};
    Start(options);

    m_app.m_bBootCodeMode = 1;  // as the connection found it, at 9600
    ASSERT_EQ(Configure(WalkSession{}, 12), "");
    EXPECT_EQ(m_app.m_bBootCodeMode, 1);
    EXPECT_EQ(m_pSim->Transcript().ReceivedText(), std::string("\r\0", 2));

    const Image image = MakeImage();
    PutImage(image);
    m_hookedUi.ScriptAnswers({true});
    EXPECT_FALSE(RunUpgrade());
    EXPECT_TRUE(m_hookedUi.Errors().empty());
    ASSERT_EQ(m_hookedUi.Questions().size(), 1u) << "the unit's 0.00 is never up to date";
    EXPECT_NE(m_hookedUi.Questions()[0].find("Load the firmware without a calibration?"), std::string::npos);
    EXPECT_EQ(m_app.m_nEndStatus, EXIT_COMPLETED_WITHOUT_CALIBRATION);
    EXPECT_EQ(m_app.m_nSerialNumber, 4471) << "told by the new firmware";
    EXPECT_EQ(m_hookedUi.TextsOf("SetUnitLine"), std::vector<std::string>{"Updating Unit in Boot Code with Keelmark 16.31."});
    ExpectFlashHolds(image);
    EXPECT_EQ(NotesOf("loader started"), 1);
    EXPECT_TRUE(m_pSim->HasApplication());
    EXPECT_EQ(m_pSim->FirmwareVersion(), (SimVersion{16, 31}));
    EXPECT_EQ(m_pSim->KeptSettings(), (CommLineSettings{9600, 8, 0, 0}));
    EXPECT_EQ(m_pSim->Mode(), MODE_ASLEEP);
    EXPECT_EQ(Occurrences("@E\r"), 0) << "nothing to restore";
    ExpectNoGarbledCommands();
}

TEST_F(SimProtocolWalkTest, UpToDateInstrumentDeclinedStillGetsTheClosingCommandsOfTheSession)
{
    // The unit runs the target already and the user declines the download: the closing
    // configuration commands and the session's closing command by target version still go.
    struct Case {
        const char* szTarget;
        bool bAf;
        SimMode eFinal;
        const char* szLast;   // the last command the instrument received
    };
    const Case cases[] = {
        {"53.21", true, MODE_ASLEEP, "CZ\r"},
        {"30.05", false, MODE_APPLICATION, "CG\r"},
        {"11.20", true, MODE_APPLICATION, "PS0\n"},   // no closing command after the read-back
    };
    for (const Case& c : cases) {
        SimOptions options;
        options.eBanner = BANNER_TEMP_OFFSET;
        int nMajor = 0, nMinor = 0;
        ASSERT_EQ(std::sscanf(c.szTarget, "%d.%d", &nMajor, &nMinor), 2);
        options.firmware = {static_cast<uint8_t>(nMajor), static_cast<uint8_t>(nMinor)};
        Start(options);
        m_app.m_serial.SetPortName("COM1");
        m_app.m_nUnitMajor = static_cast<uint8_t>(nMajor);
        m_app.m_nUnitMinor = static_cast<uint8_t>(nMinor);
        SetTarget(c.szTarget);
        m_app.m_bSendAfSequence = c.bAf;
        m_hookedUi.ScriptAnswers({false});
        const size_t nQuestions = m_hookedUi.Questions().size();
        EXPECT_FALSE(RunUpgrade()) << c.szTarget;
        ASSERT_EQ(m_hookedUi.Questions().size(), nQuestions + 1) << c.szTarget;
        EXPECT_EQ(m_hookedUi.Questions().back(), "The firmware is up to date. \n\nUpgrade anyway?");
        m_clock.Sleep(1000);  // the reply to the last command has come
        const std::string strReceived = m_pSim->Transcript().ReceivedText();
        EXPECT_EQ(strReceived.find("AF\rC\rB\r") != std::string::npos, c.bAf) << c.szTarget;
        EXPECT_NE(strReceived.find("&k 0.00\rCR1\rCK\r"), std::string::npos) << c.szTarget;
        EXPECT_EQ(strReceived.substr(strReceived.size() - std::string(c.szLast).size()), c.szLast) << c.szTarget;
        EXPECT_EQ(m_pSim->Mode(), c.eFinal) << c.szTarget;
        EXPECT_EQ(m_pSim->RecordsAccepted(), 0) << c.szTarget;
        m_app.m_serial.Close();
        ExpectNoGarbledCommands();
    }
}

TEST_F(SimProtocolWalkTest, EveryFamilyThatNeedsABackupGetsItsCalibrationBack)
{
    // Block search for the families 8 and 9, block read for 10 and 16, at several rates and
    // line settings; the new firmware starts with the saved blocks cleared.
    struct Case {
        SimVersion firmware;
        CommLineSettings line;
        bool bSearch;
    };
    const Case cases[] = {
        {{9, 5}, {57600, 8, 1, 0}, true},
        {{8, 30}, {1200, 8, 0, 2}, true},
        {{10, 7}, {4800, 8, 2, 0}, false},
        {{16, 7}, {9600, 8, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.firmware.nMajor) + "." + std::to_string(c.firmware.nMinor));
        SimOptions options;
        options.firmware = c.firmware;
        options.line = c.line;
        options.loadedFirmware = {16, 31};
        Start(options);
        const Calibration before = CalibrationNow();
        m_app.m_bVariation101 = 1;   // whatever the compatibility matrix says of these
        WalkSession session;
        session.nBaudRate = c.line.nBaudRate;
        session.nParity = c.line.nParity;
        session.nStopBits = c.line.nStopBits;
        ASSERT_EQ(Configure(session, 12), "");
        EXPECT_EQ(m_app.m_bSaveCalibration, c.bSearch ? 1 : 0);
        EXPECT_EQ(m_app.m_bSaveCalibrationAlt, c.bSearch ? 0 : 1);
        const Image image = MakeImage();
        PutImage(image);
        m_hookedUi = CHookedUserInterface();
        WatchTheUpgrade();
        EXPECT_FALSE(RunUpgrade());
        EXPECT_TRUE(m_hookedUi.Errors().empty()) << m_hookedUi.Errors().front();
        EXPECT_FALSE(BackupRecords(m_backupAtDownload).empty());
        ExpectFlashHolds(image);
        EXPECT_TRUE(CalibrationNow().Holds(before)) << "the calibration is back, byte for byte: " << CalibrationNow();
        EXPECT_TRUE(TemporaryFilesGone());
        EXPECT_EQ(m_pSim->KeptSettings(), (CommLineSettings{c.line.nBaudRate, 8, 0, 0}));
        EXPECT_EQ(m_app.m_nParity, 0);
        ExpectNoGarbledCommands();
        m_app.m_serial.Close();
    }
}

TEST_F(SimProtocolWalkTest, BackupFileThatCannotBeDeletedIsReportedAndTheUpgradeGoesOn)
{
    SimOptions options;
    options.firmware = {16, 3};
    options.loadedFirmware = {16, 31};
    Start(options);
    ASSERT_EQ(Configure(WalkSession{}, 12), "");
    PutImage(MakeImage());
    // Once the first block is back in the instrument, something takes the backup file's place
    // that cannot be deleted.
    m_hookedUi.m_onActivity = [this](const std::string& strText) {
        if (strText.find("restored to NVRAM.") == std::string::npos || std::filesystem::is_directory(m_app.m_strCalFilePath)) return;
        std::filesystem::remove(m_app.m_strCalFilePath);
        std::filesystem::create_directories(m_app.m_strCalFilePath + "/held");
    };
    EXPECT_FALSE(RunUpgrade());
    ASSERT_EQ(m_hookedUi.Errors().size(), 1u);
    EXPECT_TRUE(StartsWith(m_hookedUi.Errors()[0], "The temporary file " + m_app.m_strCalFilePath + " could not be deleted: "))
        << m_hookedUi.Errors()[0];
    // The matrix, the read-back and the closing commands still follow.
    EXPECT_EQ(NotesOf("matrix stored"), 1);
    EXPECT_FALSE(std::filesystem::exists(m_app.m_strXformFilePath));
    EXPECT_EQ(Occurrences("CR1\rCK\rPS0\n"), 1);
    EXPECT_TRUE(m_app.m_bUpgradeCompleted);
    const std::string strReceived = m_pSim->Transcript().ReceivedText();
    EXPECT_EQ(strReceived.substr(strReceived.size() - 3), "CZ\r");
}

TEST_F(SimProtocolWalkTest, VersionTextsThatDifferOnlyInWritingStillLoadWithoutAQuestion)
{
    // The setup file writes 16.3; the instrument's 16.3 reads as 16.03: not the same text.
    SimOptions options;
    options.firmware = {16, 3};
    options.loadedFirmware = {16, 3};
    Start(options);
    m_app.m_serial.SetPortName("COM1");
    m_app.m_nUnitMajor = 16;
    m_app.m_nUnitMinor = 3;
    SetTarget("16.3");
    const Image image = MakeImage();
    PutImage(image);
    EXPECT_FALSE(RunUpgrade());
    EXPECT_TRUE(m_hookedUi.Questions().empty());
    EXPECT_EQ(m_hookedUi.TextsOf("SetUnitLine"), std::vector<std::string>{"Updating Keelmark 16.03 with Keelmark 16.3."});
    ExpectFlashHolds(image);

    // A one-digit major is padded with a blank.
    m_hookedUi = CHookedUserInterface();
    m_app.m_nUnitMajor = 8;
    m_app.m_nUnitMinor = 5;
    SetTarget("8.05");
    m_hookedUi.ScriptAnswers({false});
    // The instrument here runs 16.03 all along: the read-back does not let that pass as done.
    EXPECT_TRUE(RunUpgrade());
    EXPECT_EQ(m_hookedUi.TextsOf("SetUnitLine"), std::vector<std::string>{"Updating Keelmark  8.05 with Keelmark 8.05."});
    EXPECT_EQ(m_hookedUi.Questions().size(), 1u);
    ASSERT_EQ(m_hookedUi.Errors().size(), 1u);
    EXPECT_NE(m_hookedUi.Errors()[0].find("    the firmware version (16.03, not 8.05)\n"), std::string::npos)
        << m_hookedUi.Errors()[0];
}

// ---- An upgrade cut off in the download, and the next run ------------------------------------

TEST_F(SimProtocolWalkTest, CalibrationSurvivesADownloadCutOffAndComesBackOnTheNextRun)
{
    struct Case {
        const char* pszWhat;
        SimFault fault;
        bool bPowerCycledByUser;   // the instrument went silent: the user cycles its power
    };
    const Case cases[] = {
        {"power lost in the download", {SimFault::FAULT_POWER_CYCLE, "RECORD", 5, 0}, false},
        {"instrument silent in the download", {SimFault::FAULT_SILENCE, "RECORD", 5, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        // Run 1: a family-8 instrument, block search and matrix; the download is cut off.
        SimOptions options;
        options.firmware = {8, 20};
        options.line = {19200, 8, 0, 0};
        options.loadedFirmware = {16, 31};
        options.faults.push_back(c.fault);
        Start(options);
        const Calibration before = CalibrationNow();
        m_app.m_bBootCodeMode = 0;
        WalkSession session;
        session.nBaudRate = 19200;
        ASSERT_EQ(Configure(session, 12), "");
        const Image image = MakeImage();
        PutImage(image);
        m_hookedUi = CHookedUserInterface();
        WatchTheUpgrade();
        EXPECT_TRUE(RunUpgrade()) << "the download fails and ends the program";
        ASSERT_EQ(m_hookedUi.Errors().size(), 1u);
        EXPECT_TRUE(StartsWith(m_hookedUi.Errors()[0], "Invalid response received from ADCP:\n")) << m_hookedUi.Errors()[0];
        // The blocks are reset by the new firmware's first start, which an unfinished download
        // never reaches.
        EXPECT_TRUE(CalibrationNow().Holds(before)) << "the calibration is still there";
        const std::vector<uint8_t> backup = FileBytes(m_app.m_strCalFilePath);
        const std::string strMatrix = MatrixFileText();
        EXPECT_FALSE(backup.empty());
        EXPECT_EQ(strMatrix, ::MatrixFileText(options.matrix));

        // Run 2: the instrument is in its boot code at 9600; the program is started again.
        m_app.m_serial.Close();
        if (c.bPowerCycledByUser) m_pSim->PowerCycle();
        EXPECT_EQ(m_pSim->Mode(), MODE_BOOT_CODE);
        m_app.m_bBootCodeMode = 1;
        session.nBaudRate = 9600;
        ASSERT_EQ(Configure(session, 12), "");
        EXPECT_EQ(m_app.m_bSaveCalibration + m_app.m_bSaveCalibrationAlt, 0);
        EXPECT_EQ(FileBytes(m_app.m_strCalFilePath), backup) << "the configuration page leaves the backup alone";
        m_hookedUi = CHookedUserInterface();
        m_hookedUi.ScriptAnswers({true, true});
        EXPECT_FALSE(RunUpgrade());
        EXPECT_TRUE(m_hookedUi.Errors().empty()) << m_hookedUi.Errors()[0];
        // The boot firmware cannot tell whose it is: both files are offered naming the
        // instrument they were saved from.
        ASSERT_EQ(m_hookedUi.Questions().size(), 2u);
        EXPECT_TRUE(StartsWith(m_hookedUi.Questions()[0],
                               "A temporary calibration data file from an incomplete upgrade was found.\n"
                               "It was saved from the instrument with serial number 4471, on "));
        EXPECT_TRUE(StartsWith(m_hookedUi.Questions()[1],
                               "A temporary instrument transformation data file from an incomplete upgrade was found.\n"
                               "It was saved from the instrument with serial number 4471, on "));
        EXPECT_TRUE(m_app.m_bUpgradeCompleted);
        ExpectFlashHolds(image);
        EXPECT_TRUE(CalibrationNow().Holds(before)) << "the calibration is back, byte for byte: " << CalibrationNow();
        EXPECT_EQ(m_pSim->Matrix(), options.matrix);
        EXPECT_TRUE(TemporaryFilesGone());
        EXPECT_EQ(m_pSim->FirmwareVersion(), (SimVersion{16, 31}));
    }
}

TEST_F(SimProtocolWalkTest, BackupOfAFailedRestoreIsOfferedBeforeANewBackupWouldReplaceIt)
{
    // Run 1: a family-10 instrument moves from 10.05 to 10.08; the instrument goes silent at
    // the first block write, so the restore ends with the calibration still in its file.
    SimOptions options;
    options.firmware = {10, 5};
    options.loadedFirmware = {10, 8};
    options.faults.push_back({SimFault::FAULT_SILENCE, "W", 1, 0});
    Start(options);
    const Calibration before = CalibrationNow();
    m_app.m_bVariation101 = 1;
    WalkSession session;
    session.strTargetVersion = "10.08";
    ASSERT_EQ(Configure(session, 12), "");
    ASSERT_EQ(m_app.m_bSaveCalibrationAlt, 1);
    PutImage(MakeImage());
    WatchTheUpgrade();
    EXPECT_TRUE(RunUpgrade());
    ASSERT_EQ(m_hookedUi.Errors().size(), 1u);
    EXPECT_TRUE(StartsWith(m_hookedUi.Errors()[0], "An error occured trying to restore Feature Data to the NVRAM\n"));
    const std::vector<uint8_t> backup = FileBytes(m_app.m_strCalFilePath);
    ASSERT_EQ(backup, m_backupAtDownload);

    // Run 2: the instrument, powered again, runs 10.08 and still needs a backup. The earlier
    // file holds its calibration, the instrument the new firmware's reset blocks: the user keeps the file
    // (and declines loading the same firmware again), and the file goes back.
    m_app.m_serial.Close();
    m_pSim->PowerCycle();
    ASSERT_EQ(Configure(session, 12), "");
    ASSERT_EQ(m_app.m_bSaveCalibrationAlt, 1);
    m_hookedUi = CHookedUserInterface();
    m_hookedUi.ScriptAnswers({true, false});
    EXPECT_FALSE(RunUpgrade());
    EXPECT_TRUE(m_hookedUi.Errors().empty());
    ASSERT_EQ(m_hookedUi.Questions().size(), 2u);
    EXPECT_TRUE(StartsWith(m_hookedUi.Questions()[0], "A temporary calibration data file from an incomplete upgrade"));
    EXPECT_EQ(m_hookedUi.Questions()[1], "The firmware is up to date. \n\nUpgrade anyway?");
    EXPECT_TRUE(CalibrationNow().Holds(before)) << "the calibration is back, byte for byte: " << CalibrationNow();
    EXPECT_TRUE(TemporaryFilesGone());
}

TEST_F(SimProtocolWalkTest, LeftOverDataIsNeverDeletedNorCrossedToAnotherInstrument)
{
    // A backup and a matrix file from an earlier run, offered after the download of an
    // instrument that needs no backup of its own (16.31 to 16.31).
    const std::string strBackup = std::string("\x0F\x10", 2) + std::string(16, '\x21') + std::string(1, '\0');
    const struct Case {
        const char* pszWhat;
        std::string strOwner;          // the owner file beside both; empty for none
        std::string strCalibration;    // the backup file's bytes
        std::vector<QuestionAnswer> answers;
        int nQuestions;
        bool bEnds;                    // the run ends before it completes
        int nExitStatus;
        bool bKeptInPlace;             // both files still under their usual names
        const char* pszSetAsidePrefix; // where the backup went otherwise
    } cases[] = {
        {"declined", "", strBackup, {ANSWER_NO, ANSWER_NO}, 2, false, -1, false, "quorva_flash.tmp.kept-"},
        {"no answer (end of input, Ctrl-C)", "", strBackup, {ANSWER_NONE}, 1, true, EXIT_CANCELLED, true, ""},
        {"of another instrument", "Serial Number=9999\nSaved=2026-12-01 10:00 UTC\n", strBackup, {}, 0, false, -1,
         false, "quorva_flash.tmp.sn9999"},
        {"empty backup", "", "", {ANSWER_NO}, 1, false, -1, false, "quorva_flash.tmp.kept-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        CScratchDirectory dir;
        m_platform.m_strTempDirectory = dir.PathText() + "/";
        SimOptions options;
        options.firmware = {16, 31};
        options.loadedFirmware = {16, 31};
        Start(options);
        m_hookedUi = CHookedUserInterface();
        m_app.m_strCalFilePath = dir / "quorva_flash.tmp";
        m_app.m_strXformFilePath = dir / "quorva_xform.tmp";
        dir.WriteFile("quorva_flash.tmp", c.strCalibration);
        dir.WriteFile("quorva_xform.tmp", ::MatrixFileText(options.matrix));
        if (!c.strOwner.empty()) {
            dir.WriteFile("quorva_flash.tmp.id", c.strOwner);
            dir.WriteFile("quorva_xform.tmp.id", c.strOwner);
        }
        m_app.m_serial.SetPortName("COM1");
        m_app.m_nSerialNumber = 4471;
        m_app.m_nUnitMajor = 16;
        m_app.m_nUnitMinor = 30;
        m_app.m_bUpgradeCompleted = false;
        SetTarget("16.31");
        PutImage(MakeImage());
        for (const QuestionAnswer eAnswer : c.answers) {
            if (eAnswer == ANSWER_NONE) m_hookedUi.ScriptNoAnswer();
            else m_hookedUi.ScriptAnswers({eAnswer == ANSWER_YES});
        }

        EXPECT_EQ(RunUpgrade(), c.bEnds);
        EXPECT_EQ(m_hookedUi.ExitStatus(), c.nExitStatus);
        EXPECT_EQ(m_hookedUi.Questions().size(), static_cast<size_t>(c.nQuestions));
        EXPECT_EQ(m_app.m_bUpgradeCompleted, !c.bEnds);
        // Nothing of the saved data reached the instrument.
        EXPECT_EQ(Occurrences("&V"), 0);
        EXPECT_EQ(m_pSim->BlockWritesAccepted(), 0);
        // Every byte is still on the disk, in place or set aside.
        const std::string strCalibrationPath =
            c.bKeptInPlace ? dir / "quorva_flash.tmp" : dir / dir.NamesStartingWith(c.pszSetAsidePrefix).at(0);
        const std::vector<uint8_t> kept = FileBytes(strCalibrationPath);
        EXPECT_EQ(std::string(kept.begin(), kept.end()), c.strCalibration);
        EXPECT_EQ(std::filesystem::exists(dir / "quorva_flash.tmp"), c.bKeptInPlace);
        EXPECT_EQ(dir.NamesStartingWith("quorva_xform.tmp").size(), c.strOwner.empty() ? 1u : 2u);
        m_app.m_serial.Close();
    }
}

} // namespace
