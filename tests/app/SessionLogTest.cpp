// The session log: how it writes the line's bytes and the user's dialogue, that the access word
// never reaches it, its bounds, and what happens when it cannot be written.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/CAccessWordMask.h"
#include "app/CLoggingCommDevice.h"
#include "app/CLoggingUserInterface.h"
#include "app/CSessionLog.h"
#include "app/CSessionLogScope.h"
#include "app/SessionLogCommandLine.h"
#include "app/SessionLogBound.h"
#include "app/SessionLogText.h"
#include "platform/SystemError.h"
#include "sim/CSimInstrument.h"
#include "support/CScratchDirectory.h"
#include "support/CTestPlatformServices.h"
#include "support/LoopbackFixture.h"
#include "support/ReadWholeFile.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace fs = std::filesystem;

namespace {

// Drives the session log with exchange bytes, notes, a logging device and a logging user
// interface, then reads the file back and compares its text. The plain tests check the helpers
// alone: escaping, finding secret words, marking the word after ENGRON and choosing where a
// shortened log starts. The fixture tests add a scratch folder, a platform double that points at
// it and a list of the log's own complaints; clock, line, device factory and user interface are
// inherited. A log is opened first, then fed, and a later entry or EndRun comes before the read,
// because exchange lines can be held back until then.
class SessionLogTest : public LoopbackFixture {
protected:
    SessionLogTest() : m_platformScope(nullptr, nullptr, nullptr, &m_platform)
    {
        m_platform.m_strWorkingDirectory = m_dir.PathText();
        // The temporary directory carries a trailing separator and the working directory above
        // does not, so the two strings differ although they name the same scratch folder.
        m_platform.m_strTempDirectory = m_dir.PathText() + m_platform.PathSeparator();
    }

    std::string LogPath() const { return m_dir / CSessionLog::kFileName; }

    CSessionLog::Reporter Reporter()
    {
        // The reporter captures the fixture, so a log made with it must not outlive the test. A
        // test that expects silence checks that m_reports is still empty.
        return [this](const std::string& strText) { m_reports.push_back(strText); };
    }

    static std::string ReadAll(const std::string& strPath) { return ReadWholeFile(strPath); }
    std::string LogText() const { return ReadAll(LogPath()); }

    static size_t Count(const std::string& strText, const std::string& strPart)
    {
        size_t n = 0;
        // The search resumes one character after each hit, not after the whole part, so
        // overlapping hits count too: "aa" in "aaa" gives 2.
        for (size_t nAt = strText.find(strPart); nAt != std::string::npos; nAt = strText.find(strPart, nAt + 1)) ++n;
        return n;
    }

    static void Put(CSessionLog& log, ExchangeDirection eDirection, const std::string& strBytes, int nPort = 1)
    {
        // The length goes along with the pointer, so zero bytes inside the string reach the log
        // like any others. Records with a 0x00 in them depend on this.
        log.Exchange(nPort, eDirection, reinterpret_cast<const uint8_t*>(strBytes.data()), strBytes.size());
    }

    CScratchDirectory m_dir;
    CTestPlatformServices m_platform;
    // Declared after m_platform because the scope is given its address: the platform exists before
    // the scope begins, and, as members are destroyed in reverse order, is still there when the
    // scope ends.
    CRuntimeScope m_platformScope;
    std::vector<std::string> m_reports;
};

// Writes bytes through a device and collects what comes back until the line is quiet.
std::string Send(CCommDevice& device, const std::string& strBytes)
{
    size_t nWritten = 0;
    EXPECT_EQ(device.Write(reinterpret_cast<const uint8_t*>(strBytes.data()), strBytes.size(), nWritten), 0u);
    std::string strReply;
    uint8_t buf[256];
    // Each wait allows 500 ms for more input, and the first one that brings none ends the loop. A
    // reply longer than the 256-byte buffer is gathered over several rounds. An empty strBytes
    // turns the call into a plain collection of what is already on its way.
    while (device.WaitForInput(500)) {
        size_t n = 0;
        device.Read(buf, sizeof buf, n);
        strReply.append(reinterpret_cast<const char*>(buf), n);
    }
    return strReply;
}

} // namespace

