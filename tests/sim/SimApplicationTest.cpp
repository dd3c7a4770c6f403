// The simulated application firmware against hand-written exchanges: wake-up, serial
// parameters and the kept settings, the listings, the matrix entry and the closing commands.

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <vector>

#include "SimFixture.h"

namespace {

// Each test starts a simulated instrument, sends it command text through the fixture's port and
// compares the reply, and often the simulator's own state, with hand-written values. Start comes
// first and, unless a test changes them, both ends talk at 9600 8N1. A CB command moves only the
// instrument, so the test has to follow with At or AtRate before it can be heard again. Loops that
// need a fresh instrument for each case close the device and call Start again.
class SimApplicationTest : public SimFixture {};

// Splits at line feeds and drops one carriage return before each. The prompt has no line end of
// its own, so it comes back as the last line: "a\r\n>" gives "a" and ">". Empty text gives no
// lines.
std::vector<std::string> ReportLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string strLine;
    std::istringstream in(text);
    while (std::getline(in, strLine)) {
        // An empty line has no last character, so it is tested before back() is called.
        if (!strLine.empty() && strLine.back() == '\r') strLine.pop_back();
        lines.push_back(strLine);
    }
    return lines;
}

// A listing line as the program examines it: no leading blanks, runs of blanks cut to one.
std::string Compact(const std::string& strLine)
{
    // A blank is skipped when nothing has been kept yet or the last kept character is a blank: "
    // CPU   Firmware:" becomes "CPU Firmware:". A run at the end still leaves one blank, and tabs
    // are not touched.
    std::string strOut;
    for (char c : strLine) {
        if (c == ' ' && (strOut.empty() || strOut.back() == ' ')) continue;
        strOut += c;
    }
    return strOut;
}

TEST_F(SimApplicationTest, AnswersAtItsPromptWithoutABreak)
{
    Start();
    // Sent with no break before it: the started instrument must already be listening. 411 is the
    // code for 9600 8N1.
    const std::string strReply = Send("CB?\n");
    EXPECT_TRUE(Has(strReply, "CB = 411"));
    EXPECT_TRUE(EndsWith(strReply, ">"));
    EXPECT_FALSE(Has(strReply, "ERR"));
}

TEST_F(SimApplicationTest, CommandsAreTakenExactlyAsWritten)
{
    Start();
    // The first four are known commands with the case of a letter changed, and each must be
    // refused. The last is correct with one line end too many, which must not count as a second,
    // unknown command.
    for (const char* szCommand : {"cb?\n", "Cb411\r", "ck\n", "&K 0.00\r", "CB?\n\n"}) {
        const std::string strReply = Send(szCommand);
        EXPECT_TRUE(EndsWith(strReply, ">")) << szCommand;
        // The right-hand side is true for every command but the last, so an ERR is required of the
        // four misspelt ones and forbidden for "CB?\n\n".
        EXPECT_EQ(Has(strReply, "ERR"), std::string(szCommand) != "CB?\n\n") << szCommand;
    }
    EXPECT_EQ(m_pSim->KeptSettings(), (CommLineSettings{9600, 8, 0, 0}));
}

