#include "serial/CSerial.h"

#include <algorithm>
#include <climits>

#include "platform/CClock.h"
#include "serial/LineEnds.h"
#include "serial/QuietLine.h"
#include "session/CRuntime.h"
#include "ui/CUserInterface.h"

namespace {

// Longest single block of a wait: the user interface gets its events dispatched at least this
// often while the port waits, and a byte that completes a multi-byte read is seen this late at
// most. Every slice is also cut to the time left, so time-outs end on time.
constexpr uint32_t kWaitSliceMs = 10;

// Index of the read-total constant in m_timeouts: the software time-out of every read.
constexpr size_t kReadTotalConstant = 2;

// The longest text ReadUntil stores (the caller's buffer holds one byte more for the zero).
constexpr unsigned kMaxReadUntilLen = 255;

uint64_t NowMs() { return CRuntime::Clock().NowMs(); }

// Time until a wait begun at tStart has lasted more than nTimeoutMs: the moment it times out.
uint64_t TimeLeft(uint64_t tStart, uint64_t nTimeoutMs)
{
    const uint64_t nElapsed = NowMs() - tStart;
    return nElapsed > nTimeoutMs ? 1 : nTimeoutMs + 1 - nElapsed;
}

// Keeps a wait that reads byte after byte from lasting for ever while bytes keep coming: ends it
// after CSerial::kMaxStreamWaitMs or CSerial::kMaxStreamBytes, and lets the user interface
// dispatch its events every CSerial::kStreamDispatchMs (a quit request ends the wait).
class CStreamBound {
public:
    CStreamBound() : m_tStart(NowMs()), m_tLastDispatch(m_tStart) {}

    // Called after each byte; false when the wait must end.
    bool TakeByte()
    {
        if (++m_nBytes >= CSerial::kMaxStreamBytes) return false;
        const uint64_t tNow = NowMs();
        if (tNow - m_tStart >= CSerial::kMaxStreamWaitMs) return false;
        if (tNow - m_tLastDispatch < CSerial::kStreamDispatchMs) return true;
        m_tLastDispatch = tNow;
        return CRuntime::UserInterface().DispatchPendingEvents();
    }

private:
    uint64_t m_tStart;
    uint64_t m_tLastDispatch;
    uint32_t m_nBytes = 0;
};

} // namespace

CSerial::CSerial() = default;

CSerial::~CSerial() { Close(); }

int CSerial::Open()
{
    // The device is exclusive: a port that is open stays as it is and the second Open fails.
    if (IsOpen()) return 0;

    // 1. The device path, then the device itself: read and write, exclusive, existing only.
    m_bQueueBoundKnown = false;
    m_nQuietLineMs = QuietLineMs(m_timeouts[kReadTotalConstant]);
    std::unique_ptr<CCommDevice> pComm = CRuntime::DeviceFactory().CreateDevice();
    if (!pComm || pComm->Open(MakeDeviceName(m_strPort)) != 0) return 0;
    m_pComm = std::move(pComm);

    // 2. Line settings and queue sizes. On failure the device stays open for Close to release.
    const CommLineSettings settings{m_nBaudRate, m_nByteSize, m_nParity, m_nStopBits};
    if (m_pComm->Configure(settings, m_dwInQueue, m_dwOutQueue) != 0) return 0;

    // 3. From now on the reads and writes may use the port.
    m_bEvents = true;
    return 1;
}

void CSerial::Close()
{
    if (!m_pComm) return;
    m_pComm->Close();
    m_pComm.reset();
}

bool CSerial::IsOpen() const { return m_pComm && m_pComm->IsOpen(); }

bool CSerial::QueryStatus(CommStatus& status)
{
    if (!m_pComm) return false;
    return m_pComm->QueryStatus(status) == 0;
}

int CSerial::PumpMessages()
{
    CommStatus status;
    if (!QueryStatus(status)) return 0;
    return PumpMessages(status);
}

int CSerial::PumpMessages(const CommStatus& status)
{
    // While data is moving nothing is dispatched: the wait ends soon anyway.
    if (status.dwInQueue > 0 || status.dwOutQueue > 0) return 1;
    // A quit request stays pending for the program's own loop.
    return CRuntime::UserInterface().DispatchPendingEvents() ? 1 : 0;
}

bool CSerial::WaitSlice(bool bInputWaiting, uint64_t nRemainingMs)
{
    const uint32_t ms = static_cast<uint32_t>(std::clamp<uint64_t>(nRemainingMs, 1, kWaitSliceMs));
    if (bInputWaiting) {
        // Some bytes are waiting but not enough: the device would report input at once, so
        // sleep the slice instead of spinning on it.
        CRuntime::Clock().Sleep(ms);
        return false;
    }
    return m_pComm && m_pComm->WaitForInput(ms);
}

