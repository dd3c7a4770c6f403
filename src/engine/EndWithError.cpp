#include "engine/EndWithError.h"

#include <cstdlib>

#include "engine/RunEndNotice.h"
#include "session/CRuntime.h"
#include "ui/CUserInterface.h"

void EndWithError(const std::string& strMessage, int nExitStatus)
{
    CUserInterface& ui = CRuntime::UserInterface();
    ui.ShowError(strMessage);
    NoteRunEnd(nExitStatus);
    ui.EndProcess(nExitStatus);
    // EndProcess does not return; should a user interface break that promise, stop here anyway
    // rather than let the engine run on after a failure.
    std::abort();
}
