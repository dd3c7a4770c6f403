// The support report: what it lists is in it, the access word never is, and of the session log
// only the last runs.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/SupportReport.h"

namespace {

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
    inputs.image.nHighest = 0x1257F;
    inputs.image.nFileBytes = 23456;
    inputs.image.strSha256 = std::string(64, 'a');
    inputs.bImageSummarised = true;
    inputs.strLogPath = "/home/tech/.local/state/firmlift/firmlift.log";
    inputs.strLogText = strLog;
    inputs.bLogFound = true;
    inputs.secrets = {"Sesame42"};
    return inputs;
}

std::string ReportLogRun(int n) { return "\n=== Firmlift 1.00, run started run" + std::to_string(n) + " ===\n     0.000 outcome   failed\n"; }

} // namespace

TEST(SupportReport, TheAccessWordNeverGoesInHoweverSetupIniWritesIt)
{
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
    std::string strLog = "(the start of this run was left out: the log is kept short)\n";
    for (int i = 1; i <= 5; ++i) strLog += ReportLogRun(i);
    std::vector<std::string> listing;
    const std::string strReport = BuildSupportReport(ReportInputs("[Setup]\n", strLog), listing);
    EXPECT_EQ(listing, (std::vector<std::string>{
                           "the program's version and system", "setup.ini (its access word masked)",
                           "the image's summary (records, address range, SHA-256; not the image)",
                           "the session log's last 3 of 5 runs"}));
    for (const char* pszPart : {"Firmlift 1.00\nbuilt for a POSIX system\n",
                                "302 records (300 with data, 9600 bytes), addresses 0x010000 to 0x01257F",
                                "SHA-256 aaaaaaaa", "run started run3", "run started run5"}) {
        EXPECT_NE(strReport.find(pszPart), std::string::npos) << pszPart << "\n" << strReport;
    }
    EXPECT_EQ(strReport.find("run started run2 "), std::string::npos);
    EXPECT_EQ(strReport.find("left out: the log is kept short"), std::string::npos);

    // Parts that are not there are said to be missing, and not listed.
    SupportReportInputs missing = ReportInputs("", "");
    missing.bSetupFound = false;
    missing.bImageSummarised = false;
    missing.bLogFound = false;
    const std::string strMissing = BuildSupportReport(missing, listing);
    EXPECT_EQ(listing, std::vector<std::string>{"the program's version and system"});
    EXPECT_NE(strMissing.find("== /rig/setup.ini\n(not found)\n"), std::string::npos) << strMissing;
    EXPECT_NE(strMissing.find("(not found)\n", strMissing.find("== Session log")), std::string::npos) << strMissing;
}
