/*
 * Turns signals into bytes that the server's loop can poll for. Install() creates a pipe and
 * points three signals at one handler, the handler writes one byte per signal, and TakeSignals()
 * drains and counts them in ordinary code. The handler's descriptor and the saved old handlers are
 * file-wide, so a second live instance would overwrite those of the first.
 */
#include "sim/server/CSignalPipe.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The handler may only touch this descriptor (async-signal-safe write).
volatile sig_atomic_t g_fdSignalWrite = -1;

struct sigaction g_oldTerm;
struct sigaction g_oldInt;
struct sigaction g_oldUsr1;

constexpr char kStopByte = 'S';
constexpr char kPowerCycleByte = 'P';

extern "C" void OnSignal(int nSignal)
{
    // The handler can run between a failed call and the code that reads its errno, so write() must
    // leave no trace there.
    const int nSavedErrno = errno;
    const char byte = nSignal == SIGUSR1 ? kPowerCycleByte : kStopByte;
    // A full pipe already holds a wake-up; the lost byte does not matter.
    [[maybe_unused]] const ssize_t n = write(g_fdSignalWrite, &byte, 1);
    errno = nSavedErrno;
}

bool SetNonBlockingCloexec(int fd)
{
    // Non-blocking on the write end keeps the handler from hanging on a full pipe; on the read end
    // it lets TakeSignals() stop once the pipe is empty.
    const int nFlags = fcntl(fd, F_GETFL);
    return nFlags >= 0 && fcntl(fd, F_SETFL, nFlags | O_NONBLOCK) == 0 && fcntl(fd, F_SETFD, FD_CLOEXEC) == 0;
}

} // namespace

CSignalPipe::~CSignalPipe()
{
    if (m_bInstalled) {
        // The old handlers go back before the descriptors close; otherwise a late signal could
        // write to a closed or reused descriptor number.
        sigaction(SIGTERM, &g_oldTerm, nullptr);
        sigaction(SIGINT, &g_oldInt, nullptr);
        sigaction(SIGUSR1, &g_oldUsr1, nullptr);
        g_fdSignalWrite = -1;
    }
    if (m_fdRead >= 0) close(m_fdRead);
    if (m_fdWrite >= 0) close(m_fdWrite);
}

bool CSignalPipe::Install(std::string& strError)
{
    int fds[2];
    if (pipe(fds) != 0) {
        strError = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    m_fdRead = fds[0];
    m_fdWrite = fds[1];
    if (!SetNonBlockingCloexec(m_fdRead) || !SetNonBlockingCloexec(m_fdWrite)) {
        strError = std::string("fcntl: ") + std::strerror(errno);
        return false;
    }
    // Set before the first sigaction(), because a signal may arrive as soon as its handler is in
    // place.
    g_fdSignalWrite = m_fdWrite;

    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // Until a call succeeds the kept old handlers are the defaults, which is what they were.
    m_bInstalled = true;
    if (sigaction(SIGTERM, &action, &g_oldTerm) != 0 || sigaction(SIGINT, &action, &g_oldInt) != 0 ||
        sigaction(SIGUSR1, &action, &g_oldUsr1) != 0) {
        strError = std::string("sigaction: ") + std::strerror(errno);
        return false;
    }
    return true;
}

SignalsTaken CSignalPipe::TakeSignals()
{
    SignalsTaken taken;
    char buffer[64];
    for (;;) {
        const ssize_t n = read(m_fdRead, buffer, sizeof buffer);
        if (n > 0) {
            for (ssize_t i = 0; i < n; ++i) {
                // The order of arrival is not kept: the bytes P, S, P give two power cycles and a
                // stop.
                if (buffer[i] == kPowerCycleByte) ++taken.nPowerCycles;
                else taken.bStop = true;
            }
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        return taken;
    }
}
