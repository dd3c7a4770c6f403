/*
 * Drives a whole firmware upgrade over the serial port by sending exact bytes and waiting for the
 * characters that answer them. A backup returns calibration records (number, length, data, closing
 * zero), DownloadFirmware sends the image, and RestoreCalibration walks the same records to write
 * them back. The steps share one port and one session, and change the port's rate in step with the
 * instrument's, so their order matters. Checked waits mark the test as failed but mostly let the
 * walk go on; a few asserts and failed retries end a step early.
 */
#include "CWalkProgram.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/CClock.h"
#include "platform/CRuntime.h"

namespace {

// Milliseconds, as passed to SendBreak.
constexpr int kBreakMs = 300;              // the wake-up break
constexpr int kLineMax = 512;              // line buffer of the backup
constexpr int kMaxBannerLines = 40;        // bound of the wake-up report read
constexpr int kBlockLineMax = 65535;       // line buffer of the numbered block reads
constexpr int kMaxEepromLines = 12;        // "&M15" lines read at most
constexpr int kRetries = 5;                // serial-parameter command, "\n\n", "\r" before the loader
constexpr int kWriteAttempts = 3;          // block writes
// The buffer in ReadRecordResponse has one more byte, for the terminator.
constexpr unsigned kRecordAnswerMax = 25;  // characters of a record's answer kept
constexpr char kAck = 0x06;

// The NVRAM block table: number, tag searched in memory (0xFF and 0x00 never match), required.
struct BlockRow {
    int nNumber;
    uint8_t bySearchTag;
    bool bRequired;
    const char* pszName;
};
// Row order matters: the block search uses number - 1 as the index into this table and into
// m_found, so a row must stay at the place its number gives.
constexpr BlockRow kBlocks[] = {
    {1, 0x81, true, "Beam Data"},
    {2, 0x82, true, "Tilt Data"},
    {3, 0x83, true, "Active Fluxgate Data"},
    {4, 0x85, true, "Factory Fluxgate Data"},
    {5, 0xFF, false, "User Configuration"},
    {6, 0x88, false, "Serial Parameters"},
    {7, 0x00, false, "Active Bit (Already in NVRAM)"},
    {8, 0x00, false, "Error Log Header (Already in NVRAM)"},
    {9, 0x00, false, "Error Log Entries (Already in NVRAM)"},
    {10, 0x89, false, "System Mode"},
    {11, 0x8A, false, "First Ping Time"},
    {12, 0x84, false, "Frequency Data"},
    {13, 0x86, true, "Temperature Offset"},
    {14, 0x87, true, "Pressure Offset"},
    {15, 0x8B, true, "Feature Data"},
    {16, 0x8C, false, "ExpertMode"},
    {17, 0x00, false, "Serial Number"},
};
// Block 17 is outside the memory search, so m_offsets needs only 16 entries while m_found has 17.
constexpr int kSearchSlots = 16;

const BlockRow* FindBlock(int nNumber)
{
    for (const BlockRow& row : kBlocks) {
        if (row.nNumber == nNumber) return &row;
    }
    return nullptr;
}

// Rate digit of "CB%c11" and of the boot code's "B%c".
char RateDigit(int nBaudRate)
{
    // The digit is the place in this list counted from 1: 9600 is at index 3 and gives '4', 115200
    // at index 7 gives '8'.
    static constexpr int kRates[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
    for (int i = 0; i < 8; ++i) {
        if (kRates[i] == nBaudRate) return static_cast<char>('1' + i);
    }
    // An unlisted rate fails the test, and the digit for 9600 lets the walk continue.
    ADD_FAILURE() << "no rate digit for " << nBaudRate;
    return '4';
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    // -1 also covers the terminating zero, which lets callers use it to stop at the end of a text.
    return -1;
}

bool Contains(const char* pszText, const char* pszPart) { return std::strstr(pszText, pszPart) != nullptr; }

} // namespace

CWalkProgram::CWalkProgram(const WalkSession& session) : m_session(session)
{
    // The line format is copied to the port only here, so a later change of parity or stop bits
    // through Session() does not reach it. Rate, time-out and target version are read from the
    // session when they are used. The port stays closed until Reopen.
    m_serial.SetPortName(m_session.strPort);
    m_serial.SetParity(m_session.nParity);
    m_serial.SetByteSize(8);
    m_serial.SetStopBits(m_session.nStopBits);
}

// ---- Primitives ------------------------------------------------------------------------------------

void CWalkProgram::Reopen(int nBaudRate)
{
    // The port is closed before the rate is set, so the new rate applies from the next Open.
    // Callers first wait for the answer to a rate command, which still comes at the old rate.
    m_serial.Close();
    m_serial.SetBaudRate(nBaudRate);
    EXPECT_EQ(m_serial.Open(), 1) << "port at " << nBaudRate;
}

void CWalkProgram::Send(const std::string& strText)
{
    EXPECT_EQ(m_serial.WriteString(strText), static_cast<int>(strText.size())) << strText;
}

void CWalkProgram::SendByte(uint8_t byValue) { EXPECT_EQ(m_serial.Write(&byValue, 1), 1); }

bool CWalkProgram::Wait(char c)
{
    // The port's result is reduced to yes or no: anything but 1 counts as no answer within the
    // session's time-out.
    return m_serial.WaitForChar(c, m_session.nCommTimeoutMs) == 1;
}

void CWalkProgram::Expect(char c, const std::string& strStep)
{
    // A miss is recorded without leaving the caller, so one lost prompt can bring further failures
    // in later steps. Line feed and ACK are given readable names in the message.
    EXPECT_EQ(m_serial.WaitForChar(c, m_session.nCommTimeoutMs), 1)
        << "no '" << (c == '\n' ? std::string("\\n") : c == kAck ? std::string("ACK") : std::string(1, c))
        << "' after " << strStep;
}

// ---- Backup ---------------------------------------------------------------------------------------

bool CWalkProgram::CheckEepromHardware()
{
    Send("\r");
    Expect('>', "\\r before &M15");
    Send("&M15\r");
    char szLine[kLineMax] = {};
    // Reading stops at the first line with "art" or after twelve lines. The buffer holds just the
    // latest line, so "EEPROM" must be on that one to count; on an earlier line it is overwritten.
    for (int n = 0; n < kMaxEepromLines; ++n) {
        m_serial.ReadLine(szLine, kLineMax);
        if (Contains(szLine, "art")) break;
    }
    return Contains(szLine, "EEPROM");
}

bool CWalkProgram::EnterEngineeringMode(char cSelector)
{
    // 1. At the prompt.
    m_serial.FlushInput();
    Send("\n");
    Expect('>', "\\n before the serial-parameter command");

    // 2. The session's rate with no parity and one stop bit, ended by a line feed.
    const std::string strCommand = std::string("CB") + RateDigit(m_session.nBaudRate) + "11\n";
    int nTry = 0;
    for (; nTry < kRetries; ++nTry) {
        // Input left from an earlier try is dropped first, so that an old prompt is not taken for
        // the answer to this command.
        m_serial.FlushInput();
        Send(strCommand);
        if (Wait('>')) break;
    }
    // A retry keeps the walk going but still fails the test, because a healthy instrument answers
    // at once. Five misses, 10 seconds at the default time-out of 2000 ms, end the attempt with
    // false.
    EXPECT_EQ(nTry, 0) << strCommand << " answered at the first try";
    if (nTry == kRetries) return false;

    // 3. Reopen at the session's rate and find the prompt there.
    Reopen(m_session.nBaudRate);
    // The instrument has changed its rate by now, so the prompt must be found again before any
    // command is sent.
    for (nTry = 0; nTry < kRetries; ++nTry) {
        m_serial.FlushInput();
        Send("\n\n");
        if (Wait('>')) break;
    }
    EXPECT_EQ(nTry, 0) << "\\n\\n answered at the first try after the reopen";
    if (nTry == kRetries) return false;

    // 4. Engineering mode and its sub-mode.
    m_serial.FlushInput();
    Send("ENGRON\r");
    Expect(':', "ENGRON");
    Send("MARLINS!\r");
    Expect('>', "the access word");
    char szSelect[8];
    std::snprintf(szSelect, sizeof szSelect, "@%c\r", cSelector);
    Send(szSelect);
    // '%' is the sub-mode's prompt; the block commands that follow rely on being there.
    Expect('%', std::string("@") + cSelector);
    return true;
}

bool CWalkProgram::ReadMemoryPage(uint32_t nAddress, uint8_t* pPage)
{
    char szLine[kLineMax];
    Send("G");
    Expect(':', "G");
    char szAddress[8];
    // The address is cut to 16 bits and written as four hex digits: 0x0100 plus offset 0x23 is
    // sent as "0123". It need not be a multiple of 256, which SaveFoundBlocks uses to start a dump
    // at a block's tag.
    std::snprintf(szAddress, sizeof szAddress, "%04X\r", nAddress & 0xFFFF);
    Send(szAddress);
    Expect('\n', "the page address (its echo)");
    bool bWhole = true;
    for (int nRow = 0; nRow < 16; ++nRow) {
        // The row is cleared first, so values missing from a short line read as zero instead of
        // keeping the previous page's bytes.
        std::memset(pPage + nRow * 16, 0, 16);
        if (m_serial.ReadLine(szLine, kLineMax) == nullptr) bWhole = false;
        const char* p = szLine;
        int nValues = 0;
        for (; nValues < 16; ++nValues) {
            char* pEnd = nullptr;
            // strtoul skips the blanks between values and leaves pEnd at p when no hex number
            // follows, which ends the row.
            const unsigned long nValue = std::strtoul(p, &pEnd, 16);
            if (pEnd == p) break;
            pPage[nRow * 16 + nValues] = static_cast<uint8_t>(nValue & 0xFF);
            p = pEnd;
        }
        if (nValues != 16) bWhole = false;
        EXPECT_EQ(nValues, 16) << "page " << szAddress << " row " << nRow << ": " << szLine;
    }
    // One more line follows the sixteen rows and must be consumed, or the next command would find
    // it in the input.
    EXPECT_NE(m_serial.ReadLine(szLine, kLineMax), nullptr) << "the line after the page " << szAddress;
    return bWhole;
}

uint32_t CWalkProgram::ScanMemoryPage(uint32_t nBase)
{
    // Offsets belong to one page, while the found flags last for the whole search. A block seen on
    // an earlier page therefore gets no offset here and is not saved twice.
    std::memset(m_offsets, 0, sizeof m_offsets);
    for (int nOffset = 0; nOffset < 256; ++nOffset) {
        const uint8_t b = m_page[nOffset];
        // 0xFF ends the scan of the page, while 0x00 and 0xAA are passed over one byte at a time.
        if (b == 0xFF) break;
        if (b == 0x00 || b == 0xAA) continue;
        for (int nSlot = 0; nSlot < kSearchSlots; ++nSlot) {
            if (kBlocks[nSlot].bySearchTag != b) continue;
            // The first match wins; the same byte value further on, perhaps inside another block's
            // data, leaves the offset alone.
            if (!m_found[nSlot]) {
                m_found[nSlot] = true;
                m_offsets[nSlot] = static_cast<uint8_t>(nOffset);
            }
            break;
        }
    }
    // Built anew after each page from the flags so far, so after the last page it lists what the
    // whole search missed.
    m_missingRequired.clear();
    for (const BlockRow& row : kBlocks) {
        if (row.bRequired && !m_found[row.nNumber - 1]) m_missingRequired.push_back(row.pszName);
    }
    // Gives the page to read next. 0x1100 leads to itself, which is how the caller's loop knows
    // that it is done.
    switch (nBase) {
    case 0x0000: return 0x1000;
    case 0x1000: return 0x0100;
    case 0x0100: return 0x1100;
    default: return 0x1100;
    }
}

void CWalkProgram::SaveFoundBlocks(uint32_t nBase, std::vector<uint8_t>& backup)
{
    for (int nSlot = 0; nSlot < kSearchSlots; ++nSlot) {
        if (m_offsets[nSlot] == 0) continue;
        uint8_t dump[256];
        // The dump begins at the block's tag, so up to 255 bytes after it are at hand even when
        // the block runs past the end of the scanned page.
        ReadMemoryPage(nBase + m_offsets[nSlot], dump);
        EXPECT_EQ(dump[0], kBlocks[nSlot].bySearchTag) << "block " << nSlot + 1 << " re-read at its offset";
        // The length follows from the tag: 0x82 is 130, so 255 - 130 = 125 data bytes come after
        // it.
        size_t n = static_cast<uint8_t>(255 - dump[0]);
        if (n == 0) continue;
        size_t nFrom = 1;
        if (nSlot == 0) {
            // Beam Data keeps its data after a 34-byte header; never read past the dump.
            n = n > 34 ? n - 34 : 0;
            nFrom = 35;
        }
        if (nFrom + n > sizeof dump) n = sizeof dump - nFrom;
        backup.push_back(static_cast<uint8_t>(nSlot + 1));
        backup.push_back(static_cast<uint8_t>(n));
        backup.insert(backup.end(), dump + nFrom, dump + nFrom + n);
        backup.push_back(0x00);
    }
}

std::vector<uint8_t> CWalkProgram::SaveCalibrationByBlockSearch()
{
    std::vector<uint8_t> backup;
    // Flags from an earlier search would hide blocks from this one, since a found block gets no
    // new offset.
    std::memset(m_found, 0, sizeof m_found);
    Reopen(m_session.nBaudRate);
    EXPECT_TRUE(CheckEepromHardware()) << "the memory listing names the EEPROM";
    if (!EnterEngineeringMode('F')) {
        ADD_FAILURE() << "engineering mode not entered for the block search";
        m_serial.Close();
        return backup;
    }
    // Pages in the order 0x0000, 0x1000, 0x0100, 0x1100, each followed by its blocks.
    uint32_t nNext = 0;
    uint32_t nCurrent = 0;
    do {
        nCurrent = nNext;
        // The scan works on m_page and sets the offsets that SaveFoundBlocks needs, so these three
        // calls must keep their order.
        EXPECT_TRUE(ReadMemoryPage(nCurrent, m_page)) << "page " << nCurrent;
        nNext = ScanMemoryPage(nCurrent);
        SaveFoundBlocks(nCurrent, backup);
    } while (nNext != nCurrent);
    Send("X");
    Expect('>', "X after the block search");
    m_serial.Close();
    return backup;
}

bool CWalkProgram::ReadNumberedBlock(int nNumber, size_t nExpected, std::vector<uint8_t>& backup, bool& bAbsent)
{
    std::vector<char> line(kBlockLineMax);
    bAbsent = false;
    Send("R");
    Expect(':', "R");
    char szNumber[8];
    // The number goes out in hex: block 15 as "F", block 17 as "11".
    std::snprintf(szNumber, sizeof szNumber, "%X\r", nNumber);
    Send(szNumber);
    m_serial.ReadLine(line.data(), kBlockLineMax);
    // The second read overwrites the first line; the error text is looked for in the second line,
    // and the data is in the third.
    m_serial.ReadLine(line.data(), kBlockLineMax);
    if (Contains(line.data(), "ERROR")) {
        bAbsent = true;
        return false;
    }
    m_serial.ReadLine(line.data(), kBlockLineMax);
    std::vector<uint8_t> bytes;
    // Digit pairs follow each other without blanks, so 16 bytes take 32 characters. The terminator
    // fails the test on p[0], so p[1] is not read beyond it.
    for (const char* p = line.data(); HexDigit(p[0]) >= 0 && HexDigit(p[1]) >= 0; p += 2) {
        bytes.push_back(static_cast<uint8_t>(HexDigit(p[0]) * 16 + HexDigit(p[1])));
    }
    EXPECT_EQ(bytes.size(), nExpected) << "block " << nNumber << ": " << line.data();
    // A wrong size adds nothing to the backup, so it never holds a partial record. bAbsent stays
    // false, which tells this case from a block the instrument does not have.
    if (bytes.size() != nExpected) return false;
    backup.push_back(static_cast<uint8_t>(nNumber));
    backup.push_back(static_cast<uint8_t>(nExpected));
    backup.insert(backup.end(), bytes.begin(), bytes.end());
    backup.push_back(0x00);
    Expect('%', "block " + std::to_string(nNumber));
    return true;
}

bool CWalkProgram::ReadNumberedBlocks(std::vector<uint8_t>& backup)
{
    bool bAbsent = false;
    if (!ReadNumberedBlock(15, 16, backup, bAbsent)) return false;
    // With both blocks the backup has 19 + 9 = 28 bytes, three of each record being number, length
    // and closing zero. A missing block 17 still counts as success and leaves the first 19.
    if (!ReadNumberedBlock(17, 6, backup, bAbsent)) return bAbsent;  // no block 17: no record
    return true;
}

std::vector<uint8_t> CWalkProgram::SaveCalibrationByBlockRead()
{
    std::vector<uint8_t> backup;
    Reopen(m_session.nBaudRate);
    if (!EnterEngineeringMode('E')) {
        ADD_FAILURE() << "engineering mode not entered for the block reads";
    } else {
        EXPECT_TRUE(ReadNumberedBlocks(backup)) << "the numbered blocks read back";
    }
    m_serial.Close();
    return backup;
}

// ---- Download ---------------------------------------------------------------------------------

std::vector<std::vector<uint8_t>> CWalkProgram::DownloadRecords(const std::string& strImage)
{
    std::vector<std::vector<uint8_t>> records;
    size_t nPos = 0;
    while (nPos < strImage.size()) {
        const size_t nEnd = strImage.find('\n', nPos);
        const std::string strLine = strImage.substr(nPos, nEnd == std::string::npos ? std::string::npos : nEnd - nPos);
        nPos = nEnd == std::string::npos ? strImage.size() : nEnd + 1;
        // At least four characters are needed for the type and count digits read below.
        if (strLine.size() < 4 || strLine[0] != 'S' || HexDigit(strLine[1]) < 0) {
            ADD_FAILURE() << "not an S-record: " << strLine;
            return records;
        }
        const int nType = HexDigit(strLine[1]);
        const int nCount = HexDigit(strLine[2]) * 16 + HexDigit(strLine[3]);
        std::vector<uint8_t> record = {0x7F, static_cast<uint8_t>(nType), static_cast<uint8_t>(nCount)};
        unsigned nSum = static_cast<unsigned>(nCount);
        // The count covers address, data and checksum, so one less is copied. The text's own
        // checksum and a carriage return after it are not read.
        for (int i = 0; i < nCount - 1; ++i) {
            const size_t at = 4 + 2 * static_cast<size_t>(i);
            const uint8_t b = static_cast<uint8_t>(HexDigit(strLine[at]) * 16 + HexDigit(strLine[at + 1]));
            record.push_back(b);
            nSum += b;
        }
        // The complement of the low byte of the sum, with count but without 0x7F and type. For
        // "S1050000AABB95": 0x05 + 0xAA + 0xBB = 0x16A, low byte 0x6A, complement 0x95.
        record.push_back(static_cast<uint8_t>(~nSum));
        records.push_back(record);
        if (nType == 5 || nType == 8 || nType == 9) break;
    }
    return records;
}

std::string CWalkProgram::ReadRecordResponse()
{
    char szAnswer[kRecordAnswerMax + 1] = {};
    // Twice the session's time-out is allowed, 4000 ms by default. On a time-out the text returned
    // differs from "\n", so the caller's comparison fails with a readable reason.
    if (m_serial.ReadUntil('\n', szAnswer, kRecordAnswerMax, 2 * m_session.nCommTimeoutMs) == -1) {
        return "Response Timeout";
    }
    return szAnswer;
}

void CWalkProgram::DownloadFirmware(const std::string& strImage)
{
    const std::vector<std::vector<uint8_t>> records = DownloadRecords(strImage);
    // The download loop sends the first record before it looks for the closing one, so it needs
    // two.
    ASSERT_GE(records.size(), 2u);
    const char cRate = RateDigit(m_session.nBaudRate);

    // 1. Wake the instrument at the session's rate; move it to 9600 and make it keep that rate.
    Reopen(m_session.nBaudRate);
    EXPECT_EQ(m_serial.SendBreak(kBreakMs), 1);
    Expect('>', "the break before the download");
    Send("CB411\r");
    Expect('>', "CB411");
    Reopen(9600);
    // Sent at 9600 because the instrument has already moved; at the old rate it would not be
    // understood.
    Send("CK\r");
    Expect('>', "CK at 9600");

    // 2. Into the boot code, which then takes the session's rate.
    Send("@N\r");
    Send("\r");
    Expect('>', "@N");
    // Prompts still unread from the two commands above would otherwise pass for the answer to the
    // rate command.
    m_serial.FlushInput();
    Send(std::string("B") + cRate + "\r");
    Expect('>', std::string("B") + cRate);
    Reopen(m_session.nBaudRate);
    int nTry = 0;
    for (; nTry < kRetries; ++nTry) {
        Send("\r");
        if (Wait('>')) break;
    }
    EXPECT_EQ(nTry, 0) << "the boot code answers at the session's rate";
    m_serial.FlushInput();

    // 3. Start the loader (with the boot code when it is to be loaded too).
    Send(m_session.bLoadBootCode ? "%\r" : "$\r");
    Expect('\n', "the loader start");
    m_serial.FlushInput();
    for (nTry = 0; nTry < kRetries; ++nTry) {
        Send("\r");
        if (Wait('>')) break;
    }
    EXPECT_EQ(nTry, 0) << "the loader answers a carriage return";
    m_serial.FlushInput();

    // 4. Stop and wait: each record is answered after the next line has been read.
    size_t i = 0;
    // The first record goes out before the loop, so that each pass can read the answer to record i
    // - 1 and then send record i.
    EXPECT_EQ(m_serial.Write(records[0].data(), static_cast<unsigned>(records[0].size())),
              static_cast<int>(records[0].size()));
    for (;;) {
        ++i;
        ASSERT_LT(i, records.size()) << "the image ends with a record of type 5, 8 or 9";
        const std::string strAnswer = ReadRecordResponse();
        // Anything before the line feed counts as a refusal, and the assert leaves the function at
        // once, as the records after it would be of no use.
        ASSERT_EQ(strAnswer, "\n") << "record " << i - 1;
        const int nType = records[i][1];
        // The closing record is sent after the loop because its answer is followed by a prompt.
        // With three records the loop sends number 1 and stops at number 2.
        if (nType == 5 || nType == 8 || nType == 9) break;
        EXPECT_EQ(m_serial.Write(records[i].data(), static_cast<unsigned>(records[i].size())),
                  static_cast<int>(records[i].size()));
    }
    EXPECT_EQ(m_serial.Write(records[i].data(), static_cast<unsigned>(records[i].size())),
              static_cast<int>(records[i].size()));
    ASSERT_EQ(ReadRecordResponse(), "\n") << "the last record";
    Expect('>', "the last record");
    m_serial.Close();
}

bool CWalkProgram::ReconnectAtSessionRate()
{
    Reopen(9600);
    EXPECT_EQ(m_serial.SendBreak(kBreakMs), 1);
    // No prompt here is a normal outcome and not a failure: it costs one time-out, and the
    // session's rate is tried next.
    if (Wait('>')) {
        // At 9600 since the download: back to the session's rate, kept there. (The prompt may
        // also be a stale one, the boot code's answer to "J020100" that the restore leaves
        // unread; then this command is noise to the instrument and only the keep command and the
        // break below, at the session's rate, are answered.)
        Send(std::string("CB") + RateDigit(m_session.nBaudRate) + "11\r");
        if (!Wait('>')) ++m_nStalePrompts;
        Reopen(m_session.nBaudRate);
        Send("CK\r");
        Expect('>', "CK of the reconnect");
        // The break confirms that the instrument answers at the session's rate, whichever way the
        // 9600 attempt went.
        EXPECT_EQ(m_serial.SendBreak(kBreakMs), 1);
        Expect('>', "the break of the reconnect");
        return true;
    }
    Reopen(m_session.nBaudRate);
    EXPECT_EQ(m_serial.SendBreak(kBreakMs), 1);
    Expect('>', "the break at the session's rate");
    return false;
}

// ---- Restore ---------------------------------------------------------------------------------

void CWalkProgram::EnterSubModeForWrites()
{
    // The same entry as the last step of EnterEngineeringMode, without its rate command: the
    // callers have already found the instrument at the port's rate.
    Send("ENGRON\r");
    Expect(':', "ENGRON");
    Send("MARLINS!\r");
    Expect('>', "the access word");
    Send("@E\r");
    Expect('%', "@E");
}

bool CWalkProgram::WriteBlock(int nNumber, const uint8_t* pData, size_t n)
{
    Send("W");
    Expect('\n', "W");
    // What remains of the answer to "W" is dropped, so that the next wait sees just the reply to
    // the block number.
    m_serial.FlushInput();
    SendByte(static_cast<uint8_t>(nNumber));
    if (!Wait(kAck)) {
        // After a refusal the carriage returns bring back the '%' prompt, so that the next attempt
        // can start with "W" again. Its absence is tolerated here.
        Send("\r\r\r\r");
        Wait('%');
        m_serial.FlushInput();
        return false;
    }
    unsigned nSum = 0;
    for (size_t i = 0; i < n; ++i) {
        SendByte(pData[i]);
        // The sum covers the data bytes alone, without number or length, and is sent high byte
        // first: FF FF 03 adds up to 0x0201 and goes out as 02 01.
        nSum = (nSum + pData[i]) & 0xFFFF;
    }
    SendByte(static_cast<uint8_t>(nSum >> 8));
    SendByte(static_cast<uint8_t>(nSum & 0xFF));
    if (!Wait(kAck)) {
        Send("\r\r\r\r");
        Wait('%');
        m_serial.FlushInput();
        return false;
    }
    return true;
}

void CWalkProgram::RestoreCalibration(const std::vector<uint8_t>& backup)
{
    // 1. At the session's rate, into the sub-mode that writes blocks.
    ReconnectAtSessionRate();
    EnterSubModeForWrites();
    Send("Y");
    Expect('%', "Y");

    // 2. Each record of the backup: number, length, data, a closing zero.
    size_t nPos = 0;
    while (nPos < backup.size()) {
        const BlockRow* pRow = FindBlock(backup[nPos++]);
        // An unknown number is skipped as a single byte, without using the next one as a length,
        // and the walk tries again from there.
        if (pRow == nullptr) continue;
        if (nPos >= backup.size()) break;
        const size_t n = backup[nPos++];
        // The record must be complete with its closing zero, or the restore of blocks ends here. A
        // 6-byte block at the start needs 2 + 6 + 1 = 9 bytes.
        if (nPos + n + 1 > backup.size()) break;
        const uint8_t* pData = backup.data() + nPos;
        nPos += n + 1;

        // Counts failed attempts: 0 means written at once, 3 means given up. Giving up on a
        // required block ends the restore, while an optional one is left out and the walk goes on.
        int nAttempt = 0;
        while (nAttempt < kWriteAttempts && !WriteBlock(pRow->nNumber, pData, n)) ++nAttempt;
        EXPECT_EQ(nAttempt, 0) << pRow->pszName << " written at the first attempt";
        if (nAttempt == kWriteAttempts && pRow->bRequired) {
            ADD_FAILURE() << "An error occured trying to restore " << pRow->pszName << " to the NVRAM";
            return;
        }
        Send("\r");
        // The prompt shows that the sub-mode is still active and ready for the next "W".
        if (Wait('%')) continue;
        // Out of the sub-mode: wake the instrument and enter it again, without the "Y".
        EXPECT_EQ(m_serial.SendBreak(kBreakMs), 1);
        if (!Wait('>')) {
            ADD_FAILURE() << "the instrument is not responding after " << pRow->pszName;
            return;
        }
        EnterSubModeForWrites();
    }

    // 3. Out of engineering mode into the boot code, which starts the application at 9600.
    Send("X");
    Expect('>', "X");
    Send("ENGROFF\r");
    Expect('>', "ENGROFF");
    Send("@N\r");
    Expect('>', "@N after the restore");
    Reopen(9600);
    EXPECT_EQ(m_serial.SendBreak(kBreakMs), 1);
    Send("\r");
    Expect('>', "\\r in the boot code");
    Send("J020100\r");
    Expect('>', "J020100");
    m_serial.Close();

    // 4. Back at the session's rate with its configuration.
    ReconnectAtSessionRate();
    Send("CR1\r");
    Expect('>', "CR1");
    Send("CK\r");
    Expect('>', "CK");
    Send("AR\r");
    // The command asks for confirmation, and the "Y" must wait for the question.
    Expect('?', "AR");
    Send("Y\r");
    Expect('>', "Y after AR");
    SendClosingCommand();
}

void CWalkProgram::RestoreTransformMatrix(const std::string& strMatrixFile)
{
    // SendClosingCommand leaves the port open after the step before, so it is closed here first.
    m_serial.Close();
    ReconnectAtSessionRate();
    Send("&V\n");
    Expect(':', "&V");
    size_t nPos = 0;
    for (int nLine = 0; nLine < 4; ++nLine) {
        const size_t nEnd = strMatrixFile.find('\n', nPos);
        ASSERT_NE(nEnd, std::string::npos) << "matrix file line " << nLine + 1;
        // Each line is sent with its line feed, and a last line without one fails the assert
        // above. The first three are answered by ':', the fourth by the question that "yes"
        // confirms.
        Send(strMatrixFile.substr(nPos, nEnd + 1 - nPos));
        nPos = nEnd + 1;
        Expect(nLine < 3 ? ':' : '?', "matrix line " + std::to_string(nLine + 1));
    }
    Send("yes\n");
    Expect('>', "yes");
    EXPECT_EQ(m_serial.SendBreak(kBreakMs), 1);
    Expect('>', "the break after the matrix");
    SendClosingCommand();
}

// ---- End of the upgrade ------------------------------------------------------------------------

bool CWalkProgram::FinishUpgrade()
{
    m_serial.Close();
    ReconnectAtSessionRate();
    EXPECT_EQ(m_serial.SendBreak(kBreakMs), 1);

    // The wake-up report, up to a line that begins with the prompt or a read that times out.
    bool bTempOffset = false;
    char szLine[kLineMax];
    for (int n = 0; n < kMaxBannerLines; ++n) {
        if (m_serial.ReadLine(szLine, kLineMax) == nullptr) break;
        if (szLine[0] == '>') break;
        // All three texts must be on the same line; spread over several lines they do not count.
        if (Contains(szLine, "ERR") && Contains(szLine, "Failed") && Contains(szLine, "Temp. Offset")) {
            bTempOffset = true;
        }
    }
    if (m_session.bSendAfSequence) {
        // The three entries go out in one write and share a single wait.
        Send("AF\rC\rB\r");
        Expect('>', "AF C B");
    }
    // This comes before the "CK" below, so that the corrected offset is in place when the settings
    // are kept.
    if (bTempOffset) {
        Send("&k 0.00\r");
        Expect('>', "&k 0.00");
    }
    Send("CR1\r");
    Expect('>', "CR1");
    Send("CK\r");
    Expect('>', "CK");
    SendClosingCommand();
    return bTempOffset;
}

void CWalkProgram::SendClosingCommand()
{
    // atoi reads up to the first character that is not a digit: "30.05" gives 30, and "xx.xx"
    // gives 0, which takes the general command below.
    const int nTargetMajor = std::atoi(m_session.strTargetVersion.c_str());
    if (nTargetMajor == 11) return;
    if (nTargetMajor == 30) {
        Send("CG\r");
        return;
    }
    Send("CZ\r");
    // The first wait consumes everything up to 'D', so an 'N' that came earlier cannot satisfy the
    // second.
    Expect('D', "CZ");
    Expect('N', "CZ");
}
