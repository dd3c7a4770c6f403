// Whole upgrades walked against the simulated instrument with the program's own byte sequences
// on its byte-level port, in virtual time: configuration read, matrix capture, backup by either
// procedure, download through the boot code, restore of the blocks and of the matrix, and the
// end of the upgrade. Every wait of the healthy exchange must be satisfied, and the instrument
// must end up holding the image, its calibration and its matrix at the session's rate.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "CWalkProgram.h"
#include "app/CFirmliftApp.h"
#include "identification/GetSystemConfiguration.h"
#include "sim/CSimInstrument.h"
#include "support/CScratchDirectory.h"
#include "support/CTestPlatformServices.h"
#include "support/LoopbackFixture.h"

namespace {

// One data line of the image: its address and bytes.
struct ImageLine {
    uint32_t nAddress;
    std::vector<uint8_t> data;
};

std::string SRecordLine(int nType, uint32_t nAddress, int nAddressBytes, const std::vector<uint8_t>& data)
{
    const unsigned nCount = static_cast<unsigned>(nAddressBytes) + static_cast<unsigned>(data.size()) + 1;
    char sz[8];
    std::snprintf(sz, sizeof sz, "S%d%02X", nType, nCount);
    std::string strLine = sz;
    unsigned nSum = nCount;
    auto hex = [&](uint8_t b) {
        std::snprintf(sz, sizeof sz, "%02X", b);
        strLine += sz;
        nSum += b;
    };
    for (int i = nAddressBytes - 1; i >= 0; --i) hex(static_cast<uint8_t>(nAddress >> (8 * i)));
    for (uint8_t b : data) hex(b);
    std::snprintf(sz, sizeof sz, "%02X\r\n", static_cast<uint8_t>(~nSum));
    return strLine + sz;
}

// An image of S2 lines of 32 bytes whose bytes run through every value (start marks, line ends
// and zero bytes included): an S0 header, the data, an S8 end record naming the entry.
struct Image {
    std::string strText;
    std::vector<ImageLine> lines;
    uint32_t nEntry = 0x010000;
};

Image MakeImage()
{
    Image image;
    image.strText = SRecordLine(0, 0x0000, 2, {'F', 'W', '1', '6'});
    uint8_t byValue = 0x00;
    for (uint32_t nAddress : {0x010000u, 0x010020u, 0x010040u, 0x010060u, 0x010080u, 0x0100A0u, 0x0100C0u,
                              0x0100E0u, 0x010100u, 0x020000u, 0x020020u}) {
        ImageLine line{nAddress, {}};
        for (int i = 0; i < 32; ++i, byValue = static_cast<uint8_t>(byValue + 1)) line.data.push_back(byValue);
        image.strText += SRecordLine(2, nAddress, 3, line.data);
        image.lines.push_back(line);
    }
    image.strText += SRecordLine(8, image.nEntry, 3, {});
    return image;
}

// The matrix file the capture writes for a matrix.
std::string MatrixFile(const std::array<int32_t, 16>& matrix)
{
    std::string strFile;
    char sz[64];
    for (size_t nRow = 0; nRow < 4; ++nRow) {
        const int32_t* p = &matrix[nRow * 4];
        std::snprintf(sz, sizeof sz, "%8d %8d %8d %8d\n", p[0], p[1], p[2], p[3]);
        strFile += sz;
    }
    return strFile;
}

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
    SimProtocolWalkTest() : m_platformScope(nullptr, nullptr, nullptr, &m_platform)
    {
        m_platform.m_strTempDirectory = m_tempDir.PathText() + "/";
    }

    // The configuration page of the program itself on the walk's session, its temporary files
    // in a scratch directory; the refusal, empty on success. The session state it leaves is
    // in m_app, the captured matrix in the matrix backup file.
    std::string Configure(const WalkSession& session, uint8_t nRequiredBootMinor)
    {
        m_app.m_strPortName = session.strPort;
        m_app.m_nBaudRate = session.nBaudRate;
        m_app.m_nParity = session.nParity;
        m_app.m_nStopBits = session.nStopBits;
        m_app.m_nCommTimeout = static_cast<int32_t>(session.nCommTimeoutMs);
        int nMajor = 0, nMinor = 0;
        EXPECT_EQ(std::sscanf(session.strTargetVersion.c_str(), "%d.%d", &nMajor, &nMinor), 2);
        m_app.m_nVersionMajor = static_cast<uint8_t>(nMajor);
        m_app.m_nVersionMinor = static_cast<uint8_t>(nMinor);
        m_app.m_nBootMajor = 1;
        m_app.m_nBootMinor = nRequiredBootMinor;
        return GetSystemConfiguration();
    }

