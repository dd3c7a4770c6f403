#include "engine/RunUpgradeSequence.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/VersionText.h"
#include "session/CFirmliftApp.h"
#include "engine/CUpgradeArchive.h"
#include "engine/DownloadFirmware.h"
#include "engine/EndWithError.h"
#include "engine/EnginePort.h"
#include "engine/FindOwnSavedData.h"
#include "engine/IdentifyAfterDownload.h"
#include "engine/LeftOverCalibration.h"
#include "engine/NvramBlockTable.h"
#include "engine/OfferSavedData.h"
#include "engine/ReconnectAtSessionRate.h"
#include "engine/RestoreCalibration.h"
#include "engine/RunEndNotice.h"
#include "engine/SaveCalibration.h"
#include "engine/SavedDataKept.h"
#include "engine/SavedDataOwner.h"
#include "engine/SendClosingCommands.h"
#include "engine/TemporaryFileStore.h"
#include "engine/UnchangedRunFiles.h"
#include "engine/VerifyRestoredData.h"
#include "identification/UpgradeRules.h"
#include "session/CRuntime.h"
#include "ui/CUserInterface.h"

namespace {

constexpr const char* kSavingText = "Saving system calibration data";
constexpr const char* kUpToDateQuestion = "The firmware is up to date. \n\nUpgrade anyway?";
// An instrument in its boot firmware answers no listing and gives no calibration.
constexpr const char* kBootFirmwareNotice =
    "The ADCP runs its boot firmware, which cannot give its calibration. Once the new firmware runs and tells "
    "the serial number, that instrument's own saved data are looked for and written back.\n";
constexpr const char* kNoCalibrationQuestion =
    "The ADCP runs its boot firmware, which cannot give its calibration, and no saved calibration of any "
    "instrument was found on this computer (temporary files, the folders of other ports, the archive).\n\n"
    "Loading the firmware resets the calibration in its NVRAM for good.\n\n"
    "Load the firmware without a calibration?";

// The wake-up report after the upgrade: lines of at most this length, up to the prompt line.
// An instrument that keeps talking is not followed further than kMaxReportLines lines.
constexpr int kReportLineMax = 512;
constexpr int kMaxReportLines = 64;
// A report line naming all three marks tells of a failed temperature-offset test, which
// "&k 0.00" clears.
constexpr const char* kTempOffsetMarks[] = {"ERR", "Failed", "Temp. Offset"};

// The centred line naming what is being upgraded.
std::string UnitLine()
{
    const CFirmliftApp& app = TheApp();
    if (app.m_bBootCodeMode) return "Updating Unit in Boot Code with " + app.m_strUnit + " " + app.m_strVersion + ".";
    char szVersion[16];
    std::snprintf(szVersion, sizeof szVersion, "%2d.%02d", app.m_nUnitMajor, app.m_nUnitMinor);
    return "Updating " + app.m_strModelName + " " + szVersion + " with " + app.m_strUnit + " " + app.m_strVersion + ".";
}

// The page's start: progress hidden, title, unit line, the first activity.
void PreparePage()
{
    CFirmliftApp& app = TheApp();
    CUserInterface& ui = CRuntime::UserInterface();
    ui.ShowProgress(false);
    ui.SetTitle(app.m_strTitle);
    ui.SetUnitLine(UnitLine());
    if (app.m_bSaveCalibration || app.m_bSaveCalibrationAlt) ui.SetActivityText(kSavingText);
}

// Both backup files are on the disk itself before the instrument's firmware is replaced: a
// power cut of the PC during the download must not take them.
void SecureFilesBeforeDownload()
{
    CFirmliftApp& app = TheApp();
    for (const std::string* pPath : {&app.m_strCalFilePath, &app.m_strXformFilePath}) {
        CQuorvaFile file;
        if (pPath->empty() || !TemporaryFileExists(file, *pPath)) continue;
        std::string strReason;
        if (!SyncTemporaryFile(*pPath, strReason)) {
            EndWithError("The temporary file " + *pPath + " cannot be secured on the disk: " + strReason +
                         ".\nNothing has been loaded into the " + app.m_strUnit + ".\nPlease run program again, after exit.");
        }
    }
}

// A saved file (and its owner file) whose data the read-back found in the instrument is
// deleted; one that cannot be is reported and the upgrade goes on (the instrument has its
// firmware and its data by then).
void DeleteVerifiedFile(const std::string& strPath, bool& bSpent)
{
    std::string strReason;
    if (DeleteTemporaryFile(strPath, strReason)) {
        DeleteTemporaryFile(SavedDataOwnerPath(strPath), strReason);
        return;
    }
    bSpent = false;   // it stays, and is named as kept from now on
    CRuntime::UserInterface().ShowError("The temporary file " + strPath + " could not be deleted: " + strReason +
                                        ".\nIts data have been restored; please delete it and " +
                                        SavedDataOwnerPath(strPath) + " before the next upgrade.");
}

// Before the download of an instrument in its boot firmware: the user learns that its
// calibration can only come from saved data, and where there are none of any instrument the
// firmware goes in only when the user (or, without a person, --without-calibration) says so.
void PrepareBootFirmwareDownload(const CUpgradeArchive& archive)
{
    CUserInterface& ui = CRuntime::UserInterface();
    ui.SetActivityText(ui.GetActivityText() + kBootFirmwareNotice);
    if (!ListSavedDataOfAnyInstrument(&archive.Archive()).empty()) return;
    const QuestionAnswer eAnswer = ui.AskToGoOnWithoutCalibration(kNoCalibrationQuestion);
    if (eAnswer == ANSWER_YES) return;
    const int nExitStatus = eAnswer == ANSWER_UNDECIDED ? EXIT_DECISION_NEEDED : EXIT_CANCELLED;
    ui.ShowInformation("The upgrade was stopped before the download: nothing has been changed in the " +
                       TheApp().m_strUnit + ".");
    NoteRunEnd(nExitStatus);
    ui.EndProcess(nExitStatus);
    std::abort();   // should a user interface return from EndProcess, never go on
}

// The instrument runs the target version already: whether to load it all the same.
QuestionAnswer LoadAgain() { return CRuntime::UserInterface().AskYesNo(kUpToDateQuestion); }

// After the download of an instrument that ran its boot firmware: the new firmware tells the
// serial number, and only then are saved data of that instrument looked for and offered.
// Returns the family the new firmware lists (0 when it lists none).
uint8_t IdentifyAfterBootFirmware(CUpgradeArchive& archive)
{
    CFirmliftApp& app = TheApp();
    CUserInterface& ui = CRuntime::UserInterface();
    const SystemListingEntries entries = ReadListingAfterDownload();
    const int32_t nSerialNumber = entries.bSerialFound ? entries.nSerialNumber : -1;
    if (nSerialNumber < 0) {
        EndWithError("After the download the " + app.m_strUnit + " did not tell its serial number, so no saved " +
                     "calibration can be told to be its own and none was written into it.\n" + SavedDataKeptText() +
                     "Cycle the " + app.m_strUnit + "'s power and run Firmlift again: it is then asked again.");
    }
    app.m_nSerialNumber = nSerialNumber;
    archive.LearnSerialNumber(nSerialNumber);
    ui.SetActivityText(ui.GetActivityText() + "The new firmware names serial number " + std::to_string(nSerialNumber) +
                       ".\n");
    std::vector<std::string> notes;
    const std::string strFrom = BringOwnSavedData(nSerialNumber, archive.Archive(), notes);
    for (const std::string& strNote : notes) ui.ShowInformation(strNote);
    if (!strFrom.empty()) {
        ui.SetActivityText(ui.GetActivityText() + "Saved data of serial number " + std::to_string(nSerialNumber) +
                           " were found (" + strFrom + ").\n");
    }
    return entries.bFirmwareFound ? entries.nFirmwareMajor : 0;
}

// 7. and 8. The calibration that goes back: this run's backup, or one an interrupted upgrade
//    left (offered to the user, who knows whether it is still wanted).
void RestoreCalibrationOf(bool bBackupMade, RestoredData& restored, SettingsBeforeUpgrade* pBefore)
{
    CFirmliftApp& app = TheApp();
    CQuorvaFile probe;
    if (bBackupMade && !TemporaryFileExists(probe, app.m_strCalFilePath)) {
        // The download has reset the blocks the backup holds: without the file they are lost.
        EndWithError("The calibration backup file " + app.m_strCalFilePath + " made before the download cannot be " +
                     "opened any more.\nThe calibration was not restored to the " + app.m_strUnit + ".\n" +
                     SavedDataKeptText() + "Please make the file readable and run Firmlift again.");
    }
    if (!bBackupMade) {
        if (OfferLeftOverCalibration(OWN_BACKUP_NONE) != SAVED_DATA_USE) return;
        if (pBefore != nullptr) TakeSettingsOfSavedData(*pBefore, app.m_strCalFilePath);
    }
    app.m_bInstrumentChanged = true;
    RestoreCalibration(&restored.blocks);
    restored.bBlocks = true;
}

// 9. The matrix that goes back: the one the configuration page captured or took, or, for an
//    instrument whose matrix was not read there (boot firmware), a file an interrupted upgrade
//    left, offered to the user.
void RestoreMatrixOf(RestoredData& restored, SettingsBeforeUpgrade* pBefore)
{
    CFirmliftApp& app = TheApp();
    CQuorvaFile probe;
    if (app.m_bMatrixCaptured && !TemporaryFileExists(probe, app.m_strXformFilePath)) {
        EndWithError("The transformation matrix file " + app.m_strXformFilePath + " written before the download " +
                     "cannot be opened any more.\nThe transformation matrix was not restored to the " + app.m_strUnit +
                     ".\n" + SavedDataKeptText() + "Please make the file readable and run Firmlift again.");
    }
    if (app.m_strXformFilePath.empty() || !TemporaryFileExists(probe, app.m_strXformFilePath)) return;
    if (!app.m_bMatrixCaptured) {
        if (OfferLeftOverMatrix(OWN_BACKUP_NONE) != SAVED_DATA_USE) return;
        if (pBefore != nullptr) TakeSettingsOfSavedData(*pBefore, app.m_strXformFilePath);
    }
    app.m_bInstrumentChanged = true;
    RestoreTransformMatrix(&restored.matrixLines);
    restored.bMatrix = true;
}

// The read-back: only an upgrade whose instrument holds what was saved is completed. Anything
// else ends the run with every saved file kept.
void VerifyOrEnd(const RestoredData& restored, CUpgradeArchive& archive)
{
    CFirmliftApp& app = TheApp();
    CUserInterface& ui = CRuntime::UserInterface();
    ui.SetActivityText(ui.GetActivityText() + "Reading back the firmware version" +
                       (restored.bBlocks || restored.bMatrix ? " and the restored calibration" : "") + "\n");
    ReadBackData readBack;
    const std::vector<std::string> differences = VerifyRestoredData(restored, &readBack);
    // Files found in the instrument are deleted at the end: a message from here on (the archive
    // full, say) no longer names them as kept.
    if (differences.empty()) {
        app.m_bCalibrationFileSpent = restored.bBlocks;
        app.m_bMatrixFileSpent = restored.bMatrix;
    }
    // What was read is kept whether it matched or not: it is the instrument's calibration now.
    archive.KeepReadBack(readBack, differences.empty());
    if (!differences.empty()) {
        // What was read and differs, apart from what could not be read at all (nothing compared).
        std::string strDiffering;
        std::string strUnread;
        for (const std::string& strWhat : differences) {
            if (IsNotReadBack(strWhat)) strUnread += "    " + strWhat.substr(0, strWhat.size() - std::string(kNotReadBackMark).size()) + "\n";
            else strDiffering += "    " + strWhat + "\n";
        }
        std::string strText = "The upgrade did not complete: ";
        if (!strDiffering.empty()) strText += "what was read back from the " + app.m_strUnit + " differs from what was saved:\n" + strDiffering;
        if (!strDiffering.empty() && !strUnread.empty()) strText += "and ";
        if (!strUnread.empty()) {
            strText += "this could not be read back from the " + app.m_strUnit + " to compare with what was saved:\n" + strUnread;
        }
        EndWithError(strText + SavedDataKeptText() + "Please run Firmlift again and use the saved data when asked.");
    }
    RunRecord& record = app.m_runRecord;
    record.bVerified = true;
    record.strFirmwareAfter = app.m_strVersion;
    for (const CalibrationRecord& block : restored.blocks) {
        const NvramBlock* pBlock = FindNvramBlock(block.nNumber);
        record.verifiedBlocks.push_back(pBlock != nullptr ? pBlock->pszName : "block " + std::to_string(block.nNumber));
    }
    record.bMatrixVerified = restored.bMatrix;
    std::string strVerified = "Verified: firmware " + app.m_strVersion;
    if (restored.bBlocks) strVerified += ", " + std::to_string(restored.blocks.size()) + " parameter blocks";
    if (restored.bMatrix) strVerified += ", the transformation matrix";
    ui.SetActivityText(ui.GetActivityText() + strVerified + " read back as saved.\n");
}

bool NamesFailedTempOffset(const std::string& strLine)
{
    for (const char* pszMark : kTempOffsetMarks) {
        if (strLine.find(pszMark) == std::string::npos) return false;
    }
    return true;
}

// 10. to 15. The instrument found at the session's rate, its wake-up report read, and the
// closing configuration commands.
void FinishUpgrade()
{
    CFirmliftApp& app = TheApp();
    app.m_serial.Close();
    ReconnectAtSessionRate();
    app.m_serial.SendBreak(kWakeUpBreakMs);

    bool bTempOffsetFailed = false;
    char szLine[kReportLineMax];
    for (int nLine = 0; nLine < kMaxReportLines; ++nLine) {
        if (app.m_serial.ReadLine(szLine, kReportLineMax) == nullptr || szLine[0] == kInstrumentPrompt) break;
        if (NamesFailedTempOffset(szLine)) bTempOffsetFailed = true;
    }

    SendClosingCommands(app.m_bSendAfSequence != 0, bTempOffsetFailed);
}

} // namespace

