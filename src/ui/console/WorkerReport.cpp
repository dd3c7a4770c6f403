#include "ui/console/WorkerReport.h"

#include <algorithm>

#include "platform/CJsonWriter.h"
#include "platform/JsonReader.h"
#include "platform/WriteJsonValue.h"
#include "ui/CUserInterface.h"
#include "ui/console/BatchResult.h"

namespace {

// Outcomes from the most serious down: a failure leaves the calibration perhaps only in saved
// files; a cancelled run may have saved data to finish; a refusal and an unusable setup change
// nothing in the instrument.
// A run that needs a decision changed nothing yet but must be run again; an instrument upgraded
// without its calibration is upgraded, yet not whole.
constexpr int kSeverityOrder[] = {EXIT_FAILED, EXIT_DECISION_NEEDED, EXIT_CANCELLED, EXIT_COMPLETED_WITHOUT_CALIBRATION,
                                  EXIT_REFUSED, EXIT_BAD_SETUP};

// Shown for a field the worker never learnt.
constexpr const char* kUnknown = "-";

bool TakePrefixed(const std::string& strLine, const char* pszPrefix, std::string& strRest)
{
    const std::string strPrefix = pszPrefix;
    if (strLine.rfind(strPrefix, 0) != 0) return false;
    strRest = strLine.substr(strPrefix.size());
    return true;
}

// The worker's result, when its line is one JSON object.
bool ReadResult(const WorkerReport& report, JsonValue& result)
{
    std::string strError;
    return !report.strResultLine.empty() && ParseJson(report.strResultLine, result, strError) &&
           result.eKind == JsonValue::JSON_OBJECT;
}

std::string TextField(const JsonValue& result, const char* pszKey)
{
    const JsonValue* pValue = result.Find(pszKey);
    if (pValue == nullptr) return kUnknown;
    if (pValue->eKind == JsonValue::JSON_STRING && !pValue->strValue.empty()) return pValue->strValue;
    if (pValue->eKind == JsonValue::JSON_NUMBER) return std::to_string(pValue->nValue);
    return kUnknown;
}

std::vector<std::string> SavedData(const JsonValue& result)
{
    const JsonValue* pValue = result.Find("saved_data");
    return pValue != nullptr ? pValue->Strings() : std::vector<std::string>();
}

const char* EndName(WorkerEnd eEnd)
{
    switch (eEnd) {
    case WORKER_RUNNING: return "running";
    case WORKER_EXITED: return "exited";
    case WORKER_CRASHED: return "crashed";
    case WORKER_HUNG: return "hung";
    case WORKER_NOT_STARTED: return "not-started";
    }
    return "unknown";
}

// The outcome as the table shows it: the name, with the stage a run that did not complete
// stopped in, or how a worker that did not exit ended.
std::string OutcomeText(const WorkerReport& report)
{
    const int nStatus = WorkerExitStatus(report);
    std::string strText = OutcomeName(nStatus);
    if (report.eEnd == WORKER_CRASHED) return strText + " (the worker crashed: " + report.strEndNote + ")";
    if (report.eEnd == WORKER_HUNG) return strText + " (the worker hung: " + report.strEndNote + ")";
    if (report.eEnd == WORKER_NOT_STARTED) return strText + " (not started)";
    // The stage the port's own result names (a run that failed connecting back after its pages
    // stopped in the stage before); the last stage begun when there is no result.
    JsonValue result;
    std::string strStopped = report.strStage;
    if (ReadResult(report, result)) {
        const JsonValue* pStopped = result.Find("stopped_in");
        if (pStopped != nullptr) strStopped = pStopped->eKind == JsonValue::JSON_STRING ? pStopped->strValue : std::string();
    }
    if (nStatus != EXIT_COMPLETED && !strStopped.empty()) strText += " in " + strStopped;
    return strText;
}

} // namespace

void TakeWorkerErrorLine(WorkerReport& report, const std::string& strLine)
{
    std::string strRest;
    if (TakePrefixed(strLine, kStagePrefix, strRest)) {
        report.strStage = strRest;
        report.strProgress.clear();
    } else if (TakePrefixed(strLine, kProgressPrefix, strRest)) {
        report.strProgress = strRest;
    } else if (TakePrefixed(strLine, kErrorPrefix, strRest) && strRest.find_first_not_of(" \t\r") != std::string::npos) {
        if (report.errors.size() >= WorkerReport::kMaxErrors) {
            ++report.nErrorsLeftOut;
            return;
        }
        if (strRest.size() > WorkerReport::kMaxErrorBytes) strRest = strRest.substr(0, WorkerReport::kMaxErrorBytes) + "...";
        report.errors.push_back(strRest);
    }
}

void TakeWorkerOutputLine(WorkerReport& report, const std::string& strLine)
{
    if (!strLine.empty() && strLine.front() == '{') report.strResultLine = strLine;
}