bool CSerial::ReadExactly(uint8_t* pBuffer, size_t n)
{
    // The bytes are already waiting; collect them even if the driver hands them out in parts.
    size_t nTotal = 0;
    while (nTotal < n) {
        size_t nRead = 0;
        if (!m_pComm || m_pComm->Read(pBuffer + nTotal, n - nTotal, nRead) != 0 || nRead == 0) return false;
        nTotal += nRead;
    }
    return true;
}

int CSerial::Read(void* pBuffer, unsigned n)
{
    const uint64_t tStart = NowMs();
    const uint64_t nTimeoutMs = m_timeouts[kReadTotalConstant];

    if (!m_bEvents || n == 0 || pBuffer == nullptr) return 0;

    // A single byte (every character wait reads that way): ask the device first. It answers at
    // once for a byte already waiting, and otherwise as soon as one arrives within the slice,
    // which is then read with no status query at all: the answer to a download record costs
    // one wait and one read.
    if (n == 1 && m_pComm && m_pComm->WaitForInput(static_cast<uint32_t>(std::min<uint64_t>(nTimeoutMs, kWaitSliceMs))) &&
        NowMs() - tStart <= nTimeoutMs) {
        return ReadExactly(static_cast<uint8_t*>(pBuffer), 1) ? 1 : 0;
    }

    CommStatus status;
    if (!QueryStatus(status)) return 0;

    // Wait until all n bytes are waiting; the bytes stay in the receive queue until then. One
    // status query per slice (a stop-and-wait download pays for every call here per record):
    // the user interface is given the status of the last query, and a single byte that the
    // device reported waiting is read without another.
    bool bArrived = false;
    bool bFresh = true;   // the status was queried just now
    while (status.dwInQueue < n) {
        if (PumpMessages(status) == 0) return -2;
        if (NowMs() - tStart > nTimeoutMs) return -1;
        if (bArrived && n == 1) break;
        if (!bFresh && !QueryStatus(status)) return 0;
        bFresh = false;
        if (status.dwInQueue < n) bArrived = WaitSlice(status.dwInQueue > 0, TimeLeft(tStart, nTimeoutMs));
    }

    if (!ReadExactly(static_cast<uint8_t*>(pBuffer), n)) return 0;
    return static_cast<int>(n);
}

int CSerial::ReadChar()
{
    if (!m_bEvents) return -1;
    CommStatus status;
    if (!QueryStatus(status)) return -1;

    const uint64_t tStart = NowMs();
    const uint64_t nTimeoutMs = m_timeouts[kReadTotalConstant];
    bool bArrived = false;
    while (status.dwInQueue == 0) {
        if (PumpMessages(status) == 0) return -1;
        if (bArrived && NowMs() - tStart <= nTimeoutMs) break;
        if (!QueryStatus(status)) return -1;
        if (NowMs() - tStart > nTimeoutMs) return -1;
        if (status.dwInQueue == 0) bArrived = WaitSlice(false, TimeLeft(tStart, nTimeoutMs));
    }

    uint8_t byChar = 0;
    if (!ReadExactly(&byChar, 1)) return -1;
    return byChar;
}

int CSerial::ReadFollowingChar()
{
    const uint32_t nSaved = m_timeouts[kReadTotalConstant];
    m_timeouts[kReadTotalConstant] = std::min(nSaved, m_nQuietLineMs);
    const int nChar = ReadChar();
    m_timeouts[kReadTotalConstant] = nSaved;
    return nChar;
}

char* CSerial::ReadLine(char* pBuffer, int nMax)
{
    if (pBuffer == nullptr || nMax < 1) return nullptr;
    if (nMax < 2) {
        // Room for the terminating zero only: no line fits.
        pBuffer[0] = '\0';
        return nullptr;
    }

    // 1. The first character; a leading line feed left from an earlier CR LF is dropped.
    int nLen = 0;
    int nChar = ReadChar();
    if (nChar >= 0 && nChar != kLineFeed) pBuffer[nLen++] = static_cast<char>(nChar);

    // 2. The rest of the line, up to CR or LF; a character beyond max - 1 is consumed and lost.
    for (;;) {
        nChar = nLen > 0 ? ReadFollowingChar() : ReadChar();
        if (nChar < 0) {
            pBuffer[nLen] = '\0';
            return nullptr;
        }
        if (nChar == kCarriageReturn || nChar == kLineFeed || nLen >= nMax - 1) {
            pBuffer[nLen] = '\0';
            return pBuffer;
        }
        pBuffer[nLen++] = static_cast<char>(nChar);
    }
}

int CSerial::WaitForChar(char c, unsigned ms)
{
    const uint32_t nSaved = m_timeouts[kReadTotalConstant];
    m_timeouts[kReadTotalConstant] = ms;

    // Each byte gets the whole time-out: the wait fails when the line stays quiet, and also
    // when it never does (see CStreamBound).
    int nResult = 0;
    CStreamBound bound;
    for (;;) {
        uint8_t byChar = 0;
        if (Read(&byChar, 1) != 1) break;
        if (byChar == static_cast<uint8_t>(c)) {
            nResult = 1;
            break;
        }
        if (!bound.TakeByte()) break;
    }

    m_timeouts[kReadTotalConstant] = nSaved;
    return nResult;
}

