#include "ui/console/BatchResult.h"

#include "session/CFirmliftApp.h"
#include "engine/TemporaryFileStore.h"
#include "engine/VersionText.h"
#include "platform/CJsonWriter.h"

namespace {

// By exit status, 0 up.
constexpr const char* kOutcomeNames[] = {"completed", "failed", "usage-error", "cancelled", "refused", "bad-setup",
                                         "completed-without-calibration", "decision-needed"};
constexpr const char* kStageNames[] = {"connect", "identify", "backup", "download", "restore", "verify", "settings"};

void StringOrNull(CJsonWriter& json, const char* pszKey, const std::string& strValue)
{
    json.Key(pszKey);
    if (strValue.empty()) json.Null();
    else json.String(strValue);
}

void StringList(CJsonWriter& json, const char* pszKey, const std::vector<std::string>& values)
{
    json.Key(pszKey).BeginArray();
    for (const std::string& strValue : values) json.String(strValue);
    json.EndArray();
}

// By parity code 0 none .. 4 space.
constexpr const char* kFinalParityNames[] = {"none", "odd", "even", "mark", "space"};

// Where the instrument answers at the end: its port and line settings, and whether they are
// those it had before the upgrade (null when those are not known). Null when it never answered.
void FinalSettings(CJsonWriter& json, const RunRecord& record)
{
    json.Key("final_settings");
    const AnsweredSettings& final = record.finalSettings;
    if (!final.IsKnown()) {
        json.Null();
        return;
    }
    const bool bKnownParity = final.nParity >= 0 && final.nParity < static_cast<int>(std::size(kFinalParityNames));
    json.BeginObject();
    json.Key("port").String(final.strPort);
    json.Key("baud").Integer(final.nBaudRate);
    json.Key("parity").String(bKnownParity ? kFinalParityNames[final.nParity] : "unknown");
    json.Key("stop_bits").Integer(final.nStopBits == 2 ? 2 : 1);
    json.Key("as_before_upgrade");
    if (record.eFinalAsBefore == SETTINGS_BEFORE_NOT_TOLD) json.Null();
    else json.Bool(record.eFinalAsBefore == SETTINGS_BEFORE_SAME);
    json.EndObject();
}

bool Ran(const BatchObservations& seen, RunStage eStage)
{
    for (const StageTime& stage : seen.stages) {
        if (stage.eStage == eStage) return true;
    }
    return false;
}

// The upgrade page began its work: the configuration run had decided the backup by then.
bool UpgradeBegan(const BatchObservations& seen)
{
    return Ran(seen, STAGE_BACKUP) || Ran(seen, STAGE_DOWNLOAD) || Ran(seen, STAGE_RESTORE);
}

const char* BackupProcedure(const CFirmliftApp& app)
{
    if (app.m_bSaveCalibration) return "block-search";
    if (app.m_bSaveCalibrationAlt) return "block-read";
    return "none";
}

// The saved data the run leaves under the usual names, then those it set aside.
std::vector<std::string> SavedDataLeft(const CFirmliftApp& app)
{
    std::vector<std::string> paths;
    CQuorvaFile probe;
    for (const std::string* pPath : {&app.m_strCalFilePath, &app.m_strXformFilePath}) {
        if (!pPath->empty() && TemporaryFileExists(probe, *pPath)) paths.push_back(*pPath);
    }
    paths.insert(paths.end(), app.m_runRecord.setAsidePaths.begin(), app.m_runRecord.setAsidePaths.end());
    return paths;
}

// The stage a run that did not complete ended in. The restore of the settings follows every
// run; it is where the run stopped only when everything before it had completed.
const RunStage* StoppedIn(int nExitStatus, const BatchObservations& seen, const CFirmliftApp* pApp)
{
    if (nExitStatus == EXIT_COMPLETED || pApp == nullptr) return nullptr;
    for (auto it = seen.stages.rbegin(); it != seen.stages.rend(); ++it) {
        if (it->eStage != STAGE_SETTINGS || pApp->m_bUpgradeCompleted) return &it->eStage;
    }
    return nullptr;
}

// The version before the upgrade: a run that took saved data of an earlier run found what that
// run left, and their owner file records the version before it; else what the instrument
// reported in this run.
std::string FirmwareBefore(const CFirmliftApp* pApp)
{
    if (pApp == nullptr) return std::string();
    // Data that turned out to be another instrument's tell nothing of this one.
    const RunRecord& record = pApp->m_runRecord;
    const bool bOwnData = record.nSerialOfSavedData < 0 || pApp->m_nSerialNumber < 0 ||
                          record.nSerialOfSavedData == pApp->m_nSerialNumber;
    if (!record.strFirmwareBeforeFirstRun.empty() && bOwnData) return record.strFirmwareBeforeFirstRun;
    return FirmwareOfThisRun(*pApp);
}

} // namespace