TEST_F(SimApplicationTest, WakeUpReportFollowsTheBannerVariant)
{
    struct Case {
        SimBanner eBanner;
        bool bMaker;
        bool bMixedCase;   // the maker's name also written "Quorva", not only in capitals
        bool bErrLine;
        bool bTempOffsetLine;
    };
    const Case cases[] = {
        {BANNER_NORMAL, true, true, false, false},
        {BANNER_NO_MAKER, false, false, false, false},
        {BANNER_ERROR, true, true, true, false},
        {BANNER_TEMP_OFFSET, true, true, true, true},
        {BANNER_CAPITALS, true, false, false, false},
    };
    for (const Case& c : cases) {
        SimOptions options;
        options.eBanner = c.eBanner;
        Start(options);
        const std::string strReport = Break();
        SCOPED_TRACE(strReport);
        EXPECT_TRUE(EndsWith(strReport, ">"));
        EXPECT_EQ(Has(strReport, "QUORVA"), c.bMaker);
        EXPECT_EQ(Has(strReport, "Quorva"), c.bMixedCase);
        EXPECT_EQ(Has(strReport, "ERR"), c.bErrLine);
        bool bTempLine = false;
        for (const std::string& strLine : ReportLines(strReport)) {
            // All three words have to stand in the same line. The BANNER_ERROR report also has an
            // ERR, so finding the words anywhere in the report would not tell the two variants
            // apart.
            bTempLine = bTempLine || (Has(strLine, "ERR") && Has(strLine, "Failed") && Has(strLine, "Temp. Offset"));
        }
        EXPECT_EQ(bTempLine, c.bTempOffsetLine);
        // This ending is how the boot firmware's report is recognised, so no banner variant of the
        // application firmware may end its report with it.
        EXPECT_FALSE(EndsWith(strReport, "*\r\n>"));
        m_pDevice->Close();
    }
}

TEST_F(SimApplicationTest, SettingOffsetClearsTheFailedTemperatureOffset)
{
    SimOptions options;
    options.eBanner = BANNER_TEMP_OFFSET;
    Start(options);
    // The small k matters: "&K 0.00" is refused as an unknown command. The next break makes the
    // instrument report again, which shows whether the failure is gone.
    EXPECT_TRUE(EndsWith(Send("&k 0.00\r"), ">"));
    EXPECT_FALSE(Has(Break(), "Temp. Offset"));
}

TEST_F(SimApplicationTest, CommandsAtOtherSettingsAreLineNoise)
{
    Start();
    // Each entry differs from the instrument's 9600 8N1 in a single field: the rate, the parity
    // twice, then the data bits. One mismatch is enough to get no reply at all.
    for (const CommLineSettings& wrong : {CommLineSettings{19200, 8, 0, 0}, CommLineSettings{9600, 8, 2, 0},
                                          CommLineSettings{9600, 8, 3, 0}, CommLineSettings{9600, 7, 0, 0}}) {
        At(wrong);
        EXPECT_EQ(Send("CB?\n"), "");
    }
    // The noise did not spoil the next command at the right settings.
    At({9600, 8, 0, 0});
    EXPECT_TRUE(Has(Send("CB?\n"), "CB = 411"));
}

TEST_F(SimApplicationTest, StopBitsNeedNotAgree)
{
    // A receiver checks only the first stop bit: one or two on either side read alike.
    Start();
    At({9600, 8, 0, 2});
    EXPECT_TRUE(Has(Send("CB?\n"), "CB = 411"));
    // The reply still has to be readable here, with the program at two stop bits. From then on the
    // instrument has two, and the program goes back to one, so the mismatch is tried in both
    // directions.
    EXPECT_EQ(Send("CB412\r"), "\r\n>");
    At({9600, 8, 0, 0});
    EXPECT_TRUE(Has(Send("CB?\n"), "CB = 412"));
}

TEST_F(SimApplicationTest, SerialParameterCommandRepliesAtOldSettingsThenSwitches)
{
    Start();
    // The bare prompt is received at 9600, so the instrument must finish its reply before it
    // switches to 57600.
    EXPECT_EQ(Send("CB711\r"), "\r\n>");
    EXPECT_EQ(m_pSim->LineSettings(), (CommLineSettings{57600, 8, 0, 0}));
    // At the old rate the instrument no longer answers; at the new one it does (after a line
    // end that clears what it heard at the old rate).
    EXPECT_EQ(Send("CB?\n"), "");
    AtRate(57600);
    EXPECT_TRUE(Has(Send("\r"), ">"));
    EXPECT_TRUE(Has(Send("CB?\n"), "CB = 711"));
    // A break is recognised at any settings; its report reaches a program at 9600 as noise,
    // fewer bytes than were sent.
    const std::string strReport = Break();
    AtRate(9600);
    const std::string strNoise = Break();
    ASSERT_FALSE(strNoise.empty());
    // At a sixth of the sending rate, one received byte spans about six sent ones. A third is
    // therefore a loose upper limit that does not depend on the exact noise.
    EXPECT_LT(strNoise.size(), strReport.size() / 3);
    EXPECT_FALSE(Has(strNoise, "QUORVA"));
}

