// The NVRAM backup by block search and by block read against the simulated instrument: what
// the backup file holds, what the user sees, and that a failed backup leaves no file behind
// and nothing loaded.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "CWriteScriptedInstrument.h"
#include "EngineFixture.h"
#include "engine/SavedDataOwner.h"
#include "engine/CalibrationBackupFormat.h"
#include "engine/ReadMemoryPage.h"
#include "engine/SaveCalibration.h"
#include "SaveCalibrationFixture.h"

namespace {

TEST_F(SaveCalibrationTest, BlockSearchSavesEveryTaggedBlockAsTheInstrumentKeepsIt)
{
    Start(Family8());
    SaveCalibrationByBlockSearch();

    const Records records = RecordsOf(Bytes(m_app.m_strCalFilePath));
    std::vector<std::pair<int, size_t>> lengths;
    for (const auto& [nNumber, data] : records) {
        lengths.emplace_back(nNumber, data.size());
        EXPECT_EQ(m_pSim->Nvram().ReadBlock(nNumber), data) << "block " << nNumber;
    }
    // Page by page (0x0000, 0x1000, 0x0100, 0x1100), by block number within a page.
    EXPECT_EQ(lengths, (std::vector<std::pair<int, size_t>>{
                           {1, 92}, {2, 125}, {3, 124}, {4, 122}, {12, 123}, {13, 121}, {14, 120}, {15, 116}}));
    EXPECT_TRUE(m_ui.Errors().empty());
    EXPECT_FALSE(m_app.m_serial.IsOpen());
    EXPECT_EQ(m_ui.GetActivityText(), "Searching Alternate Critical Parameter Block.\n");
    EXPECT_EQ(m_ui.TextsOf("SetActivityText").front(), "Searching Parameter Block.\n");
    // "CB611" put the instrument at no parity: the session and the port follow it.
    EXPECT_EQ(m_app.m_nParity, 0);
    EXPECT_EQ(m_pSim->LineSettings(), (CommLineSettings{38400, 8, 0, 0}));
    EXPECT_NE(Received().find("CB611\n"), std::string::npos);
    EXPECT_NE(Received().find("ENGRON\rMARLINS!\r@F\r"), std::string::npos);
    EXPECT_EQ(m_pSim->Mode(), MODE_ENGINEERING) << "back at the engineering prompt after \"X\"";
}

TEST_F(SaveCalibrationTest, BlockSearchReadsBlocksAtTheirOffsetsAndNamesTheMissingOnes)
{
    // Page 0x0000: 0xAA at 0, Beam Data's tag at 1, Tilt Data's at 0x40, the end mark at 0x80,
    // zeros between; the other pages erased. The setup file names another access word.
    SimOptions options = Family8();
    options.strAccessWord = "OPENUP!1";
    m_app.m_strAccessWord = "OPENUP!1";
    Start(options);
    std::vector<uint8_t> page(256, 0x00);
    page[0x00] = 0xAA;
    page[0x01] = 0x81;
    page[0x40] = 0x82;
    page[0x80] = 0xFF;
    for (size_t i = 0x81; i < 256; ++i) page[i] = static_cast<uint8_t>(i);
    m_pSim->Nvram().EraseMemory();
    m_pSim->Nvram().WriteMemory(0x0000, page);

    SaveCalibrationByBlockSearch();

    // Each block is read again from its own address: 0x0001 and 0x0040.
    const std::string strReceived = Received();
    EXPECT_NE(strReceived.find("G0001\r"), std::string::npos);
    EXPECT_NE(strReceived.find("G0040\r"), std::string::npos);
    EXPECT_NE(strReceived.find("OPENUP!1\r"), std::string::npos) << "the access word of the setup file";
    const std::vector<uint8_t> memory = m_pSim->Nvram().ReadMemory(0, 0x200);
    const Records records = RecordsOf(Bytes(m_app.m_strCalFilePath));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].first, 1);
    EXPECT_EQ(records[0].second, std::vector<uint8_t>(memory.begin() + 1 + 35, memory.begin() + 1 + 35 + 92));
    EXPECT_EQ(records[1].first, 2);
    EXPECT_EQ(records[1].second, std::vector<uint8_t>(memory.begin() + 0x41, memory.begin() + 0x41 + 125));
    // The last page's searching line and the required blocks not found, in table order.
    EXPECT_EQ(m_ui.GetActivityText(),
              "Searching Alternate Critical Parameter Block.\n"
              "Active Fluxgate Data not found.\nFactory Fluxgate Data not found.\n"
              "Temperature Offset not found.\nPressure Offset not found.\nFeature Data not found.\n");
    EXPECT_TRUE(m_ui.Errors().empty());
}

