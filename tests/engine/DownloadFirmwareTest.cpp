// The download through the boot code against the simulated instrument, in virtual time: the
// instrument must end up holding the image, at the rate and line settings the session records,
// and every failure must end the program with its exact message at the right point of the
// exchange.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "app/CLoggingCommDevice.h"
#include "app/CLoggingUserInterface.h"
#include "app/CSessionLog.h"
#include "engine/CImageReader.h"
#include "engine/DownloadFirmware.h"
#include "engine/ReconnectAtSessionRate.h"
#include "engine/SendRecords.h"

namespace {

// An S0 header, S2 data lines of 32 bytes running through every byte value (start marks, line
// ends and zero bytes included) and an S8 end record naming the entry.
struct TestImage {
    std::string strText;
    std::vector<uint8_t> data;   // the bytes from nBase on
    uint32_t nBase = 0x010000;
    int nRecords = 0;            // records sent, header and end record included
};

TestImage MakeTestImage(int nDataLines = 8)
{
    TestImage image;
    image.strText = SRecordLine(0, 0x0000, 2, {'F', 'W'});
    uint8_t byValue = 0x00;
    for (int i = 0; i < nDataLines; ++i) {
        std::vector<uint8_t> line;
        for (int j = 0; j < 32; ++j) line.push_back(byValue++);
        image.strText += SRecordLine(2, image.nBase + 32u * static_cast<uint32_t>(i), 3, line);
        image.data.insert(image.data.end(), line.begin(), line.end());
    }
    image.strText += SRecordLine(8, image.nBase, 3, {});
    image.nRecords = nDataLines + 2;
    return image;
}

class DownloadFirmwareTest : public EngineFixture {
protected:
    std::string WriteImage(const std::string& strText) { return m_strImage = m_dir.WriteFile("os.a0", strText); }

    void ExpectFlashHolds(const TestImage& image)
    {
        EXPECT_EQ(m_pSim->RecordsAccepted(), image.nRecords);
        EXPECT_EQ(m_pSim->Flash().Read(image.nBase, image.data.size()), image.data);
        EXPECT_EQ(m_pSim->Flash().EntryAddress(), image.nBase);
    }

