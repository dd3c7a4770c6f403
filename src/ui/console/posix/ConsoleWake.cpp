/*
 * Keeps one process-wide pipe that turns a quit request into something poll() can see.
 * MakeConsoleWakePipe comes first; until then waking does nothing and ConsoleWaitForWake merely
 * sleeps.
 */
#include "ui/console/posix/ConsoleWake.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "ui/console/ConsoleStream.h"

namespace {

int g_fdWake[2] = {-1, -1};

} // namespace

bool MakeConsoleWakePipe()
{
    if (g_fdWake[0] >= 0) return true;
    if (pipe(g_fdWake) != 0) return false;
    for (int fd : g_fdWake) {
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    return true;
}

int ConsoleWakeDescriptor() { return g_fdWake[0]; }

void ConsoleWakeWaiters()
{
    if (g_fdWake[1] < 0) return;
    // A signal handler may interrupt code that is about to read errno, so the write must leave it
    // unchanged.
    const int nSavedErrno = errno;
    const char c = 'q';
    [[maybe_unused]] ssize_t n = write(g_fdWake[1], &c, 1);
    errno = nSavedErrno;
}

void ConsoleDrainWake()
{
    if (g_fdWake[0] < 0) return;
    char buffer[64];
    // The non-blocking read fails once the pipe is empty, which ends the loop; several wake-ups
    // collapse into one.
    while (read(g_fdWake[0], buffer, sizeof(buffer)) > 0) {
    }
}

bool ConsoleWaitForWake(int nWaitMs)
{
    if (nWaitMs < 0) nWaitMs = 0;
    if (g_fdWake[0] < 0) {
        usleep(static_cast<useconds_t>(nWaitMs) * 1000);
        return false;
    }
    pollfd fd = {g_fdWake[0], POLLIN, 0};
    if (poll(&fd, 1, nWaitMs) <= 0) return false;
    ConsoleDrainWake();
    return true;
}