TEST(SessionLogText, EveryByteIsShownReadablyAndEachSecretRangeAsOneMask)
{
    // Masked ranges are half-open: {0, 8} covers the eight letters of MARLINS! and leaves the
    // carriage return visible. The mask is eight stars whatever the length of the range, so it
    // doesn't give away how long the word is. Ranges {1, 3} and {3, 5} touch at 3 and merge into 1
    // to 5, which leaves a and f around a single mask. An end beyond the text is held to the
    // text's size.
    const struct {
        const char* pszWhat;
        std::string strRaw;
        std::vector<MaskedRange> masked;
        std::string strShown;
    } cases[] = {
        {"a command", "ENGRON\r", {}, "ENGRON\\r"},
        {"a reply with its prompt", "\r\nERR 007 access denied\r\n>", {}, "\\r\\nERR 007 access denied\\r\\n>"},
        {"acknowledge and zero byte", std::string("\x06\0", 2), {}, "\\x06\\x00"},
        {"backslash and tab", "a\\b\tc", {}, "a\\\\b\\tc"},
        {"bytes above ASCII and DEL", "\xFF\x80\x7F", {}, "\\xFF\\x80\\x7F"},
        {"the access word", "MARLINS!\r", {{0, 8}}, "********\\r"},
        {"ranges that touch are one word", "abcdef", {{1, 3}, {3, 5}}, "a********f"},
        {"ranges that overlap, out of order", "abcdef", {{2, 5}, {1, 4}}, "a********f"},
        {"ranges apart are two", "abcdef", {{0, 1}, {4, 5}}, "********bcd********f"},
        {"a range past the end", "abc", {{1, 10}}, "a********"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EscapeForLog(c.strRaw, c.masked), c.strShown) << c.pszWhat;
    }
    // Milliseconds become seconds with three decimals, right-aligned in ten characters. The
    // decimal point therefore stands at index 6 for both values here, which the time order test
    // further down uses to recognise entries.
    EXPECT_EQ(FormatLogTime(0), "     0.000");
    EXPECT_EQ(FormatLogTime(12345), "    12.345");
}

TEST(SessionLogText, SecretWordsAreFoundWholeAndTheirBeginningAtACut)
{
    // The order of the expected ranges is part of the check: they come secret by secret, then by
    // position. In "Sesame42 MARLINS! Sesame42" the first secret gives {9, 17}, and only then does
    // the second give {0, 8} and {18, 26}. EscapeForLog accepts ranges out of order, so nobody has
    // to sort them. With bCut set, a beginning of a secret at the very end counts as well: MARL in
    // "xxxMARL" gives {3, 7}.
    const std::vector<std::string> secrets{"MARLINS!", "Sesame42"};
    const struct {
        const char* pszWhat;
        std::string strRaw;
        bool bCut;
        std::vector<MaskedRange> found;
    } cases[] = {
        {"a word inside a line", "echo MARLINS!\r\n", false, {{5, 13}}},
        {"both words, one twice", "Sesame42 MARLINS! Sesame42", false, {{9, 17}, {0, 8}, {18, 26}}},
        {"the beginning of a word where the line was cut", "xxxMARL", true, {{3, 7}}},
        {"the same end of a line that was not cut", "xxxMARL", false, {}},
        {"nothing secret", "PS0\n", true, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FindSecretWords(c.strRaw, secrets, c.bCut), c.found) << c.pszWhat;
    }
}

// The mask looks at one byte at a time and remembers where it is, so the division into writes
// makes no difference. The secret runs from after the line end of ENGRON to the next line end,
// which is not itself secret. The line after that is plain again, until another ENGRON.
TEST(AccessWordMask, TheWordAfterEngronIsSecretHoweverTheWritesDivideIt)
{
    const struct {
        const char* pszWhat;
        std::vector<std::string> writes;
        std::string strSecret;   // the bytes marked secret, in order
    } cases[] = {
        {"a write per command", {"ENGRON\r", "MARLINS!\r", "@E\r"}, "MARLINS!"},
        {"divided anywhere", {"EN", "GRON", "\r", "MAR", "LINS", "!", "\r@E\r"}, "MARLINS!"},
        {"all in one write", {"ENGRON\rMARLINS!\r@E\r"}, "MARLINS!"},
        {"command ended by a line feed", {"ENGRON\n", "w0rd\n"}, "w0rd"},
        {"no engineering command", {"CB411\r", "MARLINS!\r"}, ""},
        {"entered twice", {"ENGRON\r", "one\r", "X\r", "ENGRON\r", "two\r", "PS0\r"}, "onetwo"},
    };
    for (const auto& c : cases) {
        // Each case needs a fresh mask, since what one byte means depends on the bytes before it.
        // Within a case the same mask has to see all the writes in order.
        CAccessWordMask mask;
        std::string strSecret;
        for (const std::string& strWrite : c.writes) {
            for (char ch : strWrite) {
                if (mask.IsSecret(static_cast<uint8_t>(ch))) strSecret += ch;
            }
        }
        EXPECT_EQ(strSecret, c.strSecret) << c.pszWhat;
    }
}

TEST(SessionLogBound, KeptPartBeginsAtTheFirstRunHeaderOrElseTheFirstWholeLine)
{
    // The result is an offset into the part. The x and the line feed before the header are
    // dropped, so the kept text starts at the first equals sign, offset 2.
    EXPECT_EQ(SessionLogKeptStart("x\n=== run\nline\n"), 2u);
    EXPECT_EQ(SessionLogKeptStart("\n=== run\n"), 1u);          // a header right at the start
    EXPECT_EQ(SessionLogKeptStart("of a line\nnext line\n"), 10u);   // one run longer than the part
    // Without a line feed, or with nothing after the last one, there is no whole line to begin
    // with, and npos says so. A caller must test for npos before using the result as an offset.
    EXPECT_EQ(SessionLogKeptStart("no line end at all"), std::string::npos);
    EXPECT_EQ(SessionLogKeptStart("a line end last\n"), std::string::npos);
}