TEST_F(SimApplicationTest, ParityAndStopDigitsSelectTheSettings)
{
    struct Case {
        const char* szCommand;
        CommLineSettings expected;
    };
    // The three digits select rate, parity and stop bits in turn. In "CB652", 6 gives 38400, 5
    // gives parity 3 and the final 2 gives two stop bits. The parity digit is not the parity value
    // itself: 3 gives 1 and 4 gives 4.
    const Case cases[] = {
        {"CB411\r", {9600, 8, 0, 0}},   {"CB121\r", {1200, 8, 2, 0}},  {"CB331\r", {4800, 8, 1, 0}},
        {"CB541\r", {19200, 8, 4, 0}},  {"CB652\r", {38400, 8, 3, 2}}, {"CB812\n", {115200, 8, 0, 2}},
    };
    for (const Case& c : cases) {
        Start();
        EXPECT_EQ(Send(c.szCommand), "\r\n>") << c.szCommand;
        EXPECT_EQ(m_pSim->LineSettings(), c.expected) << c.szCommand;
        m_pDevice->Close();
    }
    Start();
    // One thing is wrong in each: rate digit 9, parity digit 6, stop digit 3, and a missing third
    // digit. A refused command must leave the line as it was, so one Start serves all four.
    for (const char* szBad : {"CB911\r", "CB461\r", "CB413\r", "CB41\r"}) {
        EXPECT_TRUE(Has(Send(szBad), "ERR")) << szBad;
        EXPECT_EQ(m_pSim->LineSettings(), (CommLineSettings{9600, 8, 0, 0})) << szBad;
    }
}

TEST_F(SimApplicationTest, KeptSettingsSurviveAPowerCycle)
{
    Start();
    Send("CB711\r");
    AtRate(57600);
    EXPECT_TRUE(EndsWith(Send("CK\n"), ">"));
    EXPECT_EQ(m_pSim->KeptSettings(), (CommLineSettings{57600, 8, 0, 0}));
    Send("CB211\r");  // moved again, not kept
    // The port was left at 57600 when the instrument moved away with CB211, so the report can only
    // be read if the power cycle brings back the kept rate.
    m_pSim->PowerCycle();
    EXPECT_EQ(m_pSim->LineSettings(), (CommLineSettings{57600, 8, 0, 0}));
    EXPECT_TRUE(Has(Collect(), "QUORVA"));  // the wake-up report at power-up
    EXPECT_TRUE(Has(Send("CB?\n"), "CB = 711"));
}

TEST_F(SimApplicationTest, SystemListingScansAsTheProgramReadsIt)
{
    SimOptions options;
    options.nSerialNumber = 9133;
    options.firmware = {8, 5};
    options.boot = {1, 12};
    options.bootRequired = {1, 16};
    Start(options);
    const std::string strListing = Send("PS0\n");
    ASSERT_TRUE(EndsWith(strListing, ">"));
    const std::vector<std::string> lines = ReportLines(strListing);
    EXPECT_LT(lines.size(), 40u);
    int nSerial = -1, nMajor = -1, nMinor = -1, nReqMajor = -1, nReqMinor = -1, nBootMajor = -1, nBootMinor = -1;
    char szWord[64] = "";
    int nFound = 0;
    for (const std::string& strRaw : lines) {
        // The scan formats begin with literal text, which sscanf does not match after leading
        // blanks, so the line is compacted first.
        const std::string strLine = Compact(strRaw);
        if (Has(strLine, "Instrument S/N:")) nFound += std::sscanf(strLine.c_str(), "Instrument S/N: %d", &nSerial);
        if (Has(strLine, "CPU Firmware:")) {
            nFound += std::sscanf(strLine.c_str(), "CPU Firmware: %d.%02d%63s", &nMajor, &nMinor, szWord);
        }
        if (Has(strLine, "Actual:")) {
            nFound += std::sscanf(strLine.c_str(), "Boot Code Ver: Required: %d.%02d Actual: %d.%02d", &nReqMajor,
                                  &nReqMinor, &nBootMajor, &nBootMinor);
        }
    }
    // One value from the serial number line, three from the firmware line and four from the boot
    // code line. A line that is missing, cut short or listed twice changes the sum.
    EXPECT_EQ(nFound, 8);
    EXPECT_EQ(nSerial, 9133);
    EXPECT_EQ(nMajor, 8);
    EXPECT_EQ(nMinor, 5);
    EXPECT_NE(std::string(szWord), "");
    // Major and minor are joined into one number, so 1.16 gives 116 and 1.12 gives 112.
    EXPECT_EQ(nReqMajor * 100 + nReqMinor, 116);
    EXPECT_EQ(nBootMajor * 100 + nBootMinor, 112);
    EXPECT_FALSE(Has(strListing, "ERR") || Has(strListing, "Err"));
}