bool RunUpgradeSequence(SettingsBeforeUpgrade* pBefore)
{
    CFirmliftApp& app = TheApp();
    CUserInterface& ui = CRuntime::UserInterface();
    PreparePage();

    // 1. The unit's version as the setup file writes the target's ("16.03").
    const std::string strUnitVersion = VersionText(app.m_nUnitMajor, app.m_nUnitMinor);

    // 2. No page change while the upgrade runs; no upgrade without a place in the archive for
    //    what it reads.
    ui.SetWizardButtons(WIZB_NONE);
    CUpgradeArchive archive;
    archive.CheckBeforeUpgrade();

    // 3. and 4. The calibration into its backup file.
    const bool bBackupMade = app.m_bSaveCalibration || app.m_bSaveCalibrationAlt;
    if (bBackupMade) ui.BeginStage(STAGE_BACKUP);
    if (app.m_bSaveCalibration) SaveCalibrationByBlockSearch(pBefore);
    if (app.m_bSaveCalibrationAlt) SaveCalibrationByBlockRead(pBefore);

    // 5. The firmware, unless the instrument runs it already and the user does not want it again.
    //    An instrument in its boot firmware gives no calibration: said first, and asked where no
    //    saved data could bring it back.
    SecureFilesBeforeDownload();
    archive.KeepBackup();
    if (app.m_bBootCodeMode) PrepareBootFirmwareDownload(archive);
    // No answer to the question (Ctrl-C, end of input, a closed window) stops the run before the
    // download, as a cancel; the wizard's end then sets the instrument back to its settings, and
    // the files this run wrote go once it is there (they hold what the instrument holds).
    const QuestionAnswer eLoad = strUnitVersion != app.m_strVersion ? ANSWER_YES : LoadAgain();
    if (eLoad == ANSWER_NONE || eLoad == ANSWER_UNDECIDED) {
        ui.ShowInformation("The upgrade was stopped before the download: nothing has been loaded into the " +
                           app.m_strUnit + ".");
        app.m_nEndStatus = EXIT_CANCELLED;
        archive.WriteLogLine(EXIT_CANCELLED);
        return false;
    }
    if (eLoad == ANSWER_YES) {
        ui.BeginStage(STAGE_DOWNLOAD);
        app.m_bInstrumentChanged = true;
        DownloadFirmware(app.m_strFirmwareFile);
        app.m_runRecord.bFirmwareLoaded = true;
    } else {
        app.m_runRecord.bFirmwareKept = true;
    }

    // 6. to 9. The saved data back into the instrument; for one that ran its boot firmware,
    //    only once the new firmware has told whose they must be.
    ui.BeginStage(STAGE_RESTORE);
    const uint8_t nFamilyAfterBootFirmware = app.m_bBootCodeMode ? IdentifyAfterBootFirmware(archive) : 0;
    RestoredData restored;
    RestoreCalibrationOf(bBackupMade, restored, pBefore);
    RestoreMatrixOf(restored, pBefore);

    // 10. to 15. Back at the session's rate with the closing commands.
    FinishUpgrade();

    // The read-back; only then are the saved files of no more use.
    ui.BeginStage(STAGE_VERIFY);
    VerifyOrEnd(restored, archive);
    if (restored.bBlocks) DeleteVerifiedFile(app.m_strCalFilePath, app.m_bCalibrationFileSpent);
    if (restored.bMatrix) DeleteVerifiedFile(app.m_strXformFilePath, app.m_bMatrixFileSpent);
    // An instrument that ran its boot firmware and did not get its parameter blocks back, or
    //    its matrix where its family keeps one, runs the new firmware with that part of its
    //    calibration reset: an outcome of its own, never plain success.
    std::string strMissing;
    if (app.m_bBootCodeMode) {
        if (!restored.bBlocks) strMissing = "its parameter blocks";
        if (!restored.bMatrix && FamilyCapturesMatrix(nFamilyAfterBootFirmware)) {
            strMissing += std::string(strMissing.empty() ? "" : " and ") + "its transformation matrix";
        }
    }
    const bool bWithoutCalibration = !strMissing.empty();
    if (bWithoutCalibration) {
        app.m_nEndStatus = EXIT_COMPLETED_WITHOUT_CALIBRATION;
        ui.SetActivityText(ui.GetActivityText() + "No saved calibration of serial number " +
                           std::to_string(app.m_nSerialNumber) + " was written back for " + strMissing + ": the " +
                           app.m_strUnit + " runs the new firmware with that part of its NVRAM calibration as the "
                           "download left it (reset).\n");
    }
    app.m_bUpgradeCompleted = true;
    archive.WriteLogLine(bWithoutCalibration ? EXIT_COMPLETED_WITHOUT_CALIBRATION : EXIT_COMPLETED);

    // 16. The session's closing command.
    app.SendClosingCommand();
    return true;
}
