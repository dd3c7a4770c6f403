// What the supervisor of several ports makes of its workers: the lines each writes for
// scripts, the run's exit status from the ports' outcomes, and the table and combined JSON
// result built from given worker results (one completed, one failed with saved data kept, one
// crashed, one hung).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/JsonReader.h"
#include "support/JsonField.h"
#include "ui/CUserInterface.h"
#include "ui/console/WorkerReport.h"

namespace {

// Builds the report of a worker that ended by itself with a status. The other fields keep their
// defaults, so a case that uses it bare rests on the end and the status alone.
WorkerReport Exited(int nExitStatus)
{
    WorkerReport report;
    report.eEnd = WORKER_EXITED;
    report.nExitStatus = nExitStatus;
    return report;
}

// Builds the report of a worker that ended without a status of its own. None is set here, so the 1
// that the JSON rows expect for the crash and the hang has to follow from eEnd.
WorkerReport Ended(WorkerEnd eEnd)
{
    WorkerReport report;
    report.eEnd = eEnd;
    return report;
}

// A worker's result line as a run of one port writes it (the fields the table reads).
std::string ResultLine(int nExitStatus, const char* pszAfter, const std::string& strSaved)
{
    // pszAfter and strSaved go in as raw JSON, so the caller brings the quotes: "\"16.31\"" for a
    // version, "null" for none, and an empty strSaved gives []. The outcome "x" appears in no
    // expected text, which shows that the wording comes from the exit status and not from this
    // field.
    return std::string("{\"outcome\":\"x\",\"exit_status\":") + std::to_string(nExitStatus) +
           ",\"serial_number\":4471,\"firmware_before\":\"16.05\",\"firmware_after\":" + pszAfter +
           ",\"saved_data\":[" + strSaved + "],\"verified\":{\"firmware\":true,\"blocks\":[\"Feature Data\"]}}";
}

// The order is part of the contract: the table and JSON tests expect the rows in this sequence and
// pick ports by index. Only the first two carry a result line.
std::vector<WorkerReport> FourPorts()
{
    WorkerReport completed = Exited(EXIT_COMPLETED);
    completed.strPort = "/dev/ttyUSB0";
    completed.strFolderPath = "/state/ports/ttyUSB0";
    completed.strStage = "settings";
    completed.strResultLine = ResultLine(0, "\"16.31\"", "");

    WorkerReport failed = Exited(EXIT_FAILED);
    failed.strPort = "/dev/ttyUSB1";
    failed.strFolderPath = "/state/ports/ttyUSB1";
    failed.strStage = "download";
    failed.errors = {"The instrument did not answer record 20."};
    // The bare null becomes "-" in the table's "after" column, and the one saved path becomes its
    // "saved data kept" line.
    failed.strResultLine = ResultLine(1, "null", "\"/state/ports/ttyUSB1/quorva_flash.tmp\"");

    // Without a result line the table has dashes for serial and versions, and it can name only the
    // port's folder, not the files saved in it. The JSON row gets a null result. The hung worker
    // below is treated alike.
    WorkerReport crashed = Ended(WORKER_CRASHED);
    crashed.strPort = "/dev/ttyUSB2";
    crashed.strFolderPath = "/state/ports/ttyUSB2";
    crashed.strEndNote = "signal 11";

    WorkerReport hung = Ended(WORKER_HUNG);
    hung.strPort = "/dev/ttyUSB3";
    hung.strFolderPath = "/state/ports/ttyUSB3";
    hung.strEndNote = "no output for 90 s";
    return {completed, failed, crashed, hung};
}

} // namespace