    std::string MatrixFileText() const
    {
        std::ifstream file(m_app.m_strXformFilePath, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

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
        EXPECT_EQ(m_pSim->RecordsAccepted(), static_cast<int>(image.lines.size() + 2));
    }

    int NotesOf(const std::string& strNote) const
    {
        int n = 0;
        for (const SimTranscriptEntry& entry : m_pSim->Transcript().Entries()) {
            if (entry.eKind == SimTranscriptEntry::ENTRY_EVENT && entry.strNote == strNote) ++n;
        }
        return n;
    }

    // No byte of the walk reached the instrument as line noise, except the rate command that a
    // reconnect sends at 9600 after taking an unread prompt for the instrument.
    void ExpectNoGarbledCommands(const CWalkProgram& program) const
    {
        int nGarbled = 0;
        for (const SimTranscriptEntry& entry : m_pSim->Transcript().Entries()) {
            if (entry.eKind != SimTranscriptEntry::ENTRY_RECEIVED || !entry.bGarbled) continue;
            ++nGarbled;
            EXPECT_EQ(entry.bytes.size(), 6u) << "garbled at " << entry.tMs << " ms: " << SimEscapeBytes(entry.bytes);
        }
        EXPECT_EQ(nGarbled, program.StalePrompts());
    }

    void WalkFamily16Upgrade(uint32_t nReplyDelayMs);
    void WalkFamily8Upgrade(int nDropOutAfterWrite);

    CScratchDirectory m_tempDir;
    CTestPlatformServices m_platform;
    CRuntimeScope m_platformScope;
    CFirmliftApp m_app;
    std::unique_ptr<CSimInstrument> m_pSim;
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
    const std::vector<uint8_t> block15 = *m_pSim->Nvram().NumberedBlock(15);
    const std::vector<uint8_t> block17 = *m_pSim->Nvram().NumberedBlock(17);

    WalkSession session;
    session.nBaudRate = 115200;
    session.nStopBits = 2;
    CWalkProgram program(session);

    // Configuration page: the listing and the matrix (family 16 is of kind 1).
    ASSERT_EQ(Configure(session, 13), "");
    EXPECT_EQ(m_app.m_bBootCodeMode, 0);
    EXPECT_EQ(m_app.m_nUnitMajor, 16);
    EXPECT_EQ(m_app.m_nUnitMinor, 3);
    EXPECT_EQ(m_app.m_nUnitBootMajor, 1);
    EXPECT_EQ(m_app.m_nUnitBootMinor, 12);
    EXPECT_EQ(m_app.m_bSaveCalibrationAlt, 1);  // minor 3 is below 8
    EXPECT_EQ(m_app.m_bLoadBootCode, 1);        // boot 1.13 required, 1.12 found
    const std::string strMatrixFile = MatrixFileText();
    EXPECT_EQ(strMatrixFile, MatrixFile(options.matrix));
    program.Session().bLoadBootCode = m_app.m_bLoadBootCode != 0;

    // Minor 3 is below 8: the second procedure reads blocks 15 and 17 by number.
    const std::vector<uint8_t> backup = program.SaveCalibrationByBlockRead();
    const auto records = BackupRecords(backup);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0], (std::pair<int, std::vector<uint8_t>>{15, block15}));
    EXPECT_EQ(records[1], (std::pair<int, std::vector<uint8_t>>{17, block17}));
    EXPECT_EQ(backup.size(), 19u + 9u);

    const Image image = MakeImage();
    program.DownloadFirmware(image.strText);
    ExpectFlashHolds(image);
    EXPECT_EQ(NotesOf("loader started (with boot code)"), 1);

    // The new firmware starts with blank blocks; the restores bring them and the matrix back.
    m_pSim->Nvram().SetNumberedBlock(15, std::vector<uint8_t>(16, 0x00));
    m_pSim->Nvram().SetNumberedBlock(17, std::vector<uint8_t>(6, 0x00));
    program.RestoreCalibration(backup);
    program.RestoreTransformMatrix(strMatrixFile);
    EXPECT_FALSE(program.FinishUpgrade());

    EXPECT_EQ(m_pSim->Nvram().NumberedBlock(15), block15);
    EXPECT_EQ(m_pSim->Nvram().NumberedBlock(17), block17);
    EXPECT_EQ(m_pSim->BlockWritesAccepted(), 2);
    EXPECT_EQ(NotesOf("matrix stored"), 1);
    EXPECT_EQ(m_pSim->Matrix(), options.matrix);
    EXPECT_TRUE(m_pSim->HasApplication());
    EXPECT_EQ(m_pSim->FirmwareVersion(), (SimVersion{16, 31}));
    EXPECT_EQ(m_pSim->BootVersion(), (SimVersion{1, 13}));
    // The fixed "CB811" of the reconnect leaves one stop bit, which the line reads alike.
    EXPECT_EQ(m_pSim->KeptSettings(), (CommLineSettings{115200, 8, 0, 0}));
    EXPECT_EQ(m_pSim->Mode(), MODE_ASLEEP);  // powered down by "CZ"
    // The carriage return the restore sends right after its break is lost (the boot code is
    // still waking up); the wake-up report's prompt answers its wait and "J020100" gets its own
    // answer, so no stale prompt misleads the reconnect.
    EXPECT_EQ(program.StalePrompts(), 0);
    ExpectNoGarbledCommands(program);

    // Woken again, it reports the loaded versions (and nothing needs loading any more).
    program.Serial().Close();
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
    CSimNvram& nvram = m_pSim->Nvram();
    const std::vector<uint8_t> memoryBefore = nvram.ReadMemory(0, CSimNvram::kMemorySize);

    WalkSession session;
    session.nBaudRate = 38400;
    CWalkProgram program(session);

    ASSERT_EQ(Configure(session, 12), "");
    EXPECT_EQ(m_app.m_nUnitMajor, 8);
    EXPECT_EQ(m_app.m_nUnitMinor, 20);
    EXPECT_EQ(m_app.m_bSaveCalibration, 1);  // into 16: the block search
    EXPECT_EQ(m_app.m_bLoadBootCode, 1);     // family 8 at minor 22 or below
    const std::string strMatrixFile = MatrixFileText();
    EXPECT_EQ(strMatrixFile, MatrixFile(options.matrix));
    program.Session().bLoadBootCode = m_app.m_bLoadBootCode != 0;

    // The block search finds every required block; each record holds the block as kept.
    const std::vector<uint8_t> backup = program.SaveCalibrationByBlockSearch();
    EXPECT_TRUE(program.MissingRequiredBlocks().empty());
    const auto records = BackupRecords(backup);
    std::vector<std::pair<int, size_t>> lengths;
    for (const auto& [nNumber, data] : records) {
        lengths.emplace_back(nNumber, data.size());
        EXPECT_EQ(nvram.ReadBlock(nNumber), data) << "block " << nNumber;
    }
    EXPECT_EQ(lengths, (std::vector<std::pair<int, size_t>>{
                           {1, 92}, {2, 125}, {3, 124}, {4, 122}, {12, 123}, {13, 121}, {14, 120}, {15, 116}}));

    const Image image = MakeImage();
    program.DownloadFirmware(image.strText);
    ExpectFlashHolds(image);

    // The new firmware starts with cleared blocks.
    for (const auto& [nNumber, data] : records) {
        const uint32_t nAddress = *nvram.FindTaggedBlock(SimBlockTag(nNumber));
        nvram.WriteMemory(nAddress + static_cast<uint32_t>(SimBlockDataOffset(nNumber)),
                          std::vector<uint8_t>(data.size(), 0x00));
    }
    ASSERT_NE(nvram.ReadMemory(0, CSimNvram::kMemorySize), memoryBefore);

    program.RestoreCalibration(backup);
    program.RestoreTransformMatrix(strMatrixFile);
    EXPECT_TRUE(program.FinishUpgrade()) << "the report names the failed temperature offset";

    EXPECT_EQ(nvram.ReadMemory(0, CSimNvram::kMemorySize), memoryBefore);
    EXPECT_EQ(m_pSim->BlockWritesAccepted(), static_cast<int>(records.size()));
    EXPECT_EQ(NotesOf("fault: engineering mode left after a block write"), nDropOutAfterWrite > 0 ? 1 : 0);
    EXPECT_EQ(NotesOf("matrix stored"), 1);
    EXPECT_EQ(m_pSim->Matrix(), options.matrix);
    EXPECT_EQ(m_pSim->FirmwareVersion(), (SimVersion{16, 31}));
    EXPECT_EQ(m_pSim->KeptSettings(), (CommLineSettings{38400, 8, 0, 0}));
    EXPECT_EQ(m_pSim->Mode(), MODE_ASLEEP);
    EXPECT_EQ(program.StalePrompts(), 0);
    ExpectNoGarbledCommands(program);

    // "&k 0.00" cleared the failed test: the next wake-up report no longer names it.
    EXPECT_FALSE(program.FinishUpgrade());
}