TEST_F(SimApplicationTest, MatrixListingHoldsTheMatrixFromColumn41)
{
    SimOptions options;
    // The third row starts with -12345678 and 99999999, to show that wide neighbours still have a
    // blank between them and scan as two numbers.
    options.matrix = {1, -2, 3, -4, 50000, -60000, 0, 7, -12345678, 99999999, 8, 9, 10, 11, 12, 13};
    Start(options);
    const std::vector<std::string> lines = ReportLines(Send("PS3\n"));
    size_t nQ14 = 0;
    while (nQ14 < lines.size() && !Has(lines[nQ14], "Q14")) ++nQ14;
    ASSERT_LT(nQ14 + 4, lines.size());
    for (size_t nRow = 0; nRow < 4; ++nRow) {
        const std::string& strLine = lines[nQ14 + 1 + nRow];
        // Guards the pointer below: c_str() + 40 is column 41, and a shorter line would be read
        // past its end.
        ASSERT_GT(strLine.size(), 40u);
        int v[4] = {};
        ASSERT_EQ(std::sscanf(strLine.c_str() + 40, "%d %d %d %d", &v[0], &v[1], &v[2], &v[3]), 4) << strLine;
        for (size_t i = 0; i < 4; ++i) EXPECT_EQ(v[i], options.matrix[nRow * 4 + i]);
    }
}

TEST_F(SimApplicationTest, MemoryListingNamesTheEepromOnlyWhenFitted)
{
    for (bool bEeprom : {true, false}) {
        SimOptions options;
        options.bEeprom = bEeprom;
        Start(options);
        EXPECT_TRUE(EndsWith(Send("\r"), ">"));
        std::string strPartLine;
        int nLines = 0;
        for (const std::string& strLine : ReportLines(Send("&M15\r"))) {
            ++nLines;
            if (Has(strLine, "art")) {
                strPartLine = strLine;
                break;
            }
        }
        // The count stops at the first line holding "art", so that line must be among the first
        // twelve. If none holds it, the whole listing counts.
        EXPECT_LE(nLines, 12);
        EXPECT_EQ(Has(strPartLine, "EEPROM"), bEeprom) << strPartLine;
        m_pDevice->Close();
    }
}

