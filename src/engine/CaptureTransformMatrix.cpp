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
#include "identification/MatrixFileText.h"
#include "identification/QuitRequested.h"
#include "identification/ReadTransformMatrix.h"
#include "session/CRuntime.h"
#include "ui/CUserInterface.h"

bool CaptureTransformMatrix()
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
        return OfferLeftOverMatrix(OWN_BACKUP_NONE) == SAVED_DATA_USE;
    }

    // 4. A file left by an interrupted upgrade holds the matrix of an instrument whose upgrade
    //    failed: the user decides whether it is kept (then the matrix just read is dropped);
    //    otherwise it is set aside, never overwritten.
    if (OfferLeftOverMatrix(OWN_BACKUP_POSSIBLE) == SAVED_DATA_USE) return true;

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
    if (WriteSavedDataOwner(app.m_strXformFilePath, app.m_nSerialNumber, strReason, app.m_nBaudRate) &&
        CreateTemporaryFile(file, PartialFilePath(app.m_strXformFilePath), strReason) &&
        CommitTemporaryFileAs(file, app.m_strXformFilePath, std::vector<uint8_t>(strText.begin(), strText.end()),
                              strReason)) {
        return true;
    }
    CRuntime::UserInterface().ShowError("The transformation matrix file " + app.m_strXformFilePath +
                                        " cannot be written: " + strReason + ".");
    return false;
}