TEST_F(SaveCalibrationTest, SecondSearchInOneRunFindsTheBlocksAgain)
{
    Start(Family8());
    SaveCalibrationByBlockSearch();
    const std::vector<uint8_t> first = Bytes(m_app.m_strCalFilePath);
    std::filesystem::remove(m_app.m_strCalFilePath);
    m_pSim->PowerCycle();
    m_app.m_nParity = 2;   // the instrument is back at its kept settings
    SaveCalibrationByBlockSearch();
    EXPECT_EQ(Bytes(m_app.m_strCalFilePath), first);
    EXPECT_EQ(RecordsOf(first).size(), 8u);
}

TEST_F(SaveCalibrationTest, BlockReadSavesFeatureDataAndTheSerialNumber)
{
    SimOptions options;
    options.firmware = {16, 3};
    options.line = {115200, 8, 0, 2};
    Start(options);
    SaveCalibrationByBlockRead();
    EXPECT_EQ(RecordsOf(Bytes(m_app.m_strCalFilePath)),
              (Records{{15, *m_pSim->Nvram().NumberedBlock(15)}, {17, *m_pSim->Nvram().NumberedBlock(17)}}));
    EXPECT_NE(Received().find("CB811\n"), std::string::npos);
    EXPECT_NE(Received().find("@E\rR"), std::string::npos);
    EXPECT_EQ(m_app.m_nStopBits, 0) << "CB811 means one stop bit";
    EXPECT_FALSE(m_app.m_serial.IsOpen());
    EXPECT_TRUE(m_ui.Errors().empty());

    // Without block 17 the file holds only the 19-byte record of block 15.
    options.bBlock17 = false;
    Start(options);
    SaveCalibrationByBlockRead();
    const std::vector<uint8_t> file = Bytes(m_app.m_strCalFilePath);
    ASSERT_EQ(file.size(), 19u);
    EXPECT_EQ(file[0], 0x0F);
    EXPECT_EQ(file[1], 0x10);
    EXPECT_EQ(file[18], 0x00);
}

TEST_F(SaveCalibrationTest, FailedBackupShowsItsMessageAndLeavesNoFile)
{
    struct Case {
        const char* pszWhat;
        bool bSearch;                               // block search, else block read
        SimFault fault;                             // FAULT_SLOW with no command: none
        void (*arrange)(CSimInstrument&);           // null: the default instrument
        std::string strMessage;
    };
    const SimFault none{SimFault::FAULT_SLOW, "", 1, 0};
    auto silence = [](const char* pszCommand, int nOccurrence) {
        return SimFault{SimFault::FAULT_SILENCE, pszCommand, nOccurrence, 0};
    };
    const Case cases[] = {
        {"no EEPROM", true, none, nullptr,
         "Your Keelmark does not contain the required hardware to be compatible\n"
         "Firmware version 16.31.  Please contact Quorva Customer Service\nfor further help."},
        {"rate command unanswered", true, silence("CB", 1), nullptr, kSetupText},
        {"rate command unanswered (block read)", false, silence("CB", 1), nullptr, kSetupText},
        {"silent in the middle of the pages", true, silence("G", 4), nullptr, kRecoverText},
        {"the first page read unanswered", true, silence("G", 1), nullptr, kRecoverText},
        {"15 digit pairs", false, none,
         [](CSimInstrument& s) { s.Nvram().SetNumberedBlock(15, std::vector<uint8_t>(15, 0x21)); }, kRecoverText},
        {"17 digit pairs", false, none,
         [](CSimInstrument& s) { s.Nvram().SetNumberedBlock(15, std::vector<uint8_t>(17, 0x21)); }, kRecoverText},
        {"block 15 absent", false, none, [](CSimInstrument& s) { s.Nvram().RemoveNumberedBlock(15); }, kRecoverText},
        {"block 17 of 5 bytes", false, none,
         [](CSimInstrument& s) { s.Nvram().SetNumberedBlock(17, std::vector<uint8_t>(5, 0x31)); }, kRecoverText},
        {"silent after block 15", false, silence("R", 2), nullptr, kRecoverText},
    };
    for (const Case& c : cases) {
        SimOptions options;
        options.firmware = c.bSearch ? SimVersion{8, 20} : SimVersion{16, 3};
        options.bEeprom = std::string(c.pszWhat) != "no EEPROM";
        if (!c.fault.strCommand.empty()) options.faults.push_back(c.fault);
        Start(options);
        if (c.arrange != nullptr) c.arrange(*m_pSim);
        m_ui = CRecordingUserInterface();
        const bool bEnded = Ends([&] { c.bSearch ? SaveCalibrationByBlockSearch() : SaveCalibrationByBlockRead(); });
        EXPECT_TRUE(bEnded) << c.pszWhat;
        EXPECT_EQ(m_ui.Errors(), std::vector<std::string>{c.strMessage}) << c.pszWhat;
        EXPECT_FALSE(Exists(m_app.m_strCalFilePath)) << c.pszWhat;
        EXPECT_EQ(m_pSim->RecordsAccepted(), 0) << c.pszWhat;
        m_app.m_serial.Close();
    }
}