TEST_F(SimApplicationTest, MatrixEntryStoresOnlyWhenConfirmed)
{
    Start();
    const auto original = m_pSim->Matrix();
    const char* rows[] = {"   20000   -20000        0        0\n", "       0        0   -20000    20000\n",
                          "    5000     5000     5000     5000\n", "   15000    15000   -15000   -15000\n"};
    for (const char* szAnswer : {"no\n", "yes\n"}) {
        EXPECT_TRUE(EndsWith(Send("&V\n"), ":"));
        // The colon asks for another row; after the fourth row a question mark asks for the
        // confirmation instead.
        for (int i = 0; i < 4; ++i) EXPECT_TRUE(EndsWith(Send(rows[i]), i < 3 ? ":" : "?")) << i;
        EXPECT_TRUE(EndsWith(Send(szAnswer), ">"));
        if (std::string(szAnswer) == "no\n") {
            EXPECT_EQ(m_pSim->Matrix(), original);
        }
    }
    const std::array<int32_t, 16> entered = {20000, -20000, 0, 0, 0, 0, -20000, 20000,
                                             5000, 5000, 5000, 5000, 15000, 15000, -15000, -15000};
    EXPECT_EQ(m_pSim->Matrix(), entered);
    // A row that is not four integers ends the entry with an error and changes nothing.
    EXPECT_TRUE(EndsWith(Send("&V\n"), ":"));
    EXPECT_TRUE(Has(Send("1 2 3\n"), "ERR"));
    EXPECT_EQ(m_pSim->Matrix(), entered);
}

TEST_F(SimApplicationTest, ClosingAndConfigurationCommandsEndAsTheProgramWaits)
{
    Start();
    EXPECT_TRUE(EndsWith(Send("CR1\r"), ">"));
    EXPECT_TRUE(EndsWith(Send("AR\r"), "?"));
    EXPECT_TRUE(EndsWith(Send("Y\r"), ">"));
    const std::string strAf = Send("AF\rC\rB\r");
    EXPECT_TRUE(EndsWith(strAf, ">"));
    // The three lines go out in one write and are answered with a single prompt. With AF among the
    // late answers, each line gets its own, as the next test shows.
    EXPECT_EQ(std::count(strAf.begin(), strAf.end(), '>'), 1);
    EXPECT_TRUE(EndsWith(Send("CK\r"), ">"));
    EXPECT_TRUE(EndsWith(Send("CG\r"), ">"));
    const std::string strCz = Send("CZ\r");
    const size_t nD = strCz.find('D');
    ASSERT_NE(nD, std::string::npos);
    // The search starts at the D, so an N that comes before it does not count.
    EXPECT_NE(strCz.find('N', nD), std::string::npos);
    EXPECT_EQ(m_pSim->Mode(), MODE_ASLEEP);
    // Powered down it answers nothing until a break wakes it.
    EXPECT_EQ(Send("CB?\n"), "");
    EXPECT_TRUE(Has(Break(), "QUORVA"));
    EXPECT_TRUE(Has(Send("CB?\n"), "CB = 411"));
}

TEST_F(SimApplicationTest, ClosingCommandsAnsweredLateAreEchoedFirst)
{
    SimOptions options;
    SimUseFastTiming(options);
    options.lateAnswers = {{"AF", 0}, {"CR", 300}, {"CK", 2500}, {"&k", 0}};
    Start(options);

    // Each line of the sequence sent in one write has a reply of its own, prompt included.
    EXPECT_EQ(Send("AF\rC\rB\r"), "AF\r\nSelect (C/Q) \r\n>C\r\nSelect (B/N) \r\n>B\r\n>");
    EXPECT_EQ(Send("&k 0.00\r"), "&k 0.00\r\n>");

    // The echo at once, the text and the prompt after the delay, however long the line was quiet.
    EXPECT_EQ(Send("CR1\r", 200), "CR1\r\n");
    EXPECT_EQ(Collect(200), "[Parameters set to FACTORY defaults]\r\n>");
    // The delay of 2500 outlasts the wait of 2000, so only the echo is back when Send returns. The
    // remaining 500 fit into the Collect that follows. CR works the same way with 300 against 200.
    EXPECT_EQ(Send("CK\r", 2000), "CK\r\n");
    EXPECT_EQ(Collect(2000), "[Parameters saved as USER defaults]\r\n>");

    // A command that is not named answers as ever, without an echo; a wrong answer in the AF
    // dialogue is echoed and refused.
    EXPECT_EQ(Send("CB?\n").rfind("\r\nCB = 411", 0), 0u);
    EXPECT_EQ(Send("AF\rX\r"), "AF\r\nSelect (C/Q) \r\n>X\r\nERR 002 parameter out of range\r\n>");
}

} // namespace
