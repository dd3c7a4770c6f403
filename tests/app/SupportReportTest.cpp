// The support report: what it lists is in it, the access word never is, and of the session log
// only the last runs.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/SupportReport.h"

namespace {

// Builds support reports from made-up inputs and checks both the text and the listing of what went
// in. ReportInputs fills in a complete set, and the tests then change single fields to take parts
// away or to ask for one instrument. The log text is put together from small runs, each opened by
// its own === header, because the report picks whole runs. The last tests also check the two
// functions that read serial numbers out of received lines, by which runs are matched to an
// instrument.
SupportReportInputs ReportInputs(const std::string& strSetup, const std::string& strLog)
{
    SupportReportInputs inputs;
    inputs.strProgram = "Firmlift 1.00";
    inputs.strSystem = "built for a POSIX system";
    inputs.strSetupPath = "/rig/setup.ini";
    inputs.strSetupText = strSetup;
    inputs.bSetupFound = true;
    inputs.strImagePath = "/rig/os.a0";
    inputs.image.nRecords = 302;
    inputs.image.nDataRecords = 300;
    inputs.image.nDataBytes = 9600;
    inputs.image.nLowest = 0x10000;
    // The range agrees with the byte count above: 0x1257F less 0x10000, plus one, is 0x2580, or
    // 9600.
    inputs.image.nHighest = 0x1257F;
    inputs.image.nFileBytes = 23456;
    inputs.image.strSha256 = std::string(64, 'a');
    inputs.bImageSummarised = true;
    inputs.strLogPath = "/home/tech/.local/state/firmlift/firmlift.log";
    inputs.strLogText = strLog;
    inputs.bLogFound = true;
    // Just this word is known as secret. Any other has to be masked by the key it stands under.
    inputs.secrets = {"Sesame42"};
    return inputs;
}

// The number goes into the run's start time, so a test can tell from the header alone which runs
// were taken.
std::string ReportLogRun(int n) { return "\n=== Firmlift 1.00, run started run" + std::to_string(n) + " ===\n     0.000 outcome   failed\n"; }

} // namespace