TEST(WorkerReport, LinesForScriptsFillTheReport)
{
    WorkerReport report;
    for (const char* pszLine : {"stage: connect", "progress: detect 40% (9600 baud)", "stage: download",
                                "progress: download 12%", "Message: ignored", "error: The instrument did not answer."}) {
        // Each call takes one line without its line end. A later stage or progress replaces the
        // earlier one, while errors add up; the "Message:" line leaves no trace in the fields
        // checked below.
        TakeWorkerErrorLine(report, pszLine);
    }
    EXPECT_EQ(report.strStage, "download");
    EXPECT_EQ(report.strProgress, "download 12%");
    report.strPort = "/dev/ttyUSB0";
    EXPECT_EQ(report.errors, (std::vector<std::string>{"The instrument did not answer."}));
    // The progress already begins with the stage, so the stage is not written twice. In the next
    // case "detect 40%" does not name "connect", and the stage is put before it.
    EXPECT_EQ(WorkerStatusLine(report), "/dev/ttyUSB0: download 12%");
    report.strStage = "connect";
    report.strProgress = "detect 40% (9600 baud)";
    EXPECT_EQ(WorkerStatusLine(report), "/dev/ttyUSB0: connect: detect 40% (9600 baud)");

    // The result is the last output line that opens a JSON object; other lines are the transcript.
    for (const char* pszLine : {"> next", "{\"a\":1}", "Note: text", "{\"b\":2}"}) TakeWorkerOutputLine(report, pszLine);
    EXPECT_EQ(report.strResultLine, "{\"b\":2}");

    // Errors are bounded per port: the rest is counted.
    for (size_t i = 0; i < WorkerReport::kMaxErrors + 3; ++i) TakeWorkerErrorLine(report, "error: " + std::string(5000, 'x'));
    EXPECT_EQ(report.errors.size(), WorkerReport::kMaxErrors);
    // One error was held already and the loop adds kMaxErrors + 3, so kMaxErrors + 4 arrived and 4
    // found no room.
    EXPECT_EQ(report.nErrorsLeftOut, 4u);
    EXPECT_LE(report.errors.back().size(), WorkerReport::kMaxErrorBytes + 3);
}

// The statuses have a rank: failed, then cancelled, refused, bad setup, and completed last. The
// worst one present decides, wherever it stands in the list. An unknown status and an empty list
// both count as failed, so neither can pass for success.
TEST(WorkerReport, ExitStatusIsZeroOnlyWhenEveryPortCompleted)
{
    const struct {
        const char* pszWhat;
        std::vector<WorkerReport> reports;
        int nExpected;
    } kCases[] = {
        {"all completed", {Exited(0), Exited(0), Exited(0)}, EXIT_COMPLETED},
        {"one failed", {Exited(0), Exited(EXIT_FAILED), Exited(0)}, EXIT_FAILED},
        {"a crash counts as failed", {Exited(0), Ended(WORKER_CRASHED)}, EXIT_FAILED},
        {"a hang counts as failed", {Exited(0), Ended(WORKER_HUNG)}, EXIT_FAILED},
        {"a worker not started counts as failed", {Exited(0), Ended(WORKER_NOT_STARTED)}, EXIT_FAILED},
        {"failed outweighs cancelled and refused", {Exited(EXIT_REFUSED), Exited(EXIT_CANCELLED), Exited(EXIT_FAILED)},
         EXIT_FAILED},
        {"cancelled outweighs refused", {Exited(EXIT_REFUSED), Exited(EXIT_CANCELLED), Exited(0)}, EXIT_CANCELLED},
        {"refused outweighs an unusable setup", {Exited(EXIT_BAD_SETUP), Exited(EXIT_REFUSED)}, EXIT_REFUSED},
        {"every port cancelled by Ctrl-C", {Exited(EXIT_CANCELLED), Exited(EXIT_CANCELLED)}, EXIT_CANCELLED},
        {"a status of no known outcome", {Exited(0), Exited(77)}, EXIT_FAILED},
        {"no port at all", {}, EXIT_FAILED},
    };
    for (const auto& test : kCases) EXPECT_EQ(CombinedExitStatus(test.reports), test.nExpected) << test.pszWhat;
}

TEST(WorkerReport, TableHasARowPerPortAndSaysWhereSavedDataAreKept)
{
    const std::string strTable = WorkerResultTable(FourPorts());
    // Each column is as wide as its longest cell plus two blanks. A block follows below only for a
    // port that did not complete. Both result lines say the firmware was verified, yet the failed
    // port shows "no": that field alone does not earn a "yes". Its result has no "stopped_in", so
    // "download" comes from strStage.
    const char* kExpected =
        "port          serial  before  after  verified  outcome\n"
        "/dev/ttyUSB0  4471    16.05   16.31  yes       completed\n"
        "/dev/ttyUSB1  4471    16.05   -      no        failed in download\n"
        "/dev/ttyUSB2  -       -       -      no        failed (the worker crashed: signal 11)\n"
        "/dev/ttyUSB3  -       -       -      no        failed (the worker hung: no output for 90 s)\n"
        "\n"
        "/dev/ttyUSB1: failed in download\n"
        "  The instrument did not answer record 20.\n"
        "  saved data kept: /state/ports/ttyUSB1/quorva_flash.tmp\n"
        "\n"
        "/dev/ttyUSB2: failed (the worker crashed: signal 11)\n"
        "  its saved data folder: /state/ports/ttyUSB2\n"
        "\n"
        "/dev/ttyUSB3: failed (the worker hung: no output for 90 s)\n"
        "  its saved data folder: /state/ports/ttyUSB3\n";
    EXPECT_EQ(strTable, kExpected);
}

