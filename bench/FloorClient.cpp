#include "FloorClient.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Time allowed for an answer while the loader is being started (not timed).
constexpr int kSetupReplyMs = 2000;
// Silence that ends the drain before the timed loop.
constexpr int kDrainQuietMs = 200;

class CRawTerminal {
public:
    explicit CRawTerminal(const std::string& strDevice) : m_nFd(open(strDevice.c_str(), O_RDWR | O_NOCTTY)) {}
    ~CRawTerminal()
    {
        if (m_nFd >= 0) close(m_nFd);
    }
    CRawTerminal(const CRawTerminal&) = delete;
    CRawTerminal& operator=(const CRawTerminal&) = delete;

    bool IsOpen() const { return m_nFd >= 0; }

    bool SetRate(speed_t nSpeed)
    {
        termios tio{};
        if (tcgetattr(m_nFd, &tio) != 0) return false;
        cfmakeraw(&tio);
        tio.c_cflag |= CLOCAL | CREAD;
        tio.c_cc[VMIN] = 1;
        tio.c_cc[VTIME] = 0;
        cfsetispeed(&tio, nSpeed);
        cfsetospeed(&tio, nSpeed);
        return tcsetattr(m_nFd, TCSANOW, &tio) == 0;
    }

    bool WriteAll(const void* pData, size_t n)
    {
        const uint8_t* p = static_cast<const uint8_t*>(pData);
        while (n > 0) {
            const ssize_t nPut = write(m_nFd, p, n);
            ++m_nWrites;
            if (nPut < 0 && errno == EINTR) continue;
            if (nPut <= 0) return false;
            p += nPut;
            n -= static_cast<size_t>(nPut);
        }
        return true;
    }

    // Reads until c has come; a blocking read with no time limit (the timed loop).
    bool WaitFor(char c)
    {
        char buf[64];
        for (;;) {
            const ssize_t nGot = read(m_nFd, buf, sizeof buf);
            ++m_nReads;
            if (nGot < 0 && errno == EINTR) continue;
            if (nGot <= 0) return false;
            if (std::memchr(buf, c, static_cast<size_t>(nGot)) != nullptr) return true;
        }
    }

    // Reads until c has come or the line has been quiet for ms (setup only).
    bool WaitFor(char c, int ms)
    {
        char buf[256];
        for (;;) {
            pollfd descriptor{m_nFd, POLLIN, 0};
            if (poll(&descriptor, 1, ms) <= 0) return false;
            const ssize_t nGot = read(m_nFd, buf, sizeof buf);
            if (nGot <= 0) return false;
            if (std::memchr(buf, c, static_cast<size_t>(nGot)) != nullptr) return true;
        }
    }

    void Drain(int nQuietMs) { WaitFor('\xFF', nQuietMs); }

    // System calls of the timed loop's kinds made so far.
    uint64_t m_nWrites = 0;
    uint64_t m_nReads = 0;

private:
    int m_nFd;
};

} // namespace

FloorResult RunFloorClient(const std::string& strDevice, const std::vector<std::vector<uint8_t>>& records)
{
    FloorResult result;
    CRawTerminal line(strDevice);
    if (!line.IsOpen() || !line.SetRate(B9600)) {
        result.strError = "cannot open " + strDevice;
        return result;
    }
    // The boot code to 115200, the port after it, then the loader.
    if (!line.WriteAll("B8\r", 3) || !line.WaitFor('>', kSetupReplyMs) || !line.SetRate(B115200) ||
        !line.WriteAll("\r", 1) || !line.WaitFor('>', kSetupReplyMs) || !line.WriteAll("$\r", 2) ||
        !line.WaitFor('\n', kSetupReplyMs)) {
        result.strError = "the boot code did not start its loader";
        return result;
    }
    line.Drain(kDrainQuietMs);

    const uint64_t nWritesBefore = line.m_nWrites;
    const uint64_t nReadsBefore = line.m_nReads;
    result.start = BenchNow();
    for (const std::vector<uint8_t>& record : records) {
        if (!line.WriteAll(record.data(), record.size()) || !line.WaitFor('\n')) {
            result.strError = "the loader stopped answering";
            return result;
        }
    }
    result.end = BenchNow();
    result.nWrites = line.m_nWrites - nWritesBefore;
    result.nReads = line.m_nReads - nReadsBefore;
    result.bOk = true;
    return result;
}
