#include "engine/SavedDataKept.h"

#include "session/CFirmliftApp.h"
#include "engine/TemporaryFileStore.h"
#include "engine/UnchangedRunFiles.h"

std::string SavedDataKeptText()
{
    CFirmliftApp& app = TheApp();
    std::string strFiles;
    CQuorvaFile probe;
    for (const std::string* pPath : {&app.m_strCalFilePath, &app.m_strXformFilePath}) {
        // A file the run removes before it ends is not kept, whatever stands there now.
        if (!pPath->empty() && !GoesAtRunEnd(*pPath) && TemporaryFileExists(probe, *pPath)) strFiles += "    " + *pPath + "\n";
    }
    return strFiles.empty() ? std::string() : kSavedDataKeptHeading + strFiles;
}
