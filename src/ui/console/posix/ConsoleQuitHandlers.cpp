#include "ui/console/ConsoleQuitHandlers.h"

#include <csignal>

#include "ui/console/CConsoleSignals.h"
#include "ui/console/posix/ConsoleWake.h"

namespace {

extern "C" void OnQuitSignal(int nSignal) { CConsoleSignals::NoteRequest(nSignal == SIGHUP); }

} // namespace

bool InstallConsoleQuitHandlers()
{
    if (!MakeConsoleWakePipe()) return false;
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a blocking call returns with EINTR and the loop looks at the request.
    action.sa_flags = 0;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
    return true;
}
