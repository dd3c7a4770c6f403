#include "serial/posix/CPosixCommDevice.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include "serial/DeviceNamespacePrefix.h"

namespace {

#ifdef __linux__
// Device majors of the slave sides of Linux pseudo-terminals (UNIX98 ptys).
constexpr unsigned kPtySlaveFirstMajor = 136;
constexpr unsigned kPtySlaveLastMajor = 143;
#endif

// The rates termios can express, as its speed codes. A rate not in this table cannot be set.
struct BaudRateEntry {
    int nRate;
    speed_t speed;
};

constexpr BaudRateEntry kBaudRates[] = {
    {50, B50},         {75, B75},         {110, B110},       {134, B134},       {150, B150},
    {200, B200},       {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
    {2400, B2400},     {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
    {57600, B57600},   {115200, B115200}, {230400, B230400},
#ifdef B460800
    {460800, B460800},
#endif
#ifdef B500000
    {500000, B500000},
#endif
#ifdef B576000
    {576000, B576000},
#endif
#ifdef B921600
    {921600, B921600},
#endif
#ifdef B1000000
    {1000000, B1000000},
#endif
#ifdef B1152000
    {1152000, B1152000},
#endif
#ifdef B1500000
    {1500000, B1500000},
#endif
#ifdef B2000000
    {2000000, B2000000},
#endif
#ifdef B2500000
    {2500000, B2500000},
#endif
#ifdef B3000000
    {3000000, B3000000},
#endif
#ifdef B3500000
    {3500000, B3500000},
#endif
#ifdef B4000000
    {4000000, B4000000},
#endif
};

bool FindSpeed(int nRate, speed_t& speed)
{
    for (const BaudRateEntry& entry : kBaudRates) {
        if (entry.nRate == nRate) {
            speed = entry.speed;
            return true;
        }
    }
    return false;
}

// Character-size flags for 5 to 8 data bits.
bool FindCharSize(int nByteSize, tcflag_t& flags)
{
    switch (nByteSize) {
    case 5: flags = CS5; return true;
    case 6: flags = CS6; return true;
    case 7: flags = CS7; return true;
    case 8: flags = CS8; return true;
    default: return false;
    }
}

// Parity flags for the session's codes 0 none, 1 odd, 2 even, 3 mark, 4 space. Mark and space
// are "sticky" parity: CMSPAR with PARODD for a parity bit that is always 1, without for 0.
bool FindParity(int nParity, tcflag_t& flags)
{
    switch (nParity) {
    case 0: flags = 0; return true;
    case 1: flags = PARENB | PARODD; return true;
    case 2: flags = PARENB; return true;
#ifdef CMSPAR
    case 3: flags = PARENB | CMSPAR | PARODD; return true;
    case 4: flags = PARENB | CMSPAR; return true;
#endif
    default: return false;
    }
}

#ifdef CMSPAR
constexpr tcflag_t kParityMask = PARENB | PARODD | CMSPAR;
#else
constexpr tcflag_t kParityMask = PARENB | PARODD;
#endif

// The error of the call that just failed (never 0, which would read as success).
uint32_t LastError()
{
    return errno != 0 ? static_cast<uint32_t>(errno) : static_cast<uint32_t>(EIO);
}

uint64_t MonotonicMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

void SleepMs(uint64_t ms)
{
    timespec ts{static_cast<time_t>(ms / 1000u), static_cast<long>((ms % 1000u) * 1000000u)};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

} // namespace

CPosixCommDevice::CPosixCommDevice(std::string strPortDirectory) : m_strPortDirectory(std::move(strPortDirectory)) {}

CPosixCommDevice::~CPosixCommDevice() { Close(); }

std::string CPosixCommDevice::ResolvePath(const std::string& strName) const
{
    std::string strPath = strName;
    if (strPath.rfind(kDeviceNamespacePrefix, 0) == 0) strPath.erase(0, sizeof kDeviceNamespacePrefix - 1);
    if (strPath.find('/') != std::string::npos) return strPath;
    std::string strDirectory = m_strPortDirectory;
    if (strDirectory.empty() || strDirectory.back() != '/') strDirectory += '/';
    return strDirectory + strPath;
}

uint32_t CPosixCommDevice::Open(const std::string& strPath)
{
    if (m_nFd >= 0) return EBUSY;

    // 1. Open without becoming its controlling terminal and without waiting for carrier.
    const std::string strDevice = ResolvePath(strPath);
    const int nFd = open(strDevice.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (nFd < 0) return LastError();

    auto fail = [nFd](uint32_t dwError) {
        close(nFd);
        return dwError;
    };

    // 2. Only a terminal will do (a regular file or /dev/null gives ENOTTY).
    termios attributes{};
    if (tcgetattr(nFd, &attributes) != 0) return fail(LastError());

    // 3. Exclusive use: the lock stops every other opener that asks for it (root included);
    //    TIOCEXCL then stops plain opens by other users.
    if (flock(nFd, LOCK_EX | LOCK_NB) != 0) {
        const uint32_t dwError = LastError();
        return fail(dwError == EWOULDBLOCK ? static_cast<uint32_t>(EBUSY) : dwError);
    }
    if (ioctl(nFd, TIOCEXCL) != 0) return fail(LastError());

    m_nFd = nFd;
    m_bPseudoTerminal = IsPseudoTerminal(nFd);
    return 0;
}

bool CPosixCommDevice::IsPseudoTerminal(int nFd)
{
    struct stat st {};
    if (fstat(nFd, &st) != 0 || !S_ISCHR(st.st_mode)) return false;
#ifdef __linux__
    // The slave sides of Linux pseudo-terminals have majors 136 to 143.
    if (major(st.st_rdev) >= kPtySlaveFirstMajor && major(st.st_rdev) <= kPtySlaveLastMajor) return true;
#endif
    char szName[256] = {};
    return ttyname_r(nFd, szName, sizeof szName) == 0 && std::strncmp(szName, "/dev/pts/", 9) == 0;
}

bool CPosixCommDevice::FramingAsAsked(const termios& asked, const termios& applied, bool bPseudoTerminal)
{
    const tcflag_t kFraming = CSIZE | CSTOPB | kParityMask;
    const tcflag_t kChecked = bPseudoTerminal ? (kFraming & ~(PARENB | CSIZE)) : kFraming;
    return (applied.c_cflag & kChecked) == (asked.c_cflag & kChecked);
}

bool CPosixCommDevice::AcceptedAsApplied(const termios& asked, const termios& applied, uint32_t dwSetError,
                                         bool bPseudoTerminal)
{
    // Only a pseudo-terminal drops these bits; a real adapter that refuses them would otherwise
    // run at the wrong framing without a word.
    constexpr tcflag_t kDroppedByPty = PARENB | CSIZE;
    return bPseudoTerminal && dwSetError == EINVAL &&
           (applied.c_cflag & ~kDroppedByPty) == (asked.c_cflag & ~kDroppedByPty) &&
           applied.c_iflag == asked.c_iflag && applied.c_oflag == asked.c_oflag && applied.c_lflag == asked.c_lflag;
}

uint32_t CPosixCommDevice::ApplyLineSettings(const CommLineSettings& settings, termios& attributes)
{
    speed_t speed = B0;
    tcflag_t charSize = 0;
    tcflag_t parity = 0;
    if (!FindSpeed(settings.nBaudRate, speed) || !FindCharSize(settings.nByteSize, charSize) ||
        !FindParity(settings.nParity, parity)) {
        return EINVAL;
    }
    // Stop-bits codes: 0 one, 2 two; one and a half has no termios form.
    if (settings.nStopBits != 0 && settings.nStopBits != 2) return EINVAL;

    // Raw transfer, receiver on, modem lines ignored, no hardware or software flow control.
    cfmakeraw(&attributes);
    attributes.c_cflag |= CLOCAL | CREAD;
#ifdef CRTSCTS
    attributes.c_cflag &= ~CRTSCTS;
#endif
    attributes.c_iflag &= ~(IXON | IXOFF | IXANY);
    attributes.c_cflag = (attributes.c_cflag & ~CSIZE) | charSize;
    attributes.c_cflag = (attributes.c_cflag & ~kParityMask) | parity;
    if (settings.nStopBits == 2) {
        attributes.c_cflag |= CSTOPB;
    } else {
        attributes.c_cflag &= ~CSTOPB;
    }
    // Reads never wait in the driver; the port classes do the waiting.
    attributes.c_cc[VMIN] = 0;
    attributes.c_cc[VTIME] = 0;
    if (cfsetispeed(&attributes, speed) != 0 || cfsetospeed(&attributes, speed) != 0) return LastError();
    return 0;
}

uint32_t CPosixCommDevice::Configure(const CommLineSettings& settings, uint32_t, uint32_t)
{
    // The queue sizes are the driver's own on POSIX; there is no request to make.
    if (m_nFd < 0) return EBADF;

    termios attributes{};
    if (tcgetattr(m_nFd, &attributes) != 0) return LastError();
    const uint32_t dwError = ApplyLineSettings(settings, attributes);
    if (dwError != 0) return dwError;

    // Applied at once: nothing that has been received is flushed here.
    const bool bSet = tcsetattr(m_nFd, TCSANOW, &attributes) == 0;
    const uint32_t dwSetError = bSet ? 0 : LastError();

    // A driver that took another rate than asked has not taken the settings.
    termios applied{};
    if (tcgetattr(m_nFd, &applied) != 0) return bSet ? LastError() : dwSetError;
    if (cfgetospeed(&applied) != cfgetospeed(&attributes)) return EINVAL;

    // A pseudo-terminal drops the parity-enable bit and the data size; when that leaves nothing
    // to change, Linux refuses the request with EINVAL although the line is as asked otherwise.
    if (!bSet && !AcceptedAsApplied(attributes, applied, dwSetError, m_bPseudoTerminal)) return dwSetError;

    // tcsetattr succeeds when any part was taken: a framing the driver did not take is a
    // failure, except for what a pseudo-terminal always drops.
    if (bSet && !FramingAsAsked(attributes, applied, m_bPseudoTerminal)) return EINVAL;

    // DTR and RTS on; a pseudo-terminal has no modem lines and refuses the request.
    int nLines = TIOCM_DTR | TIOCM_RTS;
    if (ioctl(m_nFd, TIOCMBIS, &nLines) != 0 && errno != ENOTTY && errno != EINVAL) return LastError();
    return 0;
}

void CPosixCommDevice::Close()
{
    if (m_nFd < 0) return;
    // The exclusive flag outlives the descriptor while the terminal exists (a pseudo-terminal
    // whose master stays open): clear it so that the next open is not refused.
    ioctl(m_nFd, TIOCNXCL);
    close(m_nFd);
    m_nFd = -1;
}

uint32_t CPosixCommDevice::QueryStatus(CommStatus& status)
{
    if (m_nFd < 0) return EBADF;
    int nIn = 0;
    if (ioctl(m_nFd, FIONREAD, &nIn) != 0) return LastError();
    uint32_t dwOut = 0;
    if (const uint32_t dwError = TransmitQueueCount(dwOut); dwError != 0) return dwError;
    // Line errors are not counted on POSIX; bytes with errors arrive as they were received.
    status.dwErrors = 0;
    status.dwInQueue = nIn > 0 ? static_cast<uint32_t>(nIn) : 0;
    status.dwOutQueue = dwOut;
    return 0;
}

uint32_t CPosixCommDevice::QueryTransmitQueue(CommStatus& status)
{
    // One request instead of two: a stop-and-wait download asks this before every record.
    if (m_nFd < 0) return EBADF;
    uint32_t dwOut = 0;
    if (const uint32_t dwError = TransmitQueueCount(dwOut); dwError != 0) return dwError;
    status.dwErrors = 0;
    status.dwInQueue = 0;
    status.dwOutQueue = dwOut;
    return 0;
}

uint32_t CPosixCommDevice::TransmitQueueCount(uint32_t& dwOut) const
{
    // A device without a transmit-queue count (the request is refused) has nothing queued.
    int nOut = 0;
    if (ioctl(m_nFd, TIOCOUTQ, &nOut) != 0) {
        if (errno != ENOTTY && errno != EINVAL) return LastError();
        nOut = 0;
    }
    dwOut = nOut > 0 ? static_cast<uint32_t>(nOut) : 0;
    return 0;
}

uint32_t CPosixCommDevice::Read(uint8_t* pBuffer, size_t nMax, size_t& nRead)
{
    nRead = 0;
    if (m_nFd < 0) return EBADF;
    if (nMax == 0) return 0;
    for (;;) {
        const ssize_t nGot = read(m_nFd, pBuffer, nMax);
        if (nGot >= 0) {
            nRead = static_cast<size_t>(nGot);
            return 0;
        }
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
        return LastError();
    }
}

uint32_t CPosixCommDevice::Write(const uint8_t* pData, size_t n, size_t& nWritten)
{
    nWritten = 0;
    if (m_nFd < 0) return EBADF;
    while (nWritten < n) {
        const ssize_t nPut = write(m_nFd, pData + nWritten, n - nWritten);
        if (nPut > 0) {
            nWritten += static_cast<size_t>(nPut);
            continue;
        }
        if (nPut < 0 && errno == EINTR) continue;
        // A full driver queue takes the rest later; the caller sees the short count.
        if (nPut < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
        // Any other failure is reported, also after part of the bytes went (EIO when an adapter
        // is unplugged): the short count alone would hide why.
        if (nPut < 0) return LastError();
        return 0;
    }
    return 0;
}

uint32_t CPosixCommDevice::PurgeReceive()
{
    // The only flush anywhere: a simulator on the far side of a pseudo-terminal takes it as the
    // break, which a pseudo-terminal cannot carry.
    if (m_nFd < 0) return EBADF;
    return tcflush(m_nFd, TCIFLUSH) == 0 ? 0 : LastError();
}

uint32_t CPosixCommDevice::SetBreak(bool bOn)
{
    if (m_nFd < 0) return EBADF;
    return ioctl(m_nFd, bOn ? TIOCSBRK : TIOCCBRK) == 0 ? 0 : LastError();
}

bool CPosixCommDevice::WaitForInput(uint32_t ms)
{
    if (m_nFd < 0) return false;
    const uint64_t tStart = MonotonicMs();
    pollfd descriptor{m_nFd, POLLIN, 0};
    int nReady = 0;
    for (;;) {
        const uint64_t nElapsed = MonotonicMs() - tStart;
        const int nLeft = nElapsed >= ms ? 0 : static_cast<int>(ms - nElapsed);
        nReady = poll(&descriptor, 1, nLeft);
        if (nReady >= 0 || errno != EINTR || nLeft == 0) break;
    }
    if (nReady == 0) return false;

    // Input alone needs no further question; with a hang-up or an error, only bytes really
    // waiting count.
    if ((descriptor.revents & POLLIN) != 0 && (descriptor.revents & (POLLHUP | POLLERR)) == 0) return true;
    int nWaiting = 0;
    if (nReady > 0 && (descriptor.revents & POLLIN) != 0 && ioctl(m_nFd, FIONREAD, &nWaiting) == 0 &&
        nWaiting > 0) {
        return true;
    }

    // Hang-up, error with nothing to read, or a failed poll(): it would report the same again
    // at once, so the rest of the slice is slept here rather than spun through by the caller.
    const uint64_t nElapsed = MonotonicMs() - tStart;
    if (nElapsed < ms) SleepMs(ms - nElapsed);
    return false;
}
