#include "app/HoldSavedDataFolder.h"

#include "engine/CSavedDataFolderLock.h"
#include "engine/EndWithError.h"
#include "platform/CPlatformServices.h"
#include "session/CRuntime.h"

void HoldSavedDataFolder(CSavedDataFolderLock& lock, const std::string& strPort)
{
    CPlatformServices& platform = CRuntime::Platform();
    std::string strMessage;
    if (!lock.Take(platform.GetTempDirectory(), strPort, platform.GetUtcSeconds(), strMessage)) {
        EndWithError(strMessage, EXIT_BAD_SETUP);
    }
}