TEST_F(SimProtocolWalkTest, Family8UpgradeWithBlockSearchBackupAndMatrix) { WalkFamily8Upgrade(0); }

// The instrument drops out of engineering mode after the third block: the "%" after that
// record does not come, and the break, the prompt and the re-entry without "Y" let the
// remaining blocks be written.
TEST_F(SimProtocolWalkTest, Family8RestoreReentersEngineeringModeAfterADropOut) { WalkFamily8Upgrade(3); }

TEST_F(SimProtocolWalkTest, ConfigurationReadProbesForTheBootFirmwareOnlyWithoutTheBanner)
{
    const struct {
        SimBanner eBanner;
        bool bBanner;
    } cases[] = {{BANNER_NORMAL, true}, {BANNER_ERROR, true}, {BANNER_NO_MAKER, false}};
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
    // probe; nothing is saved, the image is loaded without the boot code.
    SimOptions options;
    options.bBootFirmware = true;
    options.loadedFirmware = {16, 31};
    Start(options);

    WalkSession session;
    session.nBaudRate = 9600;  // what the connection stores for boot firmware
    CWalkProgram program(session);

    m_app.m_bBootCodeMode = 1;  // as the connection found it
    ASSERT_EQ(Configure(session, 12), "");
    EXPECT_EQ(m_app.m_bBootCodeMode, 1);
    EXPECT_EQ(m_pSim->Transcript().ReceivedText(), std::string("\r\0", 2));
    EXPECT_EQ(NotesOf("loader started"), 0);

    const Image image = MakeImage();
    program.DownloadFirmware(image.strText);
    ExpectFlashHolds(image);
    EXPECT_EQ(NotesOf("loader started"), 1);
    EXPECT_TRUE(program.ReconnectAtSessionRate()) << "the new firmware answers at 9600";
    EXPECT_FALSE(program.FinishUpgrade());

    EXPECT_TRUE(m_pSim->HasApplication());
    EXPECT_EQ(m_pSim->FirmwareVersion(), (SimVersion{16, 31}));
    EXPECT_EQ(m_pSim->KeptSettings(), (CommLineSettings{9600, 8, 0, 0}));
    EXPECT_EQ(m_pSim->Mode(), MODE_ASLEEP);
    EXPECT_EQ(program.StalePrompts(), 0);
    ExpectNoGarbledCommands(program);
}

