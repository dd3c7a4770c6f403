#include "engine/CaptureTransformMatrix.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "session/CFirmliftApp.h"
#include "engine/OfferSavedData.h"
#include "engine/SavedDataIdentity.h"
#include "engine/SavedDataOwner.h"
#include "engine/TemporaryFileStore.h"
#include "engine/VersionText.h"
#include "identification/MatrixFileText.h"
#include "identification/QuitRequested.h"
#include "identification/ReadTransformMatrix.h"
#include "session/CRuntime.h"
#include "ui/CUserInterface.h"

namespace {

// The left-over matrix file is offered; when the user keeps it, the settings recorded with it
// are the settings before the upgrade.
bool TakeLeftOverMatrix(OwnBackup eOwnBackup, SettingsBeforeUpgrade* pBefore)
{
    if (OfferLeftOverMatrix(eOwnBackup) != SAVED_DATA_USE) return false;
    if (pBefore != nullptr) TakeSettingsOfSavedData(*pBefore, TheApp().m_strXformFilePath);
    return true;
}

} // namespace

bool CaptureTransformMatrix(SettingsBeforeUpgrade* pBefore)
{
    CFirmliftApp& app = TheApp();
    TransformMatrix rows{};
    const bool bRead = ReadTransformMatrix(app.m_serial, rows);
    // A quit request cut the listing short or came while it was read: no question, no file.
    if (QuitRequested()) return false;
    if (!bRead) {
        // The download resets the matrix of this family, and only this file brings it back:
        // without a matrix read now, a file an interrupted upgrade left is the only other
        // source, and only if the user takes it.
        return TakeLeftOverMatrix(OWN_BACKUP_NONE, pBefore);
    }

    // 4. A file left by an interrupted upgrade holds the matrix of an instrument whose upgrade
    //    failed: the user decides whether it is kept (then the matrix just read is dropped);
    //    otherwise it is set aside, never overwritten.
    if (TakeLeftOverMatrix(OWN_BACKUP_POSSIBLE, pBefore)) return true;

    // 5. and 6. The new file, whole or not at all, and whose matrix it is.
    const std::string strText = MatrixFileText(rows);
    // Whose matrix it is goes first, so that the matrix never stands under its name without it.
    std::string strReason;
    CQuorvaFile& file = app.m_xformFile;
    // The offer made the name free; a file that has appeared there since is never replaced.
    if (SavedDataNameState(app.m_strXformFilePath, strReason) != SAVED_NAME_FREE) {
        CRuntime::UserInterface().ShowError("The transformation matrix file " + app.m_strXformFilePath +
                                            " cannot be written: another file stands under its name.");
        return false;
    }
    if (WriteSavedDataOwner(app.m_strXformFilePath, app.m_nSerialNumber, strReason, app.m_nBaudRate,
                            SettingsToRecord(pBefore), FirmwareToRecord(pBefore, FirmwareOfThisRun(app))) &&
        CreateTemporaryFile(file, PartialFilePath(app.m_strXformFilePath), strReason) &&
        CommitTemporaryFileAs(file, app.m_strXformFilePath, std::vector<uint8_t>(strText.begin(), strText.end()),
                              strReason)) {
        app.m_bMatrixFileWritten = true;
        return true;
    }
    CRuntime::UserInterface().ShowError("The transformation matrix file " + app.m_strXformFilePath +
                                        " cannot be written: " + strReason + ".");
    return false;
}