const char* OutcomeName(int nExitStatus)
{
    const bool bKnown = nExitStatus >= 0 && nExitStatus < static_cast<int>(std::size(kOutcomeNames));
    return bKnown ? kOutcomeNames[nExitStatus] : "failed";
}

std::string OutcomeLine(int nExitStatus)
{
    return std::string("outcome: ") + OutcomeName(nExitStatus) + " (exit status " + std::to_string(nExitStatus) + ")";
}

const char* StageName(RunStage eStage)
{
    const bool bKnown = eStage >= 0 && eStage < static_cast<int>(std::size(kStageNames));
    return bKnown ? kStageNames[eStage] : "unknown";
}

std::string BatchSummaryLine(int nExitStatus, const BatchObservations& seen, const CFirmliftApp* pApp)
{
    std::string strLine = OutcomeLine(nExitStatus).substr(std::string("outcome: ").size());
    if (!seen.strPort.empty()) strLine += ", port " + seen.strPort;
    if (pApp != nullptr && pApp->m_nSerialNumber >= 0) strLine += ", serial number " + std::to_string(pApp->m_nSerialNumber);
    const std::string strBefore = FirmwareBefore(pApp);
    if (!strBefore.empty()) strLine += ", firmware " + strBefore;
    if (pApp != nullptr && !pApp->m_runRecord.strFirmwareAfter.empty()) {
        strLine += (!strBefore.empty() ? " -> " : ", firmware now ") + pApp->m_runRecord.strFirmwareAfter;
    }
    if (!seen.strSessionLog.empty()) strLine += ", session log " + seen.strSessionLog;
    return strLine;
}

std::string BatchResultJson(int nExitStatus, const BatchObservations& seen, const CFirmliftApp* pApp)
{
    // What the session knows of the instrument: a serial number it listed, and the family and
    // version its application firmware reported (none from the boot firmware).
    const bool bUnitKnown = pApp != nullptr && !pApp->m_bBootCodeMode && (pApp->m_nUnitMajor != 0 || pApp->m_nUnitMinor != 0);
    const RunRecord record = pApp != nullptr ? pApp->m_runRecord : RunRecord();

    CJsonWriter json;
    json.BeginObject();
    json.Key("outcome").String(OutcomeName(nExitStatus));
    json.Key("exit_status").Integer(nExitStatus);
    StringList(json, "messages", seen.messages);
    StringOrNull(json, "port", seen.strPort);

    // An instrument in its boot firmware tells no serial number: saved data taken of an earlier
    // run name the instrument they were saved from.
    json.Key("serial_number");
    if (pApp != nullptr && pApp->m_nSerialNumber >= 0) json.Integer(pApp->m_nSerialNumber);
    else if (record.nSerialOfSavedData >= 0) json.Integer(record.nSerialOfSavedData);
    else json.Null();
    json.Key("family");
    if (bUnitKnown) json.Integer(pApp->m_nUnitMajor);
    else json.Null();
    StringOrNull(json, "firmware_before", FirmwareBefore(pApp));
    StringOrNull(json, "firmware_target", pApp != nullptr && !seen.strImageSha256.empty() ? pApp->m_strVersion : "");
    StringOrNull(json, "firmware_after", record.strFirmwareAfter);
    json.Key("firmware_loaded").Bool(record.bFirmwareLoaded);
    StringOrNull(json, "image_sha256", seen.strImageSha256);

    json.Key("backup_procedure");
    if (pApp != nullptr && UpgradeBegan(seen)) json.String(BackupProcedure(*pApp));
    else json.Null();

    json.Key("verified").BeginObject();
    json.Key("firmware").Bool(record.bVerified);
    StringList(json, "blocks", record.verifiedBlocks);
    json.Key("matrix").Bool(record.bMatrixVerified);
    json.EndObject();

    StringList(json, "saved_data", pApp != nullptr ? SavedDataLeft(*pApp) : std::vector<std::string>());
    StringList(json, "set_aside", record.setAsidePaths);
    StringList(json, "archive_entries", record.archiveEntries);
    FinalSettings(json, record);

    json.Key("stopped_in");
    const RunStage* pStopped = StoppedIn(nExitStatus, seen, pApp);
    if (pStopped == nullptr) json.Null();
    else json.String(StageName(*pStopped));
    json.Key("stages").BeginObject();
    for (const StageTime& stage : seen.stages) json.Key(StageName(stage.eStage)).Integer(static_cast<int64_t>(stage.nMs));
    json.EndObject();
    StringOrNull(json, "session_log", seen.strSessionLog);

    json.EndObject();
    return json.Text();
}
