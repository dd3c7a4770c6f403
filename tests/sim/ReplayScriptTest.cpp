// Reading a session log back for a replay: the steps of its last run as the log wrote them, and
// every log a replay cannot follow refused with a reason that says why and where.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/ReadReplayScript.h"

namespace {

// Starts with an empty line, so a header takes two lines of the log; the line numbers expected
// below count both.
const std::string kHeader = "\n=== Firmlift 1.00, run started 2026-12-16 06:09:22 UTC ===\n";
// The reader accepts format 2; the table of refused logs has the same line with 3, and a log
// without it.
const std::string kFormat = "     0.000 format    session log 2\n";
const std::string kOpen = "     0.010 port      open /dev/ttyUSB0\n     0.010 port      settings 9600 8N1\n";

} // namespace

TEST(ReplayScript, TheLastRunIsReadIntoStepsAsTheLogWroteThem)
{
    const std::string strLog =
        kHeader + kFormat + kOpen + "     0.020 sent      OLD\\r\n" + "     0.030 outcome   failed (exit status 1)\n" +
        kHeader + kFormat + "     0.000 options   --port /dev/ttyUSB0\n" + kOpen +
        "     0.011 port      receive side purged\n"
        "     0.012 port      break on\n"
        "     0.312 port      break off\n"
        "     0.700 received  \\r\\n\\r\\nQUORVA\\r\\n\n"
        "     0.800 message   a message\n"
        "                     of two lines\n"
        "     1.000 sent      ENGRON\\r\n"
        "     1.100 sent      ********\\r\n"
        "     1.200 sent      \\x7F\\x02\\x07\\x01\\r\\n\\r\\nB\\x99\n"
        "     1.300 received  " + std::string(240, 'A') + " ... (762 more bytes)\n"
        "     9.000 ...       382 exchange lines left out (191 sent, 191 received, 0 port events)\n"
        "     9.000 port      settings 115200 8E2\n"
        "     9.500 port      closed\n";
    ReplayScript script;
    std::string strError;
    ASSERT_TRUE(ReadReplayScript(strLog, script, strError)) << strError;
    EXPECT_EQ(script.strProgram, "Firmlift 1.00, run started 2026-12-16 06:09:22 UTC");

    std::vector<ReplayStep::Kind> kinds;
    for (const ReplayStep& step : script.steps) kinds.push_back(step.eKind);
    // Twelve steps from the second run: the format, options and message lines, with the message's
    // continuation, give none, and "break on" and "break off" join into one.
    EXPECT_EQ(kinds, (std::vector<ReplayStep::Kind>{
                         ReplayStep::STEP_OPEN, ReplayStep::STEP_SETTINGS, ReplayStep::STEP_PURGE,
                         ReplayStep::STEP_BREAK, ReplayStep::STEP_RECEIVED, ReplayStep::STEP_SENT,
                         ReplayStep::STEP_SENT, ReplayStep::STEP_SENT, ReplayStep::STEP_RECEIVED,
                         ReplayStep::STEP_LEFT_OUT, ReplayStep::STEP_SETTINGS, ReplayStep::STEP_CLOSE}));
    const auto& steps = script.steps;
    EXPECT_EQ(steps[1].settings, (CommLineSettings{9600, 8, 0, 0}));
    // Log times in seconds become milliseconds: the break starts at 0.012 and ends at 0.312, and
    // the one step holds both.
    EXPECT_EQ(steps[3].tMs, 12u);
    EXPECT_EQ(steps[3].tEndMs, 312u);
    // The open, settings and purge before the break do not raise this number. With the break as 1,
    // the two received and three sent steps after it bring the left-out step to 7.
    EXPECT_EQ(steps[3].nExchange, 1u);
    EXPECT_EQ(steps[4].strBytes, "\r\n\r\nQUORVA\r\n");
    EXPECT_EQ(steps[4].nLogLine, 17u);
    EXPECT_EQ(steps[6].strBytes, "\r");   // the access word is any bytes before its line end
    // The eight asterisks are not kept as bytes: offset 0 marks where they stood, ahead of the
    // "\r".
    EXPECT_EQ(steps[6].masks, (std::vector<size_t>{0}));
    // Escapes and plain letters mix in one line: four hex bytes, two line ends of two bytes each,
    // B and \x99 make 10.
    EXPECT_EQ(steps[7].strBytes, std::string("\x7F\x02\x07\x01\r\n\r\nB\x99", 10));
    EXPECT_EQ(steps[8].strBytes, std::string(240, 'A'));
    // The note after the 240 letters is read as a count and not as bytes, so the whole burst was
    // 1002 bytes long.
    EXPECT_EQ(steps[8].nMoreBytes, 762u);
    EXPECT_EQ(steps[9].nLeftOutSent, 191u);
    EXPECT_EQ(steps[9].nLeftOutReceived, 191u);
    EXPECT_EQ(steps[9].nExchange, 7u);
    // "8E2" becomes parity 2 and stop bits 2, while "8N1" above becomes 0 and 0, so the stop field
    // is not simply the digit in the log.
    EXPECT_EQ(steps[10].settings, (CommLineSettings{115200, 8, 2, 2}));
}

