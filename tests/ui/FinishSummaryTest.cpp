// What the finish page says under its headline, for each outcome of a run.

#include <gtest/gtest.h>

#include "ui/CUserInterface.h"
#include "ui/FinishSummary.h"

namespace {

// Builds the record of a verified run, from which the test below derives its variants, and checks
// the text FinishSummaryText makes of an outcome and such a record. The outcome decides whether a
// message, advice or a warning about calibration appears; the record supplies what was verified
// and where the log is. Firmware version and log path are fixed here, so the expected texts repeat
// both literally and must change with them.
RunRecord Verified(std::vector<std::string> blocks, bool bMatrix)
{
    RunRecord record;
    record.bVerified = true;
    record.strFirmwareAfter = "16.31";
    record.verifiedBlocks = std::move(blocks);
    record.bMatrixVerified = bMatrix;
    record.strSessionLogPath = "C:\\Users\\field\\AppData\\Local\\Firmlift\\firmlift.log";
    return record;
}

} // namespace

// Also pins the line ends: the failure message comes without a final newline and gets one before
// the advice, while the refusal brings its own and gets no second.
TEST(FinishSummary, SaysWhatWasVerifiedOrWhatEndedTheRunAndWhereTheLogIs)
{
    const std::string strLog = "Session log: C:\\Users\\field\\AppData\\Local\\Firmlift\\firmlift.log\n";
    // Keeps the firmware version and log path, so the missing "Verified" line in its rows can come
    // only from the cleared flag.
    RunRecord unverified = Verified({}, false);
    unverified.bVerified = false;
    const struct {
        const char* pszCase;
        // Exit code, message, instrument name and serial number, by position. The number shows
        // only in the row completed without calibration; the failure row passes -1 and its text
        // mentions none.
        FinishOutcome outcome;
        RunRecord record;
        // A std::string, since the rows join literals with strLog at run time and a pointer into
        // such a temporary would dangle.
        std::string strExpected;
    } cases[] = {
        {"blocks by name and the matrix", {EXIT_COMPLETED, "", "Keelmark", 4471},
         Verified({"Serial Number", "Sensor Calibration", "Beam Offsets"}, true),
         "Verified: firmware 16.31; parameter blocks Serial Number, Sensor Calibration and Beam Offsets; the "
         "transformation matrix read back as saved.\n" + strLog},
        {"one block, no matrix", {EXIT_COMPLETED, "", "Keelmark", 4471}, Verified({"Serial Number"}, false),
         "Verified: firmware 16.31; parameter block Serial Number read back as saved.\n" + strLog},
        // Nothing was saved to compare: the version alone, never "as saved".
        {"the firmware only", {EXIT_COMPLETED, "", "Keelmark", 4471}, Verified({}, false),
         "Verified: firmware 16.31 read back.\n" + strLog},
        {"not verified claims nothing", {EXIT_COMPLETED, "", "Keelmark", 4471}, unverified, strLog},
        {"without calibration names the serial number", {EXIT_COMPLETED_WITHOUT_CALIBRATION, "", "Keelmark", 4471},
         Verified({}, false),
         "Verified: firmware 16.31 read back.\nNo saved calibration of serial number 4471 was written back for part "
         "of it: the Keelmark runs the new firmware with that part of its NVRAM calibration reset. Restore it from "
         "the instrument's calibration records before deployment.\n" + strLog},
        {"a failure repeats its message and says what to do",
         {EXIT_FAILED, "The ADCP stopped answering.\nThe saved data are kept in: C:\\t\\quorva_flash.tmp", "Keelmark", -1},
         unverified,
         "The ADCP stopped answering.\nThe saved data are kept in: C:\\t\\quorva_flash.tmp\nLeave the Keelmark "
         "powered and connected, and run Firmlift again.\n" + strLog},
        // A refusal is not cured by running again.
        {"a refusal", {EXIT_REFUSED, "This firmware cannot be loaded into a reference unit.\n", "Keelmark", 100},
         unverified, "This firmware cannot be loaded into a reference unit.\n" + strLog},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, so one run reports every wrong row, each by
    // its pszCase.
    for (const auto& c : cases) EXPECT_EQ(FinishSummaryText(c.outcome, c.record), c.strExpected) << c.pszCase;

    // A message that names the log already is not followed by a second line naming it.
    EXPECT_EQ(FinishSummaryText({EXIT_REFUSED, "Refused.\nThe session log is " + Verified({}, false).strSessionLogPath + ".",
                                 "Keelmark", -1},
                                unverified),
              "Refused.\nThe session log is " + Verified({}, false).strSessionLogPath + ".\n");

    // Without a session log no line points to one.
    RunRecord noLog = Verified({}, false);
    // Only the path is emptied; the same outcome with the path set gives this "Verified" line
    // followed by the log line.
    noLog.strSessionLogPath.clear();
    EXPECT_EQ(FinishSummaryText({EXIT_COMPLETED, "", "Keelmark", 4471}, noLog), "Verified: firmware 16.31 read back.\n");
}
