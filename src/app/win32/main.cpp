// firmlift.exe: the native wizard, a property sheet of up to six pages over the page logic of
// src/ui. It reads no command line; the process's exit status is the outcome of the run.

#include <windows.h>

#include <commctrl.h>

#include "session/CFirmliftApp.h"
#include "app/CSessionLogScope.h"
#include "app/HoldSavedDataFolder.h"
#include "app/InitInstance.h"
#include "engine/CSavedDataFolderLock.h"
#include "session/CRuntime.h"
#include "platform/win32/CWin32PlatformServices.h"
#include "serial/win32/CWin32CommDeviceFactory.h"
#include "ui/win32/CWin32UserInterface.h"
#include "ui/win32/CWin32Wizard.h"

namespace {

// A session log that cannot be written is said to a debugger; the run goes on (a window
// program has no standard error to say it on).
void ReportLogProblem(const std::string& strText) { ::OutputDebugStringA(("firmlift: " + strText + "\n").c_str()); }

} // namespace

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR, int)
{
    // The progress bars and the version 6 controls the manifest asks for.
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
    ::InitCommonControlsEx(&controls);

    CWin32PlatformServices platform;
    CWin32CommDeviceFactory factory;
    CWin32UserInterface ui;
    CRuntimeScope scope(nullptr, &factory, &ui, &platform);
    // The folder of saved data is this run's alone until the process ends (the port is chosen
    // in the wizard). Another run in it stops this one before its session log there is touched:
    // the log is the holder's to write and to shorten.
    CSavedDataFolderLock folderLock;
    HoldSavedDataFolder(folderLock, std::string());
    CSessionLogScope sessionLog(std::string(), ReportLogProblem);

    CFirmliftApp app;
    if (sessionLog.Log().IsOpen()) app.m_runRecord.strSessionLogPath = sessionLog.Log().Path();
    CWin32Wizard wizard(hInstance, ui);
    const int nExitStatus = sessionLog.EndRun(InitInstance(wizard));
    // A cancelled run says what it changed, after the instrument's settings were set back.
    if (nExitStatus == EXIT_CANCELLED) ui.ReportCancelledRun(true);
    return nExitStatus;
}