TEST_F(SimProtocolWalkTest, EndOfUpgradeSendsTheClosingCommandsOfTheSession)
{
    // The closing configuration commands and the session's closing command by target version.
    struct Case {
        const char* szTarget;
        bool bAf;
        SimMode eFinal;
        const char* szLast;   // the last command the instrument received
    };
    const Case cases[] = {
        {"53.21", true, MODE_ASLEEP, "CZ\r"},
        {"30.05", false, MODE_APPLICATION, "CG\r"},
        {"11.2", true, MODE_APPLICATION, "CK\r"},
    };
    for (const Case& c : cases) {
        SimOptions options;
        options.eBanner = BANNER_TEMP_OFFSET;
        Start(options);
        WalkSession session;
        session.strTargetVersion = c.szTarget;
        session.bSendAfSequence = c.bAf;
        CWalkProgram program(session);
        EXPECT_TRUE(program.FinishUpgrade()) << c.szTarget;
        m_clock.Sleep(1000);  // the reply to the last command has come
        const std::string strReceived = m_pSim->Transcript().ReceivedText();
        EXPECT_EQ(strReceived.find("AF\rC\rB\r") != std::string::npos, c.bAf) << c.szTarget;
        EXPECT_NE(strReceived.find("&k 0.00\rCR1\rCK\r"), std::string::npos) << c.szTarget;
        EXPECT_EQ(strReceived.substr(strReceived.size() - std::string(c.szLast).size()), c.szLast) << c.szTarget;
        EXPECT_EQ(m_pSim->Mode(), c.eFinal) << c.szTarget;
        program.Serial().Close();
        ExpectNoGarbledCommands(program);
    }
}

} // namespace