// Takes a whole session through the logging device to a simulated instrument. MARLINS! is not
// among the log's secrets, so it can be masked here only because it follows ENGRON; the list of
// secret words would let it through.
TEST_F(SessionLogTest, ExchangeWithTheInstrumentIsLoggedWithoutTheAccessWord)
{
    CSimInstrument sim(m_clock, SimOptions{});
    sim.Attach(m_line);
    CSessionLog log(Reporter());
    ASSERT_TRUE(log.Open(LogPath(), "Firmlift 9.99"));
    log.AddSecret("Sesame42");   // the word setup.ini gave, which is not the one sent here

    CLoggingCommDeviceFactory factory(m_factory, log);
    std::unique_ptr<CCommDevice> pDevice = factory.CreateDevice();
    ASSERT_EQ(pDevice->Open("COM1"), 0u);
    ASSERT_EQ(pDevice->Configure({9600, 8, 0, 0}, 4096, 4096), 0u);
    pDevice->SetBreak(true);
    m_clock.Sleep(300);
    pDevice->SetBreak(false);
    // Collects what the instrument sends after the break, so that the QUORVA banner is read before
    // the first command goes out and gets an entry of its own.
    Send(*pDevice, "");

    // The command and the word each divided over several writes, with reads in between.
    Send(*pDevice, "ENG");
    // The prompt shows that the instrument took ENG and RON as one command. The log has to join
    // them likewise, or the next line would not be known as the access word.
    EXPECT_NE(Send(*pDevice, "RON\r").find("Password:"), std::string::npos);
    Send(*pDevice, "MAR");
    Send(*pDevice, "LIN");
    EXPECT_NE(Send(*pDevice, "S!\r").find("Engineering mode"), std::string::npos);
    Send(*pDevice, "@E\r");
    pDevice->Close();
    log.EndRun(EXIT_COMPLETED);

    const std::string strLog = LogText();
    // Each entry's kind is padded to ten characters before its text. The settings {9600, 8, 0, 0}
    // come out as 9600 8N1, and sent pieces are joined up to their line end, so MAR, LIN and S!
    // make a single masked line.
    for (const char* pszPart : {"port      open COM1\n", "port      settings 9600 8N1\n", "port      break on\n",
                                "received  \\r\\n\\r\\nQUORVA\\r\\n\n", "sent      ENGRON\\r\n",
                                "received  \\r\\nPassword:\n", "sent      ********\\r\n",
                                "received  \\r\\nEngineering mode\\r\\n\n", "sent      @E\\r\n", "port      closed\n",
                                "outcome   completed: "}) {
        EXPECT_NE(strLog.find(pszPart), std::string::npos) << pszPart << "\n" << strLog;
    }
    // The fragments are searched for as well as the word, because a log that wrote each write
    // separately would leak the word in pieces without ever holding it whole.
    for (const char* pszPart : {"MARLINS", "MAR", "LIN", "S!"}) {
        EXPECT_EQ(strLog.find(pszPart), std::string::npos) << pszPart << "\n" << strLog;
    }
    // Searching backwards from position 0 can match only at the start, so this tests a prefix. The
    // blank line before the header is written even in a new file.
    EXPECT_EQ(strLog.rfind("\n=== Firmlift 9.99, run started ", 0), 0u) << strLog;
    EXPECT_TRUE(m_reports.empty());
}

