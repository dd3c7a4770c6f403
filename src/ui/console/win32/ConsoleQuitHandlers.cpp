#include "ui/console/ConsoleQuitHandlers.h"

#include <windows.h>

#include "ui/console/CConsoleSignals.h"

namespace {

// The system ends the process as soon as the handler of a closed console returns (and at the
// latest some seconds after the event): the handler holds on this long so that the wizard can
// end as cancelled and let go of the port first.
constexpr DWORD kCloseGraceMs = 4000;

BOOL WINAPI OnConsoleControl(DWORD dwControl)
{
    switch (dwControl) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        CConsoleSignals::NoteRequest(false);
        return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        CConsoleSignals::NoteRequest(true);
        ::Sleep(kCloseGraceMs);
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

bool InstallConsoleQuitHandlers() { return ::SetConsoleCtrlHandler(OnConsoleControl, TRUE) != 0; }
