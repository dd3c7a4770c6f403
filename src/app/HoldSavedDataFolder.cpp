#include "app/HoldSavedDataFolder.h"

#include <fstream>

#include "engine/CSavedDataFolderLock.h"
#include "engine/EndWithError.h"
#include "platform/CPlatformServices.h"
#include "platform/LastSystemReason.h"
#include "platform/SystemError.h"
#include "session/CQuorvaFile.h"
#include "session/CRuntime.h"

namespace {

// The file made and removed again to learn whether the folder takes new files.
constexpr char kWriteCheckName[] = "firmlift.write-check";

// Whether a new file can be made in the folder. A read-only folder that already holds the lock
// file of an earlier run gives this run its lock all the same; without this check it would find
// out only when the backup is written, with the instrument already in engineering mode.
bool FolderTakesNewFiles(CPlatformServices& platform, const std::string& strFolder, std::string& strReason)
{
    const bool bSeparator = !strFolder.empty() && (strFolder.back() == '/' || strFolder.back() == '\\');
    const std::string strProbe =
        strFolder + (bSeparator ? std::string() : std::string(1, platform.PathSeparator())) + kWriteCheckName;
    std::filebuf file;
    SetLastSystemError(0);
    if (!platform.CreatePrivateFile(strProbe, file)) {
        strReason = LastSystemReason("it does not take a new file");
        return false;
    }
    file.close();
    CQuorvaFile::Remove(strProbe);
    return true;
}

} // namespace

void HoldSavedDataFolder(CSavedDataFolderLock& lock, const std::string& strPort)
{
    CPlatformServices& platform = CRuntime::Platform();
    const std::string strFolder = platform.GetTempDirectory();
    std::string strMessage;
    if (!lock.Take(strFolder, strPort, platform.GetUtcSeconds(), strMessage)) {
        EndWithError(strMessage, EXIT_BAD_SETUP);
    }
    std::string strReason;
    if (!FolderTakesNewFiles(platform, strFolder, strReason)) {
        // Some systems end their texts with a full stop; the sentence has its own.
        while (!strReason.empty() && strReason.back() == '.') strReason.pop_back();
        EndWithError("The folder for the saved data " + strFolder + " cannot be written: " + strReason +
                         ".\nThe upgrade does not start without a place to keep the calibration. Make the folder "
                         "writable, or name another folder for the saved data (--temp-dir DIR).\n\nNothing has "
                         "been sent to the instrument.",
                     EXIT_BAD_SETUP);
    }
}