// Feeds the same secret through five routes and expects exactly five masks: an echo, a word
// divided over two writes, a word cut by the line bound, a note, and a command typed at a page. A
// sixth mask would mean that something harmless was hidden or a word was masked twice.
TEST_F(SessionLogTest, SecretWordsAreMaskedInEveryKindOfEntry)
{
    CSessionLog log(Reporter());
    ASSERT_TRUE(log.Open(LogPath(), "Firmlift 9.99"));
    log.AddSecret("Sesame42");
    Put(log, EXCHANGE_RECEIVED, "\r\nPassword: Sesame42\r\n");                           // an echo
    Put(log, EXCHANGE_SENT, "PS0 Sesa");                                                 // divided, then
    Put(log, EXCHANGE_SENT, "me42\r");                                                   // whole at the line end
    // The bound works out at 240 bytes, as the long reply in the next test shows. Here 236 dots
    // and Sesa fill it, and me42 with its line end are the 6 bytes left over. Sesa alone is not
    // the secret, so it is masked only because the line was cut there.
    Put(log, EXCHANGE_RECEIVED, std::string(CSessionLog::kMaxLineBytes - 4, '.') + "Sesame42\r\n");   // cut inside it
    log.Note("message", "first line\nthe word Sesame42 in a message");
    CLoggingUserInterface(m_ui, log).NoteTypedCommand("Sesame42");                      // typed at a page
    log.EndRun(EXIT_FAILED);

    const std::string strLog = LogText();
    // Both halves are looked for, since a word masked only when seen whole could still show Sesa
    // before a cut or me42 in a second write.
    EXPECT_EQ(strLog.find("Sesa"), std::string::npos) << strLog;
    EXPECT_EQ(strLog.find("me42"), std::string::npos) << strLog;
    EXPECT_EQ(Count(strLog, kSessionLogMask), 5u) << strLog;
    EXPECT_NE(strLog.find("command   ********\n"), std::string::npos) << strLog;
    EXPECT_NE(strLog.find("....******** ... (6 more bytes)\n"), std::string::npos) << strLog;
    // Further lines of a note are indented to the column where its text begins: ten characters of
    // time, a space and ten of kind, 21 in all.
    const std::string strIndent(std::string("     0.000 message   ").size(), ' ');
    EXPECT_NE(strLog.find("message   first line\n" + strIndent + "the word ******** in a message\n"), std::string::npos)
        << strLog;
}

TEST_F(SessionLogTest, LongRepliesTheDownloadAndLongRunsAreKeptShort)
{
    CSessionLog log(Reporter());
    ASSERT_TRUE(log.Open(LogPath(), "Firmlift 9.99"));

    // 1. A reply longer than a line shows its start and how much more there was.
    Put(log, EXCHANGE_RECEIVED, std::string(1000, 'A') + "\r\n");
    // A reply may be held back in case more of its line follows, so another entry comes before the
    // log is read.
    log.Note("status", "after the long reply");
    // The reply is 1002 bytes with its line end. The 762 that are counted but not shown leave 240
    // on the line.
    EXPECT_NE(LogText().find("received  " + std::string(CSessionLog::kMaxLineBytes, 'A') + " ... (762 more bytes)\n"),
              std::string::npos);

    // 2. A download of 100 records: the first and the last lines, and how many were left out.
    log.SetBulkTransfer(true);
    for (int i = 0; i < 100; ++i) {
        Put(log, EXCHANGE_SENT, "S1" + std::to_string(1000 + i) + "\n");
        Put(log, EXCHANGE_RECEIVED, "\n");
    }
    log.SetBulkTransfer(false);
    std::string strLog = LogText();
    // Each record makes two lines, one sent and one received, so there are 200. The first 12 and
    // the last 12 are kept, which are records 1000 to 1005 and 1094 to 1099, and 200 less 24 gives
    // the 176 left out. The numbers tested lie on both sides of each edge.
    for (int i : {1000, 1005, 1094, 1099}) EXPECT_EQ(Count(strLog, "sent      S1" + std::to_string(i)), 1u) << i;
    for (int i : {1006, 1050, 1093}) EXPECT_EQ(Count(strLog, "sent      S1" + std::to_string(i)), 0u) << i;
    EXPECT_EQ(Count(strLog, "176 exchange lines left out"), 1u) << strLog;

    // 3. A run that has written its share of exchange lines writes only the last ones before
    //    the next other entry, which is always written.
    const size_t nBefore = strLog.size();
    const std::string strLine(100, 'x');
    // Each line has over 100 characters, so together they pass 500,000 bytes, and the run uses up
    // its share of exchange lines outside a bulk transfer too.
    for (int i = 0; i < 5000; ++i) Put(log, EXCHANGE_SENT, strLine + std::to_string(i) + "\r");
    log.Note("error", "the failure");
    strLog = LogText();
    // The 4096 bytes leave room for what is written after the share is used up: the last exchange
    // lines, their count and the error.
    EXPECT_LT(strLog.size() - nBefore, CSessionLog::kMaxRunExchangeBytes + 4096);
    EXPECT_NE(strLog.find(strLine + "4999\\r\n"), std::string::npos);
    // The lines held back have to come out before the entry that releases them, so that the log
    // shows the last exchange leading up to the failure.
    EXPECT_LT(strLog.find(strLine + "4999\\r\n"), strLog.find("error     the failure"));
    // One count is from the download in step 2 and one from this step. A third would mean that the
    // lines left out here were counted in pieces.
    EXPECT_EQ(Count(strLog, " exchange lines left out"), 2u);

    // 4. A run that has written its whole share writes only errors and the outcome.
    for (int i = 0; i < 5000; ++i) log.Note("status", strLine + std::to_string(i));
    log.Note("error", "the last failure");
    log.EndRun(EXIT_FAILED);
    strLog = LogText();
    EXPECT_LT(strLog.size(), CSessionLog::kMaxRunBytes + 4096);
    // The notice is written once, when the share is full, not for each entry dropped. Errors and
    // the outcome still follow it.
    EXPECT_EQ(Count(strLog, "entries left out: this run's share of the log is full\n"), 1u);
    EXPECT_LT(strLog.find("entries left out"), strLog.find("error     the last failure"));
    EXPECT_EQ(Count(strLog, "outcome   failed (exit status 1)\n"), 1u);
}

