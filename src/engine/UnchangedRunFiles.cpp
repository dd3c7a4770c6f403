#include "engine/UnchangedRunFiles.h"

#include "engine/SavedDataOwner.h"
#include "engine/TemporaryFileStore.h"
#include "session/CFirmliftApp.h"
#include "session/CRuntime.h"
#include "ui/CUserInterface.h"

namespace {

// The instrument holds what it held when the run began, where the user had it.
bool InstrumentUnchanged(const CFirmliftApp& app) { return !app.m_bInstrumentChanged && !app.m_bSettingsMoved; }

// The two saved files with the flags that say this run wrote them and the read-back spent them.
struct RunFile {
    const std::string* pPath;
    bool* pbWritten;
    bool* pbSpent;
};

template <typename Visit>
void ForEachRunFile(CFirmliftApp& app, Visit visit)
{
    visit(RunFile{&app.m_strCalFilePath, &app.m_bCalibrationFileWritten, &app.m_bCalibrationFileSpent});
    visit(RunFile{&app.m_strXformFilePath, &app.m_bMatrixFileWritten, &app.m_bMatrixFileSpent});
}

} // namespace

bool GoesAtRunEnd(const std::string& strPath)
{
    CFirmliftApp* pApp = CFirmliftApp::Current();
    if (pApp == nullptr || strPath.empty()) return false;
    bool bGoes = false;
    ForEachRunFile(*pApp, [&](const RunFile& file) {
        if (*file.pPath != strPath) return;
        bGoes = *file.pbSpent || (*file.pbWritten && InstrumentUnchanged(*pApp));
    });
    return bGoes;
}

void RemoveFilesOfUnchangedRun()
{
    CFirmliftApp* pApp = CFirmliftApp::Current();
    if (pApp == nullptr || !InstrumentUnchanged(*pApp)) return;
    ForEachRunFile(*pApp, [&](const RunFile& file) {
        if (!*file.pbWritten || file.pPath->empty()) return;
        // Once only: a file that could not be removed stays, and is named as kept from now on.
        *file.pbWritten = false;
        CQuorvaFile probe;
        if (!TemporaryFileExists(probe, *file.pPath)) return;   // gone already: nothing to remove
        std::string strReason;
        if (DeleteTemporaryFile(*file.pPath, strReason)) {
            DeleteTemporaryFile(SavedDataOwnerPath(*file.pPath), strReason);
            return;
        }
        CRuntime::UserInterface().ShowError("The temporary file " + *file.pPath + " that this run wrote could not be removed: " +
                                            strReason + ".\nIt holds what the " + pApp->m_strUnit +
                                            " still holds; please delete it and " + SavedDataOwnerPath(*file.pPath) +
                                            " before the next upgrade.");
    });
}