TEST_F(SaveCalibrationTest, NumberedBlockLineEndedByThePromptInsteadOfALineEndIsTaken)
{
    // An instrument whose block line runs straight into its "%" prompt, with no line end: the
    // line read ends in silence, and its 16 pairs are the block all the same. It has no block 17.
    Start();
    CWriteScriptedInstrument instrument;
    m_line.SetFarEnd(&instrument);
    instrument.m_answers = {
        {"\n", "\r\n>"},           {"CB411\n", "\r\n>"},          {"\n\n", "\r\n>"},
        {"ENGRON\r", "\r\nPassword:"}, {"MARLINS!\r", "\r\n>"},     {"@E\r", "\r\n%"},
        {"R", "\r\nBlock:"},
        {"F\r", "F\r\nBlock 15, 16 bytes\r\n00112233445566778899AABBCCDDEEFF%"},
        {"11\r", "11\r\nERROR block not present\r\n%"},
    };
    SaveCalibrationByBlockRead();
    EXPECT_TRUE(m_ui.Errors().empty()) << LastError();
    const Records records = RecordsOf(Bytes(m_app.m_strCalFilePath));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].first, 15);
    EXPECT_EQ(records[0].second, (std::vector<uint8_t>{0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99,
                                                       0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF}));

    // Every line followed by an empty one (CR LF CR LF): the empty lines carry nothing.
    instrument.m_answers["F\r"] = "F\r\n\r\nBlock 15, 16 bytes\r\n\r\n00112233445566778899AABBCCDDEEFF\r\n\r\n%";
    instrument.m_answers["11\r"] = "11\r\n\r\nBlock 17, 6 bytes\r\n\r\n0A0B0C0D0E0F\r\n\r\n%";
    SaveCalibrationByBlockRead();
    EXPECT_TRUE(m_ui.Errors().empty()) << LastError();
    const Records twice = RecordsOf(Bytes(m_app.m_strCalFilePath));
    ASSERT_EQ(twice.size(), 2u);
    EXPECT_EQ(twice[0], records[0]);
    EXPECT_EQ(twice[1], (std::pair<int, std::vector<uint8_t>>{17, {0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F}}));

    // The same line cut short by silence is no block: the recover message, no file left.
    instrument.m_answers["F\r"] = "F\r\nBlock 15, 16 bytes\r\n00112233445566778899AABBCCDDEE";
    EXPECT_TRUE(Ends([] { SaveCalibrationByBlockRead(); }));
    EXPECT_EQ(LastError(), kRecoverText);
    EXPECT_FALSE(Exists(m_app.m_strCalFilePath));
}

TEST_F(SaveCalibrationTest, MemoryPageLinesAreReadPastEmptyLines)
{
    // A page whose lines are ended by CR CR LF and separated by empty lines: the 256 values
    // are read all the same, and a page with a line of 15 values still is no page.
    Start();
    CWriteScriptedInstrument instrument;
    m_line.SetFarEnd(&instrument);
    m_app.m_serial.Open();
    std::string strPage = "0100\r\n";
    for (int nLine = 0; nLine < 16; ++nLine) {
        for (int i = 0; i < 16; ++i) {
            char sz[8];
            std::snprintf(sz, sizeof sz, i == 0 ? "%02X" : " %02X", nLine * 16 + i);
            strPage += sz;
        }
        strPage += "\r\r\n\r\n";
    }
    instrument.m_answers = {{"G", "\r\nAddress:"}, {"0100\r", strPage + "SUM 7F80\r\n%"}};
    uint8_t page[kMemoryPageSize] = {};
    ASSERT_TRUE(ReadMemoryPage(0x0100, page));
    for (size_t i = 0; i < kMemoryPageSize; ++i) ASSERT_EQ(page[i], i) << "byte " << i;

    const size_t nLastValue = strPage.rfind(" FF");
    instrument.m_answers["0100\r"] = strPage.substr(0, nLastValue) + "\r\nSUM 7E81\r\n%";
    EXPECT_FALSE(ReadMemoryPage(0x0100, page));
}