TEST_F(SessionLogTest, EachDownloadRecordIsOneLineWhateverBytesItHolds)
{
    // A record carries any byte: one holding a carriage return and a line feed, written in one
    // piece, in pieces that cut it anywhere, or together with the command after it.
    const std::string strRecord("\x7F\x02\x07\x01\x0D\x0A\x0D\x0A\x42\x99", 10);
    // The third byte of a record is a count of the bytes after it: 0x07 here, followed by 01 0D 0A
    // 0D 0A 42 99. The log must use that count to find the end, since ending at a line feed would
    // split this record into several lines. Byte 0x42 is printable and shows as B.
    const std::string strShown = "\\x7F\\x02\\x07\\x01\\r\\n\\r\\nB\\x99";
    // When the counted bytes are complete, the next byte starts something new. So PS0 in the same
    // write becomes a line of its own that ends at its carriage return, and a second 0x7F 0x02
    // starts a second record.
    const struct {
        const char* pszWhat;
        std::vector<std::string> writes;
        std::vector<std::string> sent;   // the sent lines, in order
    } cases[] = {
        {"whole", {strRecord}, {strShown}},
        {"a byte at a time", {"\x7F", "\x02", "\x07", "\x01\x0D", "\x0A\x0D\x0A", "\x42", "\x99"}, {strShown}},
        {"followed by a command in the same write", {strRecord + "PS0\r"}, {strShown, "PS0\\r"}},
        {"two records back to back", {strRecord + strRecord}, {strShown, strShown}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        // Opening a log adds to a file that is already there, so without this the sent lines of
        // earlier cases would be collected again.
        std::filesystem::remove(LogPath());
        CSessionLog log(Reporter());
        ASSERT_TRUE(log.Open(LogPath(), "Firmlift 9.99"));
        for (const std::string& strWrite : c.writes) Put(log, EXCHANGE_SENT, strWrite);
        Put(log, EXCHANGE_RECEIVED, "\n");
        log.EndRun(EXIT_COMPLETED);
        std::vector<std::string> sent;
        std::istringstream lines(LogText());
        for (std::string strLine; std::getline(lines, strLine);) {
            const size_t nAt = strLine.find(" sent      ");
            // The text searched for is 11 characters long with its leading space, so the rest of
            // the line is the escaped bytes alone.
            if (nAt != std::string::npos) sent.push_back(strLine.substr(nAt + 11));
        }
        EXPECT_EQ(sent, c.sent);
    }

    // The largest record (a count of 255) is written whole, not cut at the bound of a reply line.
    std::filesystem::remove(LogPath());
    CSessionLog log(Reporter());
    ASSERT_TRUE(log.Open(LogPath(), "Firmlift 9.99"));
    // Three bytes of head and 255 of data make 258, which is more than the 240 that a reply line
    // may show.
    Put(log, EXCHANGE_SENT, std::string("\x7F\x02\xFF", 3) + std::string(255, 'D'));
    log.EndRun(EXIT_COMPLETED);
    EXPECT_NE(LogText().find("sent      \\x7F\\x02\\xFF" + std::string(255, 'D') + "\n"), std::string::npos) << LogText();
}

// The 60 records make 120 lines, of which 24 are kept and 96 left out, half of them sent and half
// received. The first 12 lines cover records 0 to 5 and the last 12 records 54 to 59. The last
// line left out is thus the reply to record 53, received half a second after it at 53.500.
TEST_F(SessionLogTest, LeftOutCountComesInTimeOrderWithWhatItStandsFor)
{
    // Records sent a second apart during a bulk transfer; the next entry much later. The count
    // of the lines left out carries the time of the last of them, not the time it was written.
    CSessionLog log(Reporter());
    ASSERT_TRUE(log.Open(LogPath(), "Firmlift 9.99"));
    log.SetBulkTransfer(true);
    for (int i = 0; i < 60; ++i) {
        Put(log, EXCHANGE_SENT, std::string("\x7F\x02\x02\x00", 4) + static_cast<char>(i));
        m_clock.Sleep(500);
        Put(log, EXCHANGE_RECEIVED, "\n");
        m_clock.Sleep(500);
    }
    // Moves the clock to 160 seconds before the transfer ends. A count stamped with the time of
    // writing would show that instead of 53.500 and would stand ahead of kept lines from 54
    // seconds on.
    m_clock.Sleep(100000);
    log.SetBulkTransfer(false);
    log.EndRun(EXIT_COMPLETED);

    const std::string strLog = LogText();
    EXPECT_NE(strLog.find("    53.500 ...       96 exchange lines left out (48 sent, 48 received, 0 port events)\n"),
              std::string::npos)
        << strLog;
    EXPECT_NE(strLog.find(" transfer  ended after 120 exchange lines\n"), std::string::npos) << strLog;
    // Every line's time is no earlier than the line before it.
    std::istringstream lines(strLog);
    std::string strPrevious;
    for (std::string strLine; std::getline(lines, strLine);) {
        // Passes over blank lines and the run header, which carry no time: only entries have a
        // point at index 6.
        if (strLine.size() < 10 || strLine[6] != '.') continue;
        // Comparing the times as text gives their order in time, because they have a fixed width
        // and the spaces that pad them sort before digits.
        EXPECT_LE(strPrevious, strLine.substr(0, 10)) << strLine;
        strPrevious = strLine.substr(0, 10);
    }
}

TEST_F(SessionLogTest, RunBeginsWithTheFormatAndTheCommandLine)
{
    const char* const argv[] = {"firmlift", "--port", "/dev/ttyUSB0", "--setup", "my folder", "--json"};
    // The program's name is not among the options logged, and an argument with a space is put in
    // quotes so that it still reads as one.
    SetSessionLogCommandLine(6, argv);
    {
        CSessionLogScope scope(LogPath(), Reporter());
        scope.EndRun(EXIT_COMPLETED);
    }
    const char* const none[] = {"firmlift"};
    // The command line is kept outside any log object and would carry over into later tests.
    // Setting it to the bare program name clears it, which the check for "(none)" at the end
    // confirms.
    SetSessionLogCommandLine(1, none);
    const std::string strLog = LogText();
    const size_t nHeader = strLog.find("=== ");
    const size_t nFormat = strLog.find("     0.000 format    session log 2\n");
    const size_t nOptions = strLog.find(" options   --port /dev/ttyUSB0 --setup \"my folder\" --json\n");
    EXPECT_NE(nFormat, std::string::npos) << strLog;
    EXPECT_NE(nOptions, std::string::npos) << strLog;
    EXPECT_LT(nHeader, nFormat);
    EXPECT_LT(nFormat, nOptions);
    EXPECT_EQ(SessionLogCommandLine(), "(none)");
}

TEST_F(SessionLogTest, LogBeyondItsBoundKeepsItsLastWholeRuns)
{
    // Thirty runs of 50 KiB each: 1.5 MiB.
    const std::string strBody = std::string(99, '-') + "\n";
    std::string strOld;
    for (int nRun = 0; nRun < 30; ++nRun) {
        strOld += "\n=== run " + std::to_string(nRun) + " ===\n";
        // 512 lines of 100 bytes make 51,200 bytes a run, and 51,230 with the header and end of a
        // two-digit run. Ten runs come to 512,300 bytes and fit in 524,288; eleven would need
        // 563,530.
        for (int i = 0; i < 512; ++i) strOld += strBody;
        strOld += "end of run " + std::to_string(nRun) + "\n";
    }
    m_dir.WriteFile(CSessionLog::kFileName, strOld);
    {
        CSessionLog log(Reporter());
        ASSERT_TRUE(log.Open(LogPath(), "Firmlift 9.99"));
        log.EndRun(EXIT_CANCELLED);
    }
    std::string strLog = LogText();
    // The last 512 KiB begin in the middle of run 19, and its remainder is dropped up to the next
    // header. The blank line before that header goes too, so the file starts with the equals
    // signs.
    EXPECT_EQ(strLog.rfind("=== run 20 ===\n", 0), 0u) << strLog.substr(0, 200);   // the ten that fit in 512 KiB
    EXPECT_NE(strLog.find("end of run 29\n\n=== Firmlift 9.99, run started "), std::string::npos);
    EXPECT_LE(strLog.size(), CSessionLog::kMaxLogBytes / 2 + 1024);
    // No file with this ending may remain beside the log once it has been shortened.
    EXPECT_FALSE(fs::exists(LogPath() + ".part"));
    EXPECT_TRUE(m_reports.empty());

    // Below the bound nothing is dropped; a run of its own beyond the bound keeps its end.
    {
        CSessionLog log(Reporter());
        ASSERT_TRUE(log.Open(LogPath(), "Firmlift 9.99"));
    }
    // The earlier text must still be there unchanged from its first byte, with the new run added
    // behind it.
    EXPECT_EQ(LogText().rfind(strLog, 0), 0u);
    std::string strOneRun;   // 1.1 MB without a header
    for (int i = 0; i < 11000; ++i) strOneRun += strBody;
    m_dir.WriteFile(CSessionLog::kFileName, strOneRun);
    {
        CSessionLog log(Reporter());
        ASSERT_TRUE(log.Open(LogPath(), "Firmlift 9.99"));
    }
    strLog = LogText();
    // With no header to start from, the kept part begins at the first whole line, and a notice
    // stands before it to say that the start is gone. Expecting a full strBody after the notice
    // proves that no half line was kept.
    EXPECT_EQ(strLog.rfind("(the start of this run was left out: the log is kept short)\n" + strBody, 0), 0u)
        << strLog.substr(0, 200);
    EXPECT_LE(strLog.size(), CSessionLog::kMaxLogBytes / 2 + 1024);
}

TEST_F(SessionLogTest, LogThatCannotBeWrittenIsReportedOnceAndTheRunGoesOn)
{
    fs::create_directory(m_dir / "folder.log");
    const struct {
        const char* pszWhat;
        std::string strPath;
        std::string strReason;
    } cases[] = {
        {"a folder that does not exist", (m_dir.Path() / "missing" / "firmlift.log").string(), ""},
        {"a folder in the log's place", m_dir / "folder.log", "it is a folder"},
    };
    // Every case goes on using the log after the failed Open: an error, an exchange and the end of
    // the run. None of these may fail or add a second report.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        m_reports.clear();
        CSessionLog log(Reporter());
        EXPECT_FALSE(log.Open(c.strPath, "Firmlift 9.99"));
        CLoggingUserInterface ui(m_ui, log);
        ui.ShowError("Cannot go on.");
        Put(log, EXCHANGE_SENT, "PS0\r");
        log.EndRun(EXIT_COMPLETED);
        ASSERT_EQ(m_reports.size(), 1u);
        // Checks the report in two parts, its beginning up to the reason and then its end, so that
        // any further wording of the reason in between is left open.
        EXPECT_EQ(m_reports[0].rfind("the session log " + c.strPath + " cannot be written (" + c.strReason, 0), 0u)
            << m_reports[0];
        EXPECT_NE(m_reports[0].find("); the run goes on without it."), std::string::npos) << m_reports[0];
        // The error is shown as it is, naming no log.
        EXPECT_EQ(m_ui.Errors().back(), "Cannot go on.");
    }
}