TEST(WorkerReport, TableNamesTheStageThePortsOwnResultNames)
{
    // A refused unit begins "settings" after its pages to put the instrument back; its own result
    // names the stage it stopped in, and the table says the same.
    WorkerReport refused = Exited(EXIT_REFUSED);
    refused.strPort = "/dev/ttyUSB0";
    refused.strStage = "settings";
    refused.strResultLine = "{\"exit_status\":4,\"stopped_in\":\"identify\"}";
    WorkerReport silent = Exited(EXIT_FAILED);
    silent.strPort = "/dev/ttyUSB1";
    silent.strStage = "connect";
    // A null "stopped_in" means no stage is named at all; it does not fall back to strStage, so
    // the line ends right after "failed".
    silent.strResultLine = "{\"exit_status\":1,\"stopped_in\":null}";
    const std::string strTable = WorkerResultTable({refused, silent});
    EXPECT_NE(strTable.find("/dev/ttyUSB0: refused in identify\n"), std::string::npos) << strTable;
    EXPECT_EQ(strTable.find("in settings"), std::string::npos) << strTable;
    EXPECT_NE(strTable.find("/dev/ttyUSB1: failed\n"), std::string::npos) << strTable;
}

TEST(WorkerReport, CombinedJsonCarriesEachWorkersResultWhole)
{
    const std::vector<WorkerReport> reports = FourPorts();
    JsonValue combined;
    std::string strError;
    const std::string strJson = CombinedResultJson(reports);
    ASSERT_TRUE(ParseJson(strJson, combined, strError)) << strError << "\n" << strJson;

    EXPECT_EQ(JsonField(combined, "outcome").strValue, "failed");
    EXPECT_EQ(JsonField(combined, "exit_status").nValue, EXIT_FAILED);
    const JsonValue& rows = JsonField(combined, "instruments");
    // Stops the test here on a wrong count, since the loop and the later checks index the rows
    // directly.
    ASSERT_EQ(rows.items.size(), 4u);
    const struct {
        const char* pszWorker;
        int nExitStatus;
        const char* pszOutcome;
        bool bResult;
    } kRows[] = {
        {"exited", 0, "completed", true},
        {"exited", 1, "failed", true},
        {"crashed", 1, "failed", false},
        {"hung", 1, "failed", false},
    };
    for (size_t i = 0; i < 4; ++i) {
        const JsonValue& row = rows.items[i];
        EXPECT_EQ(JsonField(row, "port").strValue, reports[i].strPort);
        EXPECT_EQ(JsonField(row, "saved_data_folder").strValue, reports[i].strFolderPath);
        EXPECT_EQ(JsonField(row, "worker").strValue, kRows[i].pszWorker) << i;
        EXPECT_EQ(JsonField(row, "exit_status").nValue, kRows[i].nExitStatus) << i;
        EXPECT_EQ(JsonField(row, "outcome").strValue, kRows[i].pszOutcome) << i;
        // A worker that left no result line still gets its row, with null in place of the object.
        EXPECT_EQ(JsonField(row, "result").eKind, kRows[i].bResult ? JsonValue::JSON_OBJECT : JsonValue::JSON_NULL) << i;
    }
    // The worker's own result, field for field and in its order.
    JsonValue original;
    ASSERT_TRUE(ParseJson(reports[1].strResultLine, original, strError));
    const JsonValue& carried = JsonField(rows.items[1], "result");
    // Equal sizes keep the index in range in the loop below, which compares names and order only;
    // the two checks after it look at nested values.
    ASSERT_EQ(carried.members.size(), original.members.size());
    for (size_t i = 0; i < original.members.size(); ++i) EXPECT_EQ(carried.members[i].first, original.members[i].first);
    EXPECT_EQ(JsonField(carried, "saved_data").Strings(), (std::vector<std::string>{"/state/ports/ttyUSB1/quorva_flash.tmp"}));
    EXPECT_EQ(JsonField(JsonField(carried, "verified"), "blocks").Strings(), (std::vector<std::string>{"Feature Data"}));
    EXPECT_EQ(JsonField(rows.items[2], "worker_note").strValue, "signal 11");
    // The errors come from the report's own list, collected from the worker's error lines; its
    // result line holds none.
    EXPECT_EQ(JsonField(rows.items[1], "errors").Strings(), (std::vector<std::string>{"The instrument did not answer record 20."}));
}