// Each reason is searched for in the reader's message, so rewording a message there means changing
// this table too.
TEST(ReplayScript, LogsAReplayCannotFollowAreRefusedWithTheReason)
{
    const std::string strGood = kHeader + kFormat + kOpen + "     0.020 sent      PS0\\n\n";
    const struct {
        const char* pszWhat;
        std::string strLog;
        std::string strReason;   // part of the message
    } cases[] = {
        {"empty", "", "empty"},
        {"cut in the middle of a line", strGood + "     0.030 received  \\r\\nIns", "ends in the middle of a line"},
        {"cut from the middle of a run", kFormat + kOpen, "no run header"},
        {"an earlier version (no format line)", kHeader + kOpen + "     0.020 sent      PS0\\n\n", "earlier version"},
        {"another format", kHeader + "     0.000 format    session log 3\n" + kOpen, "another format"},
        {"never connected", kHeader + kFormat + "     0.000 error     no port\n", "never opened a port"},
        {"opened, nothing sent", kHeader + kFormat + kOpen, "sent nothing"},
        {"an escape edited by hand", strGood + "     0.030 received  \\q\n", "line 7 of the log: an unknown escape \\q"},
        {"a byte edited in as it is", strGood + "     0.030 received  caf\xC3\xA9\n", "line 7 of the log"},
        {"\\x without its digits", strGood + "     0.030 received  \\x4\n", "two hexadecimal digits"},
        {"a time that goes back", strGood + "     0.010 received  >\n", "line 7 of the log: its time is earlier"},
        {"no time in front", strGood + "received  >\n", "no time in front"},
        {"two ports at once", strGood + "     0.030 sent#2    PS0\\n\n", "two ports were open at once"},
        {"settings edited", kHeader + kFormat + "     0.010 port      open COM1\n     0.010 port      settings fast\n",
         "settings cannot be read"},
        {"a count left out edited", strGood + "     0.030 ...       5 exchange lines left out (1 sent, 1 received, 0 port events)\n",
         "count of lines left out"},
        {"a break that never began", strGood + "     0.030 port      break off\n", "a break ends that never began"},
        {"far larger than a log grows", strGood + std::string(kMaxReplayLogBytes, '\n'), "more than any session log"},
    };
    // Script and message are new for each case, so text left by one refusal cannot satisfy the
    // next. The last case passes the size limit by the length of strGood, and the count edited to
    // 5 contradicts its own 1 + 1 + 0.
    for (const auto& c : cases) {
        ReplayScript script;
        std::string strError;
        EXPECT_FALSE(ReadReplayScript(c.strLog, script, strError)) << c.pszWhat;
        EXPECT_NE(strError.find(c.strReason), std::string::npos) << c.pszWhat << ": " << strError;
    }
    ReplayScript script;
    std::string strError;
    // The base log must be accepted as it stands; otherwise the cases built on it could be refused
    // for a reason of its own and not for what was added.
    EXPECT_TRUE(ReadReplayScript(strGood, script, strError)) << strError;
    // A path that cannot be read is reported through the same string, with the path in the
    // message.
    EXPECT_FALSE(ReadReplayScriptFile("/nonexistent/firmlift.log", script, strError));
    EXPECT_NE(strError.find("/nonexistent/firmlift.log cannot be read"), std::string::npos) << strError;
}