TEST_F(SaveCalibrationTest, BackupWhoseSerialNumberBlockNamesAnotherInstrumentIsNeverOffered)
{
    // The owner file says 4471, the Serial Number block inside the backup says 5000 (a file
    // copied or renamed by hand): whose it is cannot be told, so it is never offered, not even
    // to 4471; it is set aside whole and 4471's own backup is taken.
    std::vector<uint8_t> earlier;
    const std::vector<uint8_t> feature(16, 0x5A);
    const std::vector<uint8_t> serial5000 = {0x00, 0x00, 0x00, 0x00, 0x13, 0x88};
    AppendCalibrationRecord(earlier, 15, feature.data(), feature.size());
    AppendCalibrationRecord(earlier, 17, serial5000.data(), serial5000.size());
    SimOptions options;
    options.firmware = {16, 3};
    Start(options);
    m_app.m_nSerialNumber = 4471;
    WriteBytes(m_app.m_strCalFilePath, earlier);
    std::string strReason;
    ASSERT_TRUE(WriteSavedDataOwner(m_app.m_strCalFilePath, 4471, strReason)) << strReason;
    m_ui.ScriptAnswers({true});
    SaveCalibrationByBlockRead();
    EXPECT_TRUE(m_ui.Questions().empty());
    ASSERT_EQ(m_ui.Errors().size(), 1u);
    EXPECT_NE(m_ui.Errors()[0].find("its owner file names the instrument with serial number 4471, but the Serial "
                                    "Number block inside it names 5000"),
              std::string::npos)
        << m_ui.Errors()[0];
    const Records records = RecordsOf(Bytes(m_app.m_strCalFilePath));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_NE(records[0].second, feature) << "the instrument's own Feature Data were read";
    const std::vector<std::string> kept = m_dir.DataNamesStartingWith("quorva_flash.tmp.kept-");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(Bytes(m_dir / kept[0]), earlier);
}

TEST_F(SaveCalibrationTest, BackupLeftByAnInterruptedUpgradeIsOfferedBeforeItIsReplaced)
{
    // A whole backup from an earlier run: Yes keeps it unchanged and nothing is read.
    std::vector<uint8_t> earlier;
    const std::vector<uint8_t> data(16, 0x5A);
    AppendCalibrationRecord(earlier, 15, data.data(), data.size());
    SimOptions options;
    options.firmware = {16, 3};
    Start(options);
    m_app.m_nSerialNumber = 4471;
    WriteBytes(m_app.m_strCalFilePath, earlier);
    std::string strReason;
    ASSERT_TRUE(WriteSavedDataOwner(m_app.m_strCalFilePath, 4471, strReason)) << strReason;
    m_ui.ScriptAnswers({true});
    SaveCalibrationByBlockRead();
    EXPECT_EQ(m_ui.Questions().size(), 1u);
    EXPECT_EQ(Bytes(m_app.m_strCalFilePath), earlier);
    EXPECT_EQ(Received(), "");

    // No: the file is set aside and a new backup takes its name.
    m_ui.ScriptAnswers({false});
    SaveCalibrationByBlockRead();
    EXPECT_EQ(m_ui.Questions().size(), 2u);
    EXPECT_EQ(RecordsOf(Bytes(m_app.m_strCalFilePath)).size(), 2u);

    // An empty or damaged file is no calibration: replaced without a question.
    for (const std::vector<uint8_t>& left : {std::vector<uint8_t>{}, std::vector<uint8_t>{15, 16, 1, 2}}) {
        WriteBytes(m_app.m_strCalFilePath, left);
        m_pSim->PowerCycle();
        SaveCalibrationByBlockRead();
        EXPECT_EQ(m_ui.Questions().size(), 2u);
        EXPECT_EQ(RecordsOf(Bytes(m_app.m_strCalFilePath)).size(), 2u);
    }
}

} // namespace

namespace {

TEST_F(SaveCalibrationTest, LineNoiseInThePageReadsNeverBecomesBackupData)
{
    // Noise ahead of a page read, a short burst or a long stream of it: the backup either holds
    // exactly what the instrument keeps or ends with the recover message and no file; it ends
    // within a bounded time either way.
    for (uint32_t nBytes : {40u, 600u, 20000u}) {
        for (int nOccurrence : {1, 2, 6}) {
            SCOPED_TRACE(std::to_string(nBytes) + " bytes before read " + std::to_string(nOccurrence));
            SimOptions options;
            options.firmware = {8, 20};
            options.faults.push_back({SimFault::FAULT_GARBAGE, "G", nOccurrence, nBytes});
            Start(options);
            m_ui = CRecordingUserInterface();
            const uint64_t tStart = Now();
            const bool bEnded = Ends([] { SaveCalibrationByBlockSearch(); });
            EXPECT_LT(Now() - tStart, 15u * 60u * 1000u);
            if (bEnded) {
                EXPECT_EQ(m_ui.Errors(), std::vector<std::string>{kRecoverText});
                EXPECT_FALSE(Exists(m_app.m_strCalFilePath));
            } else {
                for (const auto& [nNumber, data] : RecordsOf(Bytes(m_app.m_strCalFilePath))) {
                    EXPECT_EQ(m_pSim->Nvram().ReadBlock(nNumber), data) << "block " << nNumber;
                }
            }
            m_app.m_serial.Close();
        }
    }
}

} // namespace