int CSerial::ReadUntil(char c, char* pBuffer, unsigned nLen, unsigned ms)
{
    if (pBuffer == nullptr) return -1;
    nLen = std::min(nLen, kMaxReadUntilLen);

    const uint32_t nSaved = m_timeouts[kReadTotalConstant];
    m_timeouts[kReadTotalConstant] = ms;

    unsigned i = 0;
    CStreamBound bound;                        // a stream of zero bytes fills nothing
    for (;;) {
        if (Read(&pBuffer[i], 1) != 1) break;
        if (i == nLen) break;                  // the buffer is full: this byte is not kept
        if (pBuffer[i] == c) {
            ++i;
            break;
        }
        if (pBuffer[i] != '\0') ++i;           // zero bytes are dropped
        if (!bound.TakeByte()) break;
    }

    m_timeouts[kReadTotalConstant] = nSaved;

    pBuffer[i] = '\0';
    if (i == 0) return -1;
    return static_cast<int>(i - 1);
}

void CSerial::FlushInput()
{
    // Everything that arrives is discarded until the line has been quiet for the read time-out
    // (or the shorter quiet time of a run against the simulator, see QuietLine.h), or the line
    // is given up as one that never goes quiet (see CStreamBound).
    CStreamBound bound;
    while (ReadFollowingChar() != -1 && bound.TakeByte()) {
    }
}

int CSerial::Write(const void* pData, unsigned n)
{
    if (n == 0 || !m_bEvents || pData == nullptr || !m_pComm) return 0;

    // 1. The transmit queue only shrinks but for what this port writes, so the count last asked
    //    for plus the bytes written since is as much as it can hold now. While that leaves room
    //    the device is not asked again: a stop-and-wait download of short records asks once
    //    every few records instead of before each one. Only the transmit queue matters here,
    //    which a device may count with less work than a whole status query.
    if (!m_bQueueBoundKnown || m_nQueuedAtMost + n >= m_dwOutQueue) {
        CommStatus status;
        m_bQueueBoundKnown = false;
        if (m_pComm->QueryTransmitQueue(status) != 0) return 0;
        m_nQueuedAtMost = status.dwOutQueue;
        m_bQueueBoundKnown = true;
    }

    // 2. The write must fit the transmit queue with room to spare; otherwise nothing is sent.
    const uint64_t nFree = m_nQueuedAtMost < m_dwOutQueue ? m_dwOutQueue - m_nQueuedAtMost : 0;
    if (nFree <= n) return 0;

    // 3. A write the driver took only in part leaves the queue's count unknown.
    size_t nWritten = 0;
    if (m_pComm->Write(static_cast<const uint8_t*>(pData), n, nWritten) != 0 || nWritten != n) {
        m_bQueueBoundKnown = false;
        return 0;
    }
    m_nQueuedAtMost += n;
    return static_cast<int>(n);
}

int CSerial::WriteString(const std::string& str)
{
    if (str.empty() || str.size() > UINT_MAX) return 0;
    return Write(str.data(), static_cast<unsigned>(str.size()));
}

int CSerial::SendBreak(int ms)
{
    // 1. What was received before the break is discarded; the transmit side is left alone.
    if (!m_pComm || m_pComm->PurgeReceive() != 0) return 0;
    // 2. to 4. Hold the line in break for ms milliseconds.
    if (m_pComm->SetBreak(true) != 0) return 0;
    CRuntime::Clock().Sleep(ms > 0 ? static_cast<uint32_t>(ms) : 0);
    m_pComm->SetBreak(false);
    return 1;
}

int CSerial::WaitForRxEvent(unsigned ms)
{
    const uint64_t tStart = NowMs();
    if (!m_bEvents) return 0;
    CommStatus status;
    if (!QueryStatus(status)) return 0;

    // A character counts when it arrives during the wait, as the driver's received-character
    // event would tell; bytes that were waiting already do not.
    const uint32_t nWaitingBefore = status.dwInQueue;
    for (;;) {
        if (PumpMessages() == 0) return -2;
        if (!QueryStatus(status)) return 0;
        if (status.dwInQueue > nWaitingBefore) return 1;
        if (NowMs() - tStart > ms) return -1;
        WaitSlice(status.dwInQueue > 0, TimeLeft(tStart, ms));
    }
}

int CSerial::IsDataWaiting()
{
    CommStatus status;
    if (!QueryStatus(status)) return 0;
    return status.dwInQueue > 0 ? 1 : 0;
}

int CSerial::SetReadTimeout(unsigned ms)
{
    // The time-out is kept in software; the driver needs only the port to be open.
    m_timeouts[kReadTotalConstant] = ms;
    return IsOpen() ? 1 : 0;
}
