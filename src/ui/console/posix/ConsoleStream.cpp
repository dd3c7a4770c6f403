/*
 * Waits for, reads and writes console bytes on plain descriptors, turning errno into a few
 * results. A wait also watches the wake pipe, so a quit request ends it even when no input comes.
 */
#include "ui/console/ConsoleStream.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <unistd.h>

#include "ui/console/posix/ConsoleWake.h"

bool ConsoleIsTerminal(int fd) { return isatty(fd) == 1; }

bool ConsoleEnableColour(int fd)
{
    const char* pszTerm = std::getenv("TERM");
    const bool bDumb = pszTerm != nullptr && std::strcmp(pszTerm, "dumb") == 0;
    return ConsoleIsTerminal(fd) && !bDumb;
}

ConsoleWaitResult ConsoleWaitForInput(int fd, int nWaitMs)
{
    // Before the pipe is made its descriptor is -1, and only the first entry is polled.
    pollfd fds[2] = {{fd, POLLIN, 0}, {ConsoleWakeDescriptor(), POLLIN, 0}};
    const int nFds = fds[1].fd >= 0 ? 2 : 1;
    const int nReady = poll(fds, nFds, nWaitMs < 0 ? -1 : nWaitMs);
    if (nReady < 0) return errno == EINTR ? CONSOLE_WOKEN : CONSOLE_FAILED;
    if (nReady == 0) return CONSOLE_TIMEOUT;
    if (nFds == 2 && (fds[1].revents & POLLIN) != 0) {
        ConsoleDrainWake();
        // If input is ready as well, the wake byte is already drained and the result is
        // CONSOLE_READY.
        if (fds[0].revents == 0) return CONSOLE_WOKEN;
    }
    // Readable, or hung up / in error: the read tells which.
    return fds[0].revents != 0 ? CONSOLE_READY : CONSOLE_WOKEN;
}

long ConsoleReadBytes(int fd, char* pBuffer, size_t nSize)
{
    const ssize_t n = read(fd, pBuffer, nSize);
    // -1 means nothing was read this time, while 0 means the end of input.
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return -1;
    // End of the script, Ctrl-D, or a terminal that went away.
    return n < 0 ? 0 : static_cast<long>(n);
}

void ConsoleReleaseInput(int) {}

long ConsoleWriteBytes(int fd, const char* pBytes, size_t nSize)
{
    const ssize_t n = write(fd, pBytes, nSize);
    if (n > 0) return static_cast<long>(n);
    if (n < 0 && errno == EINTR) return 0;
    return -1;   // closed terminal or pipe: nobody reads any more
}
