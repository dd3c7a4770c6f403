#include "engine/SavedDataKept.h"

#include "session/CFirmliftApp.h"
#include "engine/TemporaryFileStore.h"

std::string SavedDataKeptText()
{
    CFirmliftApp& app = TheApp();
    std::string strFiles;
    CQuorvaFile probe;
    for (const std::string* pPath : {&app.m_strCalFilePath, &app.m_strXformFilePath}) {
        if (!pPath->empty() && TemporaryFileExists(probe, *pPath)) strFiles += "    " + *pPath + "\n";
    }
    return strFiles.empty() ? std::string() : kSavedDataKeptHeading + strFiles;
}
