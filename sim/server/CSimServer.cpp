#include "sim/server/CSimServer.h"

#include <cerrno>
#include <cstring>

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/CClock.h"
#include "sim/CSimServerModel.h"
#include "sim/server/CPseudoTerminal.h"
#include "sim/server/CSignalPipe.h"

namespace {

// How long to stay away from a master that reports a hang-up without data, so that the loop
// does not spin on it (with the server's own slave descriptor open this should not happen).
constexpr int kHangupPauseMs = 50;

} // namespace

CSimServer::CSimServer(CClock& clock, CSimServerModel& model, CPseudoTerminal& terminal, CSignalPipe& signals)
    : m_clock(clock), m_model(model), m_terminal(terminal), m_signals(signals), m_line(clock)
{
    model.Attach(m_line);
    m_line.DeviceOpen();
}

bool CSimServer::Run(std::string& strError)
{
    for (;;) {
        // 1. Hand the program what is due, as far as the terminal takes it.
        TakeDueBytes();
        if (!WriteToProgram(strError)) return false;
        // The line's record of events is not needed here; keep it from growing.
        m_line.ClearEvents();
        // A far end that ends by itself (a replay) ends the service once all it sent is out;
        // a program silent past its deadline ends it too.
        const std::optional<uint64_t> tDeadline = m_model.DeadlineMs();
        if (tDeadline && m_clock.NowMs() >= *tDeadline) m_model.Stop(m_clock.NowMs());
        if (m_model.HasEnded() && !HasOutput() && !m_line.NextArrivalMs()) return true;

        // 2. Wait for the program, a signal or the next scheduled byte.
        pollfd fds[2] = {};
        fds[0].fd = m_signals.ReadFd();
        fds[0].events = POLLIN;
        fds[1].fd = m_bTerminalSilent ? -1 : m_terminal.MasterFd();
        fds[1].events = static_cast<short>(POLLIN | (HasOutput() ? POLLOUT : 0));
        int nTimeout = WaitTimeoutMs();
        if (m_bTerminalSilent && (nTimeout < 0 || nTimeout > kHangupPauseMs)) nTimeout = kHangupPauseMs;
        m_bTerminalSilent = false;
        const int nReady = poll(fds, 2, nTimeout);
        if (nReady < 0) {
            if (errno == EINTR) continue;
            strError = std::string("poll: ") + std::strerror(errno);
            return false;
        }

        // 3. A signal ends the service; otherwise take what the program sent.
        if ((fds[0].revents & POLLIN) != 0) {
            const SignalsTaken signals = m_signals.TakeSignals();
            if (signals.bStop) return true;
            for (int i = 0; i < signals.nPowerCycles; ++i) PowerCycle();
        }
        if ((fds[1].revents & POLLIN) != 0) {
            if (!ReadFromProgram(strError)) return false;
        } else if ((fds[1].revents & (POLLHUP | POLLERR)) != 0) {
            m_bTerminalSilent = true;
        }
    }
}

bool CSimServer::ReadFromProgram(std::string& strError)
{
    const ssize_t n = read(m_terminal.MasterFd(), m_inBuffer, sizeof m_inBuffer);
    if (n < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return true;
        if (errno == EIO) {
            m_bTerminalSilent = true;
            return true;
        }
        strError = std::string("read: ") + std::strerror(errno);
        return false;
    }
    if (n == 0) {
        m_bTerminalSilent = true;
        return true;
    }
    // Packet mode: a zero control byte comes before data; any other is a status report alone.
    const uint8_t byControl = m_inBuffer[0];
    if (byControl == TIOCPKT_DATA) {
        const size_t nData = static_cast<size_t>(n) - 1;
        if (nData > 0) {
            ApplyTerminalSettings();
            size_t nWritten = 0;
            m_line.DeviceWrite(m_inBuffer + 1, nData, nWritten);
        }
    } else if ((byControl & TIOCPKT_FLUSHREAD) != 0) {
        TakeReceiveFlush();
    }
    return true;
}

void CSimServer::PowerCycle()
{
    // The instrument goes off and on: what it had scheduled and the terminal has not taken yet
    // is gone with its power.
    m_nOutStart = m_nOutEnd = 0;
    m_model.PowerCycleOnDemand(m_line);
}

void CSimServer::TakeReceiveFlush()
{
    // The program discarded what it had received, as it does right before each break: what was
    // due and not yet handed over is gone with it.
    m_line.DevicePurge();
    m_nOutStart = m_nOutEnd = 0;

    // One purge of the program may reach the terminal as more than one flush: a Win32 purge that
    // both aborts reads and clears the buffer flushes once for each under wine, and the terminal
    // reports the two as one packet or, when this loop reads in between, as two. A flush while
    // the break of an earlier one still runs belongs to that break: a line held in break cannot
    // break again, so the instrument wakes once and sends one banner.
    const uint64_t now = m_clock.NowMs();
    if (m_tBreakEndMs && now < *m_tBreakEndMs) return;
    // The break runs its full length from now, and the instrument answers after it ends.
    m_tBreakEndMs = now + kBreakMs;
    m_model.OnBreak(m_line, now, *m_tBreakEndMs);
}

// Parity code of even parity, the one a pseudo-terminal cannot show.
constexpr int kEvenParity = 2;

void CSimServer::ApplyTerminalSettings()
{
    // The program may have changed the settings since the last byte (it reopens the port at
    // another rate): bytes not yet passed on are heard at the settings it has now. A setting
    // the line cannot take leaves the previous ones in force.
    CommLineSettings settings;
    const bool bEvenWhenHidden = m_model.InstrumentLineSettings().nParity == kEvenParity;
    if (m_terminal.ReadLineSettings(settings, bEvenWhenHidden) && !(settings == m_line.DeviceSettings())) {
        m_line.DeviceConfigureLate(settings);
    }
}

void CSimServer::TakeDueBytes()
{
    if (HasOutput()) return;
    const std::optional<uint64_t> tNext = m_line.NextArrivalMs();
    if (!tNext || *tNext > m_clock.NowMs()) return;
    ApplyTerminalSettings();
    m_nOutStart = 0;
    m_nOutEnd = m_line.DeviceRead(m_outBuffer, sizeof m_outBuffer);
}

bool CSimServer::WriteToProgram(std::string& strError)
{
    while (HasOutput()) {
        const ssize_t n = write(m_terminal.MasterFd(), m_outBuffer + m_nOutStart, m_nOutEnd - m_nOutStart);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) return true;   // the rest when there is room
            strError = std::string("write: ") + std::strerror(errno);
            return false;
        }
        m_nOutStart += static_cast<size_t>(n);
    }
    m_nOutStart = m_nOutEnd = 0;
    return true;
}

int CSimServer::WaitTimeoutMs()
{
    if (HasOutput()) return kOutputRetryMs;
    std::optional<uint64_t> tNext = m_line.NextArrivalMs();
    const std::optional<uint64_t> tDeadline = m_model.DeadlineMs();
    if (tDeadline && (!tNext || *tDeadline < *tNext)) tNext = tDeadline;
    if (!tNext) return -1;   // nothing scheduled: wait for the program or a signal only
    const uint64_t now = m_clock.NowMs();
    if (*tNext <= now) return 0;
    const uint64_t nWait = *tNext - now;
    return static_cast<int>(nWait < kMaxWaitMs ? nWait : kMaxWaitMs);
}
