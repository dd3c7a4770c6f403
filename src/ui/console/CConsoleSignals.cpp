#include "ui/console/CConsoleSignals.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

std::atomic<int> g_nRequests{0};       // quit requests since start (or the last clear)
std::atomic<bool> g_bHangUp{false};
std::atomic<bool> g_bHold{false};
std::atomic<int> g_nHeldBase{0};        // requests counted when the hold began
int g_fdWake[2] = {-1, -1};

extern "C" void OnQuitSignal(int nSignal)
{
    const int nSavedErrno = errno;
    g_nRequests.fetch_add(1);
    if (nSignal == SIGHUP) g_bHangUp.store(true);
    if (g_fdWake[1] >= 0) {
        const char c = 'q';
        [[maybe_unused]] ssize_t n = write(g_fdWake[1], &c, 1);
    }
    errno = nSavedErrno;
}

bool MakePipe()
{
    if (pipe(g_fdWake) != 0) return false;
    for (int fd : g_fdWake) {
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    return true;
}

} // namespace

bool CConsoleSignals::Install()
{
    if (g_fdWake[0] < 0 && !MakePipe()) return false;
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

bool CConsoleSignals::QuitRequested()
{
    if (g_bHold.load()) return false;
    return g_nRequests.load() > 0;
}

int CConsoleSignals::WakeDescriptor() { return g_fdWake[0]; }

void CConsoleSignals::DrainWake()
{
    if (g_fdWake[0] < 0) return;
    char buffer[64];
    while (read(g_fdWake[0], buffer, sizeof(buffer)) > 0) {
    }
}

void CConsoleSignals::HoldQuit(bool bHold)
{
    if (bHold) g_nHeldBase.store(g_nRequests.load());
    g_bHold.store(bHold);
}

int CConsoleSignals::HeldRequests()
{
    if (!g_bHold.load()) return 0;
    return g_nRequests.load() - g_nHeldBase.load();
}

bool CConsoleSignals::HangUp() { return g_bHangUp.load(); }

void CConsoleSignals::ClearRequests()
{
    g_nRequests.store(0);
    g_nHeldBase.store(0);
    DrainWake();
}