TEST(SupportReport, TheAccessWordNeverGoesInHoweverSetupIniWritesIt)
{
    // The key is recognised in any case and with spaces in or around it, and everything after the
    // equals sign is replaced while the key stays as typed. Other99 is not in the list of secrets,
    // so its row passes only if masking goes by the key and not by the known word.
    const struct {
        const char* pszWhat;
        std::string strLine;
        std::string strShown;
    } cases[] = {
        {"as written by the release", "AccessWord=Sesame42", "AccessWord=********"},
        {"other case", "accessWORD=Sesame42", "accessWORD=********"},
        {"spaces around the key", "  Access Word =Sesame42", "  Access Word =********"},
        {"another word than the one read", "AccessWord=Other99", "AccessWord=********"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> listing;
        // The log also holds Sesame42, in a sent line, so the report has to mask the secret there
        // as well as in the setup text.
        const std::string strReport =
            BuildSupportReport(ReportInputs("[Setup]\r\nUnit=Keelmark\n" + c.strLine + "\n", ReportLogRun(1) + "  1.0 sent  Sesame42\\r\n"), listing);
        EXPECT_NE(strReport.find(c.strShown + "\n"), std::string::npos) << c.pszWhat << "\n" << strReport;
        EXPECT_EQ(strReport.find("Sesame42"), std::string::npos) << c.pszWhat;
        EXPECT_EQ(strReport.find("Other99"), std::string::npos) << c.pszWhat;
        EXPECT_NE(strReport.find("Unit=Keelmark"), std::string::npos) << c.pszWhat;
    }
}

TEST(SupportReport, HoldsWhatItListsAndOnlyTheLastRunsOfTheLog)
{
    // The notice stands before the first header and belongs to no complete run. It must neither be
    // counted among the 5 runs nor appear in the report.
    std::string strLog = "(the start of this run was left out: the log is kept short)\n";
    for (int i = 1; i <= 5; ++i) strLog += ReportLogRun(i);
    std::vector<std::string> listing;
    const std::string strReport = BuildSupportReport(ReportInputs("[Setup]\n", strLog), listing);
    EXPECT_EQ(listing, (std::vector<std::string>{
                           "the program's version and system", "setup.ini (its access word masked)",
                           "the image's summary (records, address range, SHA-256; not the image)",
                           "the session log's last 3 of 5 runs"}));
    // Addresses are written with six hex digits, so 0x10000 becomes 0x010000.
    for (const char* pszPart : {"Firmlift 1.00\nbuilt for a POSIX system\n",
                                "302 records (300 with data, 9600 bytes), addresses 0x010000 to 0x01257F",
                                "SHA-256 aaaaaaaa", "run started run3", "run started run5"}) {
        EXPECT_NE(strReport.find(pszPart), std::string::npos) << pszPart << "\n" << strReport;
    }
    EXPECT_EQ(strReport.find("run started run2 "), std::string::npos);
    EXPECT_EQ(strReport.find("left out: the log is kept short"), std::string::npos);

    // Parts that are not there are said to be missing, and not listed.
    SupportReportInputs missing = ReportInputs("", "");
    // The flags decide whether a part is there. The paths stay filled in, and the report still
    // names the setup path beside "(not found)".
    missing.bSetupFound = false;
    missing.bImageSummarised = false;
    missing.bLogFound = false;
    const std::string strMissing = BuildSupportReport(missing, listing);
    // The same vector still holds the four entries of the first report, so this passes only if
    // each call replaces the listing instead of adding to it.
    EXPECT_EQ(listing, std::vector<std::string>{"the program's version and system"});
    EXPECT_NE(strMissing.find("== /rig/setup.ini\n(not found)\n"), std::string::npos) << strMissing;
    // The search starts at the session log's heading, since the "(not found)" under the setup path
    // would otherwise satisfy it.
    EXPECT_NE(strMissing.find("(not found)\n", strMissing.find("== Session log")), std::string::npos) << strMissing;
}

namespace {

// A run that received the system listing of one instrument, its serial line cut where a read
// may cut it.
std::string ReportLogRunOf(int n, const std::string& strReceived)
{
    // The received text has to be whole log lines, each with its time, kind and line feed, as it
    // is set between two other entries.
    return "=== Firmlift 1.00, run started run" + std::to_string(n) + " ===\n     0.500 sent      PS0\\r\n" + strReceived +
           "     9.000 outcome   failed\n";
}

} // namespace

TEST(SupportReport, ARunTalkedToTheInstrumentWhoseSerialLineItReceived)
{
    // Received pieces are joined before the search, so "S/", "N:  44" and "71" from three entries
    // read as S/N:  4471. The number must match as a whole: neither 44710 nor a number too long
    // for 32 bits that happens to end in 4471 counts. Entries of another kind are passed over even
    // when they hold the same words.
    const struct {
        const char* pszWhat;
        std::string strReceived;
        bool bNames4471;
    } cases[] = {
        {"one line", "     0.600 received  \\r\\n    Instrument S/N:  4471\\r\\n\n", true},
        {"cut across two reads", "     0.600 received  \\r\\n    Instrument S/\n     0.601 received  N:  44\n     0.602 received  71\\r\\n\n", true},
        {"another instrument", "     0.600 received  Instrument S/N:  5502\\r\\n\n", false},
        {"a longer number", "     0.600 received  Instrument S/N:  44710\\r\\n\n", false},
        {"only sent, never received", "     0.600 sent      Instrument S/N:  4471\\r\\n\n", false},
        {"only in a message", "     0.600 activity  Saved data of serial number 4471 were found\n", false},
        {"a number beyond 32 bits", "     0.600 received  S/N: 99999999999999994471\n", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RunNamesSerial(ReportLogRunOf(1, c.strReceived), 4471), c.bNames4471) << c.pszWhat;
    }
}

TEST(SupportReport, SerialPicksOnlyThatInstrumentsLastRunsAndItsArchiveRecord)
{
    const std::string strOf4471 = "     0.600 received  Instrument S/N:  4471\\r\\n\n";
    const std::string strOf5502 = "     0.600 received  Instrument S/N:  5502\\r\\n\n";
    std::string strLog;
    const std::string runs[] = {strOf4471, strOf5502, strOf4471, strOf4471, strOf5502, strOf4471, strOf5502};
    // Runs 1, 3, 4 and 6 belong to 4471, and runs 2, 5 and 7 to 5502. The last three of 4471 are
    // therefore 3, 4 and 6, not the log's last three.
    for (int i = 0; i < 7; ++i) strLog += ReportLogRunOf(i + 1, runs[i]);

    // The log's last instrument is the one an unnamed report is about.
    int32_t nLast = 0;
    ASSERT_TRUE(LastLoggedSerial(strLog, nLast));
    EXPECT_EQ(nLast, 5502);
    // A run that received nothing but a prompt names no instrument, and the result says so; nLast
    // must not be relied on then.
    EXPECT_FALSE(LastLoggedSerial(ReportLogRunOf(1, "     0.600 received  >\n"), nLast));

    SupportReportInputs inputs = ReportInputs("[Setup]\n", strLog);
    inputs.bSerialGiven = true;
    inputs.bSerialKnown = true;
    inputs.nSerial = 4471;
    inputs.strArchiveText = "Upgrades of serial number 4471 (/a/4471):\n2026-12-16 08:50:12 UTC  upgrade  firmware 16.05 -> 16.31\n";
    std::vector<std::string> listing;
    const std::string strReport = BuildSupportReport(inputs, listing);
    for (const char* pszRun : {"run started run3 ", "run started run4 ", "run started run6 "}) {
        EXPECT_NE(strReport.find(pszRun), std::string::npos) << pszRun << "\n" << strReport;
    }
    for (const char* pszRun : {"run started run1 ", "run started run2 ", "run started run5 ", "run started run7 "}) {
        EXPECT_EQ(strReport.find(pszRun), std::string::npos) << pszRun << "\n" << strReport;
    }
    EXPECT_NE(strReport.find("== Archive of serial number 4471\n" + inputs.strArchiveText), std::string::npos) << strReport;
    // The total of 4 counts the runs of this instrument, not the 7 in the log.
    EXPECT_EQ(listing, (std::vector<std::string>{
                           "the program's version and system", "setup.ini (its access word masked)",
                           "the image's summary (records, address range, SHA-256; not the image)",
                           "the session log's last 3 of 4 runs of serial number 4471",
                           "the archive's upgrade log and entries of serial number 4471 (no calibration)"}));

    // An instrument the log never talked to and the archive never saw: both said, neither listed.
    inputs.nSerial = 7;
    inputs.strArchiveText.clear();
    inputs.strArchiveNotes = "firmlift: the archive /a holds nothing of serial number 7\n";
    const std::string strNone = BuildSupportReport(inputs, listing);
    // The two sevens differ in meaning: the first is the number of runs in the log, the second the
    // serial number asked for.
    EXPECT_NE(strNone.find("(none of its 7 runs talked to serial number 7)"), std::string::npos) << strNone;
    EXPECT_NE(strNone.find("holds nothing of serial number 7"), std::string::npos) << strNone;
    EXPECT_EQ(strNone.find("run started"), std::string::npos) << strNone;
    // What remains is the program, the setup file and the image. The log and the archive are
    // explained in the report but contributed nothing, so they are not listed.
    EXPECT_EQ(listing.size(), 3u);

    // No instrument known: the report says how to name one.
    inputs.bSerialGiven = false;
    // The report goes by these flags: nSerial still holds 7 and the log text still names
    // instruments, yet neither is used. A caller who wants the log's last instrument has to look
    // it up and fill in the inputs beforehand.
    inputs.bSerialKnown = false;
    const std::string strUnknown = BuildSupportReport(inputs, listing);
    EXPECT_NE(strUnknown.find("(no instrument: the session log names no serial number; give --serial)"), std::string::npos);
}