    std::string m_strImage;
};

// ---- Whole downloads ---------------------------------------------------------------------------

TEST_F(DownloadFirmwareTest, LoadsTheImageAtEverySessionRateAndReconnectsThere)
{
    struct Case {
        int nRate;
        const char* szBootRate;   // the boot code's rate command
        bool bLoadBootCode;
        const char* szLoaderStart;
    };
    const Case cases[] = {
        {9600, "B4\r", false, "$\r"},     // reopened at 9600 for the boot code as well
        {115200, "B8\r", true, "%\r"},    // the boot code itself is in the image
        {1200, "B1\r", false, "$\r"},
        {38400, "B6\r", true, "%\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nRate);
        m_line.ClearEvents();
        SimOptions options;
        options.line = {c.nRate, 8, 0, 0};
        Start(options);
        m_app.m_bLoadBootCode = c.bLoadBootCode;
        const TestImage image = MakeTestImage();

        ASSERT_FALSE(Ends([&] { DownloadFirmware(WriteImage(image.strText)); })) << LastError();
        ExpectFlashHolds(image);
        EXPECT_NE(Received().find(std::string("CB411\rCK\r@N\r\r") + c.szBootRate), std::string::npos) << Received();
        EXPECT_NE(Received().find(c.szLoaderStart), std::string::npos);
        EXPECT_FALSE(m_app.m_serial.IsOpen());
        EXPECT_EQ(m_ui.TextsOf("ShowProgress").back(), "0");
        // The progress runs in bytes of the image up to its length.
        EXPECT_EQ(m_ui.TextsOf("SetProgressRange").back(), std::to_string(image.strText.size()));
        EXPECT_EQ(m_ui.TextsOf("SetProgressPos").back(), std::to_string(image.strText.size()));
        EXPECT_EQ(m_pSim->KeptSettings().nBaudRate, 9600);

        // Found at 9600, moved back to the session's rate and kept there.
        ReconnectAtSessionRate();
        EXPECT_EQ(m_pSim->Mode(), MODE_APPLICATION);
        EXPECT_EQ(m_pSim->LineSettings(), (CommLineSettings{c.nRate, 8, 0, 0}));
        EXPECT_EQ(m_pSim->KeptSettings(), (CommLineSettings{c.nRate, 8, 0, 0}));
        EXPECT_TRUE(m_app.m_serial.IsOpen());
        EXPECT_EQ(m_line.DeviceSettings(), (CommLineSettings{c.nRate, 8, 0, 0}));
        m_app.m_serial.Close();
    }
}

TEST_F(DownloadFirmwareTest, SessionLogKeepsTheFirstAndLastRecordsOfTheDownloadAndCountsTheRest)
{
    // The session log of a whole download: the first exchange lines of the records, how many
    // were left out, and the last ones up to the end record, exactly as they went on the line.
    // A log that put aside the wrong lines, or miscounted them, would hide where a download
    // stopped.
    Start();
    const std::string strLogPath = m_dir / CSessionLog::kFileName;
    {
        CSessionLog log;
        ASSERT_TRUE(log.Open(strLogPath, "Firmlift 9.99"));
        CLoggingCommDeviceFactory factory(m_factory, log);
        CLoggingUserInterface ui(m_ui, log);
        CRuntimeScope scope(nullptr, &factory, &ui);
        const TestImage image = MakeTestImage(200);
        ASSERT_FALSE(Ends([&] { DownloadFirmware(WriteImage(image.strText)); })) << LastError();
        ExpectFlashHolds(image);
        log.EndRun(EXIT_COMPLETED);
    }
    const std::string strLog = ReadWholeFile(strLogPath);
    const size_t nShown = strLog.find("progress  download bar shown");
    const size_t nHidden = strLog.rfind('\n', strLog.find("progress  download bar hidden")) + 1;
    ASSERT_NE(nShown, std::string::npos) << strLog;
    ASSERT_NE(nHidden, std::string::npos) << strLog;
    std::vector<std::string> lines;
    for (size_t nAt = strLog.find('\n', nShown) + 1; nAt < nHidden; nAt = strLog.find('\n', nAt) + 1) {
        lines.push_back(strLog.substr(nAt, strLog.find('\n', nAt) - nAt));
    }

    // The head, the count left out, then the tail: the head begins with the S0 record and its
    // acceptance, the tail holds the last data records, the S8 record, the new firmware's
    // greeting and the port's close.
    ASSERT_EQ(lines.size(), CSessionLog::kBulkHeadLines + 1 + CSessionLog::kTailLines) << strLog;
    EXPECT_NE(lines[0].find(" sent      \\x7F\\x00\\x05\\x00\\x00FW]"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find(" received  \\n"), std::string::npos) << lines[1];
    // 202 records (S0, 200 data records, S8), each one line however many line-end bytes it
    // holds, each accepted by a line of its own but the last.
    EXPECT_NE(lines[CSessionLog::kBulkHeadLines].find(
                  " ...       382 exchange lines left out (191 sent, 191 received, 0 port events)"),
              std::string::npos)
        << lines[CSessionLog::kBulkHeadLines];
    for (const std::string& strLine : lines) {
        if (strLine.find(" sent ") == std::string::npos) continue;
        EXPECT_NE(strLine.find(" sent      \\x7F"), std::string::npos) << "a record split over lines: " << strLine;
    }
    // The count is no later than the lines kept after it.
    EXPECT_LE(lines[CSessionLog::kBulkHeadLines].substr(0, 10), lines[CSessionLog::kBulkHeadLines + 1].substr(0, 10));
    const size_t nEnd = lines.size() - 4;
    EXPECT_NE(lines[nEnd - 2].find(" sent      \\x7F\\x02$\\x01\\x18\\xE0\\xE0\\xE1"), std::string::npos) << lines[nEnd - 2];
    EXPECT_NE(lines[nEnd].find(" sent      \\x7F\\x08\\x04\\x01\\x00\\x00\\xFA"), std::string::npos) << lines[nEnd];
    EXPECT_NE(lines[nEnd + 1].find(" received  \\n\\r\\nDownload complete\\r\\n"), std::string::npos) << lines[nEnd + 1];
    EXPECT_NE(lines.back().find(" port      closed"), std::string::npos) << lines.back();
}

TEST_F(DownloadFirmwareTest, SessionAtOddParityFollowsTheInstrumentToNoParity)
{
    // The instrument connected at 19200, odd parity, two stop bits. "CB411" leaves it at no parity
    // and one stop bit: the port must follow, and the session must record where it is.
    SimOptions options;
    options.line = {19200, 8, 1, 2};
    Start(options);
    const TestImage image = MakeTestImage();

    ASSERT_FALSE(Ends([&] { DownloadFirmware(WriteImage(image.strText)); })) << LastError();
    ExpectFlashHolds(image);
    EXPECT_EQ(m_app.m_nParity, 0);
    EXPECT_EQ(m_app.m_nStopBits, 0);
    EXPECT_EQ(m_app.m_nBaudRate, 19200);

    ReconnectAtSessionRate();
    EXPECT_EQ(m_pSim->Mode(), MODE_APPLICATION);
    EXPECT_EQ(m_pSim->LineSettings(), (CommLineSettings{19200, 8, 0, 0}));
    EXPECT_EQ(m_line.DeviceSettings(), (CommLineSettings{19200, 8, 0, 0}));
    // Nothing the instrument read was garbled: the port was at its settings at every step.
    for (const SimTranscriptEntry& entry : m_pSim->Transcript().Entries()) {
        EXPECT_FALSE(entry.eKind == SimTranscriptEntry::ENTRY_RECEIVED && entry.bGarbled)
            << SimEscapeBytes(entry.bytes) << " at " << entry.tMs;
    }
    m_app.m_serial.Close();
}

TEST_F(DownloadFirmwareTest, SessionRateWithoutARateCodeStaysAt9600)
{
    // 14400 has no boot-code rate code: the boot code loads at 9600 and the instrument stays
    // there, kept; the session follows, so the port and the instrument never disagree.
    SimOptions options;
    options.line = {14400, 8, 0, 0};
    Start(options);
    const TestImage image = MakeTestImage(2);

    ASSERT_FALSE(Ends([&] { DownloadFirmware(WriteImage(image.strText)); })) << LastError();
    ExpectFlashHolds(image);
    EXPECT_NE(Received().find("B4\r"), std::string::npos);
    EXPECT_EQ(m_app.m_nBaudRate, 9600);

    ReconnectAtSessionRate();
    EXPECT_EQ(m_pSim->LineSettings().nBaudRate, 9600);
    EXPECT_EQ(m_pSim->KeptSettings().nBaudRate, 9600);
    EXPECT_EQ(m_line.DeviceSettings().nBaudRate, 9600);
    EXPECT_TRUE(m_app.m_serial.IsOpen());
    m_app.m_serial.Close();
}

TEST_F(DownloadFirmwareTest, ReconnectWakesTheInstrumentAtTheSessionRateWhenSilentAt9600)
{
    // The download was skipped: the instrument is still at the session's rate.
    SimOptions options;
    options.line = {57600, 8, 0, 0};
    Start(options);
    const uint64_t tStart = Now();

    ReconnectAtSessionRate();
    EXPECT_EQ(m_pSim->LineSettings().nBaudRate, 57600);
    EXPECT_EQ(m_line.DeviceSettings().nBaudRate, 57600);
    EXPECT_TRUE(m_app.m_serial.IsOpen());
    // One wait of "Comm Timeout" at 9600 (plus the breaks), then the wake-up at 57600.
    EXPECT_GE(Now() - tStart, 2000u);
    EXPECT_LT(Now() - tStart, 4000u);
    const std::vector<SimTranscriptEntry>& entries = m_pSim->Transcript().Entries();
    EXPECT_EQ(std::count_if(entries.begin(), entries.end(),
                            [](const SimTranscriptEntry& e) { return e.eKind == SimTranscriptEntry::ENTRY_BREAK; }),
              2);
    m_app.m_serial.Close();
}

TEST_F(DownloadFirmwareTest, ReconnectFooledByAFalsePromptAt9600StillEndsAtTheSessionRate)
{
    // The instrument is still at the session's 4800. The break at 9600 brings its report, which
    // the program at 9600 hears as noise holding ">" (this seed's noise): the reconnection takes
    // that for the instrument at 9600 and sends its rate change there, where the instrument
    // hears only noise. The port then moves to the session's rate anyway, where the keep
    // command and the wake-up reach the instrument: nothing is lost.
    SimOptions options;
    options.line = {4800, 8, 0, 0};
    options.nNoiseSeed = 2;
    Start(options);

    ReconnectAtSessionRate();
    EXPECT_GT(m_line.NoiseHeard().nPrompts, 0u) << "the seed no longer gives a false prompt";
    bool bFooled = false;
    for (const SimTranscriptEntry& entry : m_pSim->Transcript().Entries()) {
        bFooled = bFooled || (entry.eKind == SimTranscriptEntry::ENTRY_RECEIVED && entry.bGarbled);
    }
    EXPECT_TRUE(bFooled) << "the rate change went out at 9600";
    EXPECT_NE(Received().find("CK\r"), std::string::npos);
    EXPECT_EQ(m_pSim->Mode(), MODE_APPLICATION);
    EXPECT_EQ(m_pSim->LineSettings(), (CommLineSettings{4800, 8, 0, 0}));
    EXPECT_EQ(m_pSim->KeptSettings(), (CommLineSettings{4800, 8, 0, 0}));
    EXPECT_EQ(m_line.DeviceSettings(), (CommLineSettings{4800, 8, 0, 0}));
    EXPECT_EQ(m_app.m_nBaudRate, 4800);
    m_app.m_serial.Close();
}

// ---- Failures on the way ------------------------------------------------------------------------

TEST_F(DownloadFirmwareTest, EachFailureEndsWithItsMessageWhereTheInstrumentStands)
{
    struct Case {
        const char* szWhat;
        SimFault fault;
        std::string strMessage;
        SimMode eMode;           // where the instrument is left
        int nRecordsAccepted;
    };
    const Case cases[] = {
        {"no wake-up", {SimFault::FAULT_SILENCE, "BREAK", 1, 0}, "Failed to wakeup.", MODE_APPLICATION, 0},
        {"no prompt after CB411", {SimFault::FAULT_SILENCE, "CB411", 1, 0}, "ADCP failed to change to 9600 baud.",
         MODE_APPLICATION, 0},
        {"no prompt after CK", {SimFault::FAULT_SILENCE, "CK", 1, 0}, "ADCP failed to save baud rate.",
         MODE_APPLICATION, 0},
        {"no prompt after @N", {SimFault::FAULT_SILENCE, "@N", 1, 0}, "Failed to get into boot code.",
         MODE_APPLICATION, 0},
        {"third record refused", {SimFault::FAULT_REFUSE_RECORD, "RECORD", 3, 0}, "", MODE_LOADER, 2},
        {"no answer to the fourth record", {SimFault::FAULT_SILENCE, "RECORD", 4, 0},
         "Invalid response received from ADCP:\nResponse Timeout\nat record 4 of the image (address 0x010040): "
         "S224010040404142434445464748494A4B4C4D4E4F505152535455565758595A5B5C5D5E5FAA\n\nUpgrade aborted",
         MODE_LOADER, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szWhat);
        SimOptions options;
        options.line = {38400, 8, 0, 0};
        options.faults = {c.fault};
        Start(options);
        const size_t nErrorsBefore = m_ui.Errors().size();

        EXPECT_TRUE(Ends([&] { DownloadFirmware(WriteImage(MakeTestImage().strText)); }));
        ASSERT_EQ(m_ui.Errors().size(), nErrorsBefore + 1);
        if (c.strMessage.empty()) {
            // A refusal shows the boot code's own answer, line feed included.
            EXPECT_EQ(LastError().rfind("Invalid response received from ADCP:\n", 0), 0u) << LastError();
            EXPECT_EQ(LastError().substr(LastError().size() - 17), "\n\nUpgrade aborted");
            // The record refused is named: the third of the image, the first data record.
            EXPECT_NE(LastError().find("\nat record 3 of the image (address 0x010020): S224010020"), std::string::npos)
                << LastError();
            EXPECT_GT(LastError().size(), std::string("Invalid response received from ADCP:\n\n\nUpgrade aborted").size());
        } else {
            EXPECT_EQ(LastError(), c.strMessage);
        }
        EXPECT_EQ(m_pSim->Mode(), c.eMode);
        EXPECT_EQ(m_pSim->RecordsAccepted(), c.nRecordsAccepted);
        m_app.m_serial.Close();
    }
}

TEST_F(DownloadFirmwareTest, RefusalTextIsShownUpToTwentyFiveCharacters)
{
    // The boot code answering with a long error line: the message holds its first 25 characters.
    Start();
    const std::string strImage = WriteImage(MakeTestImage().strText);
    m_line.SetFarEnd(nullptr);   // the test plays the instrument from here on
    m_app.m_serial.Open();
    const std::string strAnswer = "ERROR: checksum mismatch at record 1\r\n";
    m_line.Deliver(Now() + 5, strAnswer);

    CImageReader image;
    ASSERT_TRUE(image.Open(strImage));
    CDownloadRecord record;
    ASSERT_TRUE(image.ReadNextRecord(record));
    EXPECT_TRUE(Ends([&] { SendRecords(image, record); }));
    EXPECT_EQ(LastError(), "Invalid response received from ADCP:\n" + strAnswer.substr(0, 25) +
                               "\nat record 1 of the image (address 0x0000): S005000046575D\n\nUpgrade aborted");
}

// ---- Images refused before the instrument is touched ---------------------------------------------

TEST_F(DownloadFirmwareTest, BadImagesAreRefusedBeforeAnythingIsSent)
{
    const TestImage good = MakeTestImage(3);
    std::string strBadDigit = good.strText;
    strBadDigit[strBadDigit.find("S2", 40) + 10] = 'G';   // one digit of the second data line
    std::string strChangedDigit = good.strText;             // the same digit, changed to another one
    char& cChanged = strChangedDigit[strChangedDigit.find("S2", 40) + 10];
    cChanged = cChanged == '0' ? '1' : '0';
    struct Case {
        const char* szWhat;
        std::string strImage;   // empty name: no file at all
        bool bFile;
        std::string strMessageAfterPath;   // the message is the path followed by this...
        std::string strMessage;            // ...or this whole text
    };
    const std::string strMissing = "There was an error opening PATH.  Please confirm that \nPATH is located in the "
                                   "same directory as this executable.";
    const Case cases[] = {
        {"no image file", "", false, "", strMissing},
        {"empty file", "", true, " does not appear to contain valid Motorola SRecords.", ""},
        {"binary file", std::string("\x7F" "ELF\x02\x01\x01\0", 8) + std::string(4000, '\xAA'), true,
         " does not appear to contain valid Motorola SRecords.", ""},
        {"one endless line", std::string(1 << 20, 'S'), true, " does not appear to contain valid Motorola SRecords.", ""},
        {"a digit that is not hexadecimal in the middle", strBadDigit, true, "", "Invalid data found in firmware file\n\nUpgrade aborted"},
        {"a digit changed in the middle: its checksum no longer fits", strChangedDigit, true, "",
         "Invalid data found in firmware file\n\nUpgrade aborted"},
        {"no end record", good.strText.substr(0, good.strText.rfind("S8")), true, "",
         "Invalid data found in firmware file\n\nUpgrade aborted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szWhat);
        Start();
        m_line.ClearEvents();
        const std::string strPath = c.bFile ? WriteImage(c.strImage) : m_dir / "missing.a0";
        EXPECT_TRUE(Ends([&] { DownloadFirmware(strPath); }));
        std::string strExpected = c.strMessageAfterPath.empty() ? c.strMessage : strPath + c.strMessageAfterPath;
        for (size_t at; (at = strExpected.find("PATH")) != std::string::npos;) strExpected.replace(at, 4, strPath);
        EXPECT_EQ(LastError(), strExpected);
        // The port was never opened: no break, not a byte.
        EXPECT_TRUE(m_line.Events().empty());
        EXPECT_TRUE(m_pSim->Transcript().Entries().empty());
    }
}

TEST_F(DownloadFirmwareTest, ImageLargerThanAnyFirmwareIsRefusedUnread)
{
    Start();
    const std::string strPath = WriteImage(MakeTestImage(1).strText);
    std::filesystem::resize_file(strPath, CImageReader::kMaxImageBytes + 1);   // sparse: costs no disk
    EXPECT_TRUE(Ends([&] { DownloadFirmware(strPath); }));
    EXPECT_EQ(LastError(), strPath + " is too large to be a firmware image.");
    EXPECT_TRUE(m_line.Events().empty());
}

// Cuts the image file to half its length when the progress first passes a quarter of it.
class CImageCuttingUserInterface : public CRecordingUserInterface {
public:
    std::string m_strPath;
    uint64_t m_nLength = 0;
    bool m_bCut = false;
    void SetProgressPos(uint32_t dwPos) override
    {
        CRecordingUserInterface::SetProgressPos(dwPos);
        if (!m_bCut && dwPos > m_nLength / 4) {
            std::filesystem::resize_file(m_strPath, m_nLength / 2);
            m_bCut = true;
        }
    }
};

TEST_F(DownloadFirmwareTest, ImageThatShrinksDuringTheDownloadStopsWithInvalidData)
{
    // The reader sees the end of the file where a record should be: nothing made of a cut line
    // is sent, and the instrument stays in its loader, where the next run finds its boot code.
    Start();
    const TestImage image = MakeTestImage(2000);   // far more than the file's own buffer
    CImageCuttingUserInterface ui;
    ui.m_strPath = WriteImage(image.strText);
    ui.m_nLength = image.strText.size();
    CRuntimeScope scope(nullptr, nullptr, &ui);

    EXPECT_TRUE(Ends([&] { DownloadFirmware(ui.m_strPath); }));
    EXPECT_EQ(ui.Errors(), std::vector<std::string>{"Invalid data found in firmware file\n\nUpgrade aborted"});
    EXPECT_EQ(m_pSim->Mode(), MODE_LOADER);
    EXPECT_GT(m_pSim->RecordsAccepted(), image.nRecords / 4);
    EXPECT_LT(m_pSim->RecordsAccepted(), image.nRecords / 2);
    m_app.m_serial.Close();
}

} // namespace