#ifndef _WIN32
TEST_F(SessionLogTest, LogIsTheUsersAloneAndNeverWrittenThroughALink)
{
    {
        CSessionLog log(Reporter());
        ASSERT_TRUE(log.Open(LogPath(), "Firmlift 9.99"));
    }
    struct stat st {};
    // lstat looks at the path itself and would not follow a link, so the mode read is that of the
    // log file. The mask 07777 takes in the set-id and sticky bits, and 0600 leaves reading and
    // writing to the owner alone.
    ASSERT_EQ(lstat(LogPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);

    const std::string strTarget = m_dir.WriteFile("precious.txt", "someone's data\n");
    const std::string strLink = m_dir / "linked.log";
    fs::create_symlink(strTarget, strLink);
    CSessionLog log(Reporter());
    EXPECT_FALSE(log.Open(strLink, "Firmlift 9.99"));
    // A note after the refused Open must neither reach the link's target nor cause another report.
    log.Note("error", "anything");
    EXPECT_EQ(ReadAll(strTarget), "someone's data\n");
    ASSERT_EQ(m_reports.size(), 1u);
    EXPECT_NE(m_reports[0].find("it is a symbolic link"), std::string::npos) << m_reports[0];
}
#endif

TEST_F(SessionLogTest, UserInterfaceDialogueAndOutcomeAreLoggedAndErrorsNameTheLog)
{
    CSessionLog log(Reporter());
    ASSERT_TRUE(log.Open(LogPath(), "Firmlift 9.99"));
    CLoggingUserInterface ui(m_ui, log);
    // The scripted answers are used up in order: the first question gets yes, the second gets
    // none.
    m_ui.ScriptAnswers({true});
    m_ui.ScriptNoAnswer();

    ui.SetActivityText("Saving system calibration data\r\n");
    // The activity text comes in whole each time, with earlier lines repeated. Only what is new is
    // logged, which is why the saving line is expected once although it was passed twice.
    ui.SetActivityText("Saving system calibration data\r\nRestoring\r\n");
    EXPECT_EQ(ui.AskYesNo("Use the saved matrix?"), ANSWER_YES);
    EXPECT_EQ(ui.AskAboutSavedData("Use the saved calibration?"), ANSWER_NONE);
    ui.NoteTypedCommand("port 1");
    ui.NoteTypedCommand("");
    ui.NotePageMessage("Nothing answered at 9600 baud.\n");
    ui.ShowError("The upgrade failed.");
    // The user interface double throws instead of ending the process, which lets the test go on
    // and check that the outcome was logged before that point.
    EXPECT_THROW(ui.EndProcess(EXIT_FAILED), CProcessEnded);
    log.EndRun(EXIT_FAILED);   // main's own end of the run after the process ended: not twice

    EXPECT_EQ(m_ui.Errors(), std::vector<std::string>{"The upgrade failed.\n\nThe session log is " + LogPath() + "."});
    EXPECT_EQ(m_ui.ExitStatus(), EXIT_FAILED);
    // The wrapper hands on what it logs unchanged: the empty command arrives as an empty string,
    // and only the log words it as an empty line.
    EXPECT_EQ(m_ui.TextsOf("NoteTypedCommand"), (std::vector<std::string>{"port 1", ""}));
    EXPECT_EQ(m_ui.TextsOf("NotePageMessage").size(), 1u);
    const std::string strLog = LogText();
    for (const char* pszPart : {"activity  Saving system calibration data\n", "activity  Restoring\n",
                                "question  Use the saved matrix?\n", "answer    yes\n",
                                "question  Use the saved calibration?\n", "answer    none (no answer came)\n",
                                "command   port 1\n", "command   (an empty line)\n",
                                "message   Nothing answered at 9600 baud.\n", "error     The upgrade failed.\n"}) {
        EXPECT_EQ(Count(strLog, pszPart), 1u) << pszPart << "\n" << strLog;
    }
    EXPECT_EQ(Count(strLog, "outcome   failed (exit status 1)\n"), 1u) << strLog;
    // The sentence naming the log is added just to what the user sees; inside the log itself the
    // error stands as it was given.
    EXPECT_EQ(strLog.find("The session log is"), std::string::npos);
}

TEST_F(SessionLogTest, LoggingLeavesTheLastSystemErrorOfADeviceCallAlone)
{
    // The port classes read the thread's last error after a device call; a log line written in
    // between must not change it.
    CSimInstrument sim(m_clock, SimOptions{});
    sim.Attach(m_line);
    CSessionLog log(Reporter());
    ASSERT_TRUE(log.Open(LogPath(), "Firmlift 9.99"));
    CLoggingCommDeviceFactory factory(m_factory, log);
    std::unique_ptr<CCommDevice> pDevice = factory.CreateDevice();
    ASSERT_EQ(pDevice->Open("COM1"), 0u);
    // Set after the port is open, so that just the write, the close and their log entries could
    // change it before it is read again.
    SetLastSystemError(1234);
    size_t nWritten = 0;
    pDevice->Write(reinterpret_cast<const uint8_t*>("PS0\r"), 4, nWritten);
    pDevice->Close();
    EXPECT_EQ(GetLastSystemError(), 1234u);
    // Shows that a line really was written in between. Without it the check on the error value
    // would also pass with a log that did nothing.
    EXPECT_NE(LogText().find("sent      PS0\\r\n"), std::string::npos);
}

// The wrapped device reports a different error from each query, 0x8 before a write and 0x2 from
// the full status, so the log shows which of the two was recorded.
TEST_F(SessionLogTest, LineErrorsOfEitherStatusQueryAreLogged)
{
    // A device (the Win32 one) whose queries report line errors: the query before a write
    // reports them as well as the whole status query, and both clear them, so a wrapper that
    // passed the write's query on unlogged would lose them for good.
    class CErrorReportingDevice : public CCommDevice {
    public:
        uint32_t Open(const std::string&) override { return 0; }
        uint32_t Configure(const CommLineSettings&, uint32_t, uint32_t) override { return 0; }
        void Close() override {}
        bool IsOpen() const override { return true; }
        uint32_t QueryStatus(CommStatus& status) override
        {
            status = {0x2, 0, 0};   // an overrun
            return 0;
        }
        uint32_t QueryTransmitQueue(CommStatus& status) override
        {
            status = {0x8, 0, 0};   // a framing error
            return 0;
        }
        uint32_t Read(uint8_t*, size_t, size_t& nRead) override
        {
            nRead = 0;
            return 0;
        }
        uint32_t Write(const uint8_t*, size_t n, size_t& nWritten) override
        {
            nWritten = n;
            return 0;
        }
        uint32_t PurgeReceive() override { return 0; }
        uint32_t SetBreak(bool) override { return 0; }
        bool WaitForInput(uint32_t) override { return false; }
    };

    CSessionLog log(Reporter());
    ASSERT_TRUE(log.Open(LogPath(), "Firmlift 9.99"));
    CLoggingCommDevice device(std::make_unique<CErrorReportingDevice>(), log);
    ASSERT_EQ(device.Open("COM1"), 0u);
    CommStatus status;
    ASSERT_EQ(device.QueryTransmitQueue(status), 0u);
    // Logging the errors must not take them from the caller, who still finds them in the status.
    EXPECT_EQ(status.dwErrors, 0x8u);
    ASSERT_EQ(device.QueryStatus(status), 0u);
    device.Close();
    const std::string strLog = LogText();
    // Exactly one entry for each query: none would mean lost errors, two that the same report was
    // logged again.
    EXPECT_EQ(Count(strLog, "line errors 0x8\n"), 1u) << strLog;
    EXPECT_EQ(Count(strLog, "line errors 0x2\n"), 1u) << strLog;
}