int WorkerExitStatus(const WorkerReport& report)
{
    return report.eEnd == WORKER_EXITED && report.nExitStatus >= 0 ? report.nExitStatus : EXIT_FAILED;
}

int CombinedExitStatus(const std::vector<WorkerReport>& reports)
{
    for (const int nSevere : kSeverityOrder) {
        for (const WorkerReport& report : reports) {
            if (WorkerExitStatus(report) == nSevere) return nSevere;
        }
    }
    // Every port completed, or one ended with a status of no known outcome, which counts as failed.
    for (const WorkerReport& report : reports) {
        if (WorkerExitStatus(report) != EXIT_COMPLETED) return EXIT_FAILED;
    }
    return reports.empty() ? EXIT_FAILED : EXIT_COMPLETED;
}

std::string WorkerStatusLine(const WorkerReport& report)
{
    std::string strLine = report.strPort + ": ";
    if (report.eEnd != WORKER_RUNNING) return strLine + OutcomeText(report);
    // The progress names its stage itself ("download 47%") or a step within it ("detect 40%").
    if (report.strProgress.rfind(report.strStage, 0) == 0 && !report.strStage.empty()) return strLine + report.strProgress;
    strLine += report.strStage.empty() ? "starting" : report.strStage;
    if (!report.strProgress.empty()) strLine += ": " + report.strProgress;
    return strLine;
}

std::string WorkerResultTable(const std::vector<WorkerReport>& reports)
{
    // 1. The cells, a row per port under the heading.
    std::vector<std::vector<std::string>> rows{{"port", "serial", "before", "after", "verified", "outcome"}};
    for (const WorkerReport& report : reports) {
        JsonValue result;
        const bool bResult = ReadResult(report, result);
        rows.push_back({report.strPort, bResult ? TextField(result, "serial_number") : kUnknown,
                        bResult ? TextField(result, "firmware_before") : kUnknown,
                        bResult ? TextField(result, "firmware_after") : kUnknown,
                        WorkerExitStatus(report) == EXIT_COMPLETED ? "yes" : "no", OutcomeText(report)});
    }

    // 2. Columns as wide as their widest cell, two blanks apart; the last one unpadded.
    std::vector<size_t> widths(rows.front().size(), 0);
    for (const auto& row : rows) {
        for (size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], row[i].size());
    }
    std::string strTable;
    for (const auto& row : rows) {
        for (size_t i = 0; i < row.size(); ++i) {
            strTable += row[i];
            if (i + 1 < row.size()) strTable += std::string(widths[i] - row[i].size() + 2, ' ');
        }
        strTable += "\n";
    }

    // 3. What went wrong on each port that did not complete, and where its saved data are.
    for (const WorkerReport& report : reports) {
        if (WorkerExitStatus(report) == EXIT_COMPLETED) continue;
        strTable += "\n" + report.strPort + ": " + OutcomeText(report) + "\n";
        for (const std::string& strError : report.errors) strTable += "  " + strError + "\n";
        if (report.nErrorsLeftOut > 0) strTable += "  (" + std::to_string(report.nErrorsLeftOut) + " more lines)\n";
        JsonValue result;
        const std::vector<std::string> saved = ReadResult(report, result) ? SavedData(result) : std::vector<std::string>();
        for (const std::string& strPath : saved) strTable += "  saved data kept: " + strPath + "\n";
        if (saved.empty() && !report.strFolderPath.empty()) strTable += "  its saved data folder: " + report.strFolderPath + "\n";
    }
    return strTable;
}

std::string CombinedResultJson(const std::vector<WorkerReport>& reports)
{
    const int nExitStatus = CombinedExitStatus(reports);
    CJsonWriter json;
    json.BeginObject();
    json.Key("outcome").String(OutcomeName(nExitStatus));
    json.Key("exit_status").Integer(nExitStatus);
    json.Key("instruments").BeginArray();
    for (const WorkerReport& report : reports) {
        json.BeginObject();
        json.Key("port").String(report.strPort);
        json.Key("saved_data_folder").String(report.strFolderPath);
        json.Key("worker").String(EndName(report.eEnd));
        json.Key("worker_note");
        if (report.strEndNote.empty()) json.Null();
        else json.String(report.strEndNote);
        json.Key("exit_status").Integer(WorkerExitStatus(report));
        json.Key("outcome").String(OutcomeName(WorkerExitStatus(report)));
        json.Key("errors").BeginArray();
        for (const std::string& strError : report.errors) json.String(strError);
        json.EndArray();
        json.Key("result");
        JsonValue result;
        if (ReadResult(report, result)) WriteJsonValue(json, result);
        else json.Null();
        json.EndObject();
    }
    json.EndArray();
    json.EndObject();
    return json.Text();
}
