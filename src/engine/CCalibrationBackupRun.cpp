#include "engine/CCalibrationBackupRun.h"

#include "session/CFirmliftApp.h"
#include "engine/CalibrationBackupFormat.h"
#include "engine/EndWithError.h"
#include "engine/EnginePort.h"
#include "engine/InstrumentExchange.h"
#include "engine/OfferSavedData.h"
#include "engine/SavedDataIdentity.h"
#include "engine/SavedDataOwner.h"
#include "engine/TemporaryFileStore.h"
#include "engine/VersionText.h"
#include "session/CRuntime.h"
#include "ui/CUserInterface.h"

bool CCalibrationBackupRun::Begin()
{
    CFirmliftApp& app = TheApp();
    app.m_bCalibrationFileWritten = false;

    // 1. A file from an earlier run may hold the calibration an interrupted upgrade took out of
    //    the instrument: the user may take it; otherwise it is set aside, never overwritten.
    if (OfferLeftOverCalibration(OWN_BACKUP_POSSIBLE) == SAVED_DATA_USE) {
        if (m_pBefore != nullptr) TakeSettingsOfSavedData(*m_pBefore, app.m_strCalFilePath);
        return false;
    }

    // 2. The new file, before anything goes to the instrument.
    std::string strReason;
    if (!CreateTemporaryFile(app.m_calFile, PartialFilePath(app.m_strCalFilePath), strReason)) {
        FailWithFileError(strReason);
    }
    m_bPartialCreated = true;

    // 3. The port at the session's rate.
    ReopenEnginePort(app.m_nBaudRate);
    return true;
}

void CCalibrationBackupRun::Commit()
{
    CFirmliftApp& app = TheApp();
    std::string strReason;
    // The name was made free when the backup began; a file that has appeared there since is
    // another's and is never replaced.
    if (SavedDataNameState(app.m_strCalFilePath, strReason) != SAVED_NAME_FREE) {
        FailWithFileError("another file stands under its name");
    }
    // Whose calibration this is goes first, so that the data never stand under their name
    // without it (they would be offered to any instrument); it also names the rate the
    // instrument keeps, where the next run looks for it should this upgrade be cut off, and the
    // settings it is to be put back at then.
    if (!WriteSavedDataOwner(app.m_strCalFilePath, app.m_nSerialNumber, strReason, app.m_nBaudRate,
                             SettingsToRecord(m_pBefore), FirmwareToRecord(m_pBefore, FirmwareOfThisRun(app)))) {
        FailWithFileError(strReason);
    }
    if (!CommitTemporaryFileAs(app.m_calFile, app.m_strCalFilePath, m_file, strReason)) {
        std::string strIgnored;
        DeleteTemporaryFile(SavedDataOwnerPath(app.m_strCalFilePath), strIgnored);
        FailWithFileError(strReason);
    }
    app.m_bCalibrationFileWritten = true;
    app.m_serial.Close();
}

void CCalibrationBackupRun::Fail(const std::string& strMessage)
{
    CFirmliftApp& app = TheApp();
    app.m_calFile.Close();
    // Only the partial file this run created goes: a failure before it (no hardware, the file
    // could not be created) leaves whatever stands under that name alone.
    if (m_bPartialCreated) {
        std::string strReason;
        DeleteTemporaryFile(PartialFilePath(app.m_strCalFilePath), strReason);
    }
    EndWithError(strMessage);
}

void CCalibrationBackupRun::FailWithFileError(const std::string& strReason)
{
    CFirmliftApp& app = TheApp();
    Fail("The calibration backup file " + app.m_strCalFilePath + " cannot be written: " + strReason +
         ".\nNothing has been loaded into the " + app.m_strUnit +
         ".\nPlease make room or fix the temporary directory, then run program again.");
}

std::string CCalibrationBackupRun::SetupFailedText()
{
    return "An error has occured while trying to setup the " + TheApp().m_strUnit +
           ".\nPlease run program again, after exit.";
}

std::string CCalibrationBackupRun::RecoverFailedText()
{
    return "An error has occured while trying to recover the " + TheApp().m_strUnit +
           "'s NVRAM.\nPlease run program again, after exit.";
}
