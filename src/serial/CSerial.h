#pragma once
// The byte-level serial port of the session: opens and configures a port, sends bytes, waits
// for bytes with time-outs, reads lines, waits for a given character, drains input and sends a
// line break. It knows nothing of instrument commands.
//
// Results: Read gives n, 0 on failure, -1 on time-out, -2 on a pending quit request;
// ReadChar a byte 0..255 or -1; ReadLine the buffer or null (the buffer always terminated).
// Waits block in the device's wait slice and let the user interface dispatch its events
// between slices; a pending quit request ends a wait without being consumed.

#include <cstdint>
#include <memory>
#include <string>

#include "serial/CCommDevice.h"

class CSerial {
public:
    // Default transmit queue: also the limit of one write (a write must be shorter).
    static constexpr uint32_t kDefaultOutQueue = 128;
    static constexpr uint32_t kDefaultInQueue = 4096;
    // Read-total constant: the software time-out of Read, ReadChar, ReadLine and FlushInput.
    static constexpr uint32_t kDefaultReadTimeoutMs = 2000;
    // Bounds of WaitForChar, ReadUntil and FlushInput on a line that never goes quiet (an
    // instrument that streams, garbage at a wrong rate): they give up after this long in all or
    // after this many bytes, whichever comes first. The longest real reply (a system listing
    // of a few kilobytes, some 30 s at 1200 baud) stays far below both.
    static constexpr uint64_t kMaxStreamWaitMs = 120000;
    static constexpr uint32_t kMaxStreamBytes = 65536;
    // While bytes keep coming, the user interface still gets its events dispatched this often,
    // so a quit request also ends those waits.
    static constexpr uint64_t kStreamDispatchMs = 50;

    CSerial();
    ~CSerial();
    CSerial(const CSerial&) = delete;
    CSerial& operator=(const CSerial&) = delete;

    // Parameters take effect at the next Open.
    void SetPortName(const std::string& strPort) { m_strPort = strPort; }
    std::string GetPortName() const { return m_strPort; }
    void SetBaudRate(int nBaudRate) { m_nBaudRate = nBaudRate; }
    void SetParity(int nParity) { m_nParity = nParity; }
    void SetStopBits(int nStopBits) { m_nStopBits = nStopBits; }
    void SetByteSize(int nByteSize) { m_nByteSize = nByteSize; }
    int GetBaudRate() const { return m_nBaudRate; }
    int GetParity() const { return m_nParity; }
    int GetStopBits() const { return m_nStopBits; }
    int GetByteSize() const { return m_nByteSize; }

    // 1 when the port is open and configured, 0 otherwise. Does not close a port that is open.
    int Open();
    void Close();
    bool IsOpen() const;

    int Read(void* pBuffer, unsigned n);
    int ReadChar();
    // As ReadChar, for a character that continues what has already arrived (the rest of a
    // line): the line is taken as silent after the quiet-line time of QuietLine.h, which on a
    // real line is the read time-out itself.
    int ReadFollowingChar();
    char* ReadLine(char* pBuffer, int nMax);
    // 1 when c arrived; 0 when the line stayed quiet for ms, on failure, on a quit request, or
    // when the stream bounds above were reached without c.
    int WaitForChar(char c, unsigned ms);
    int ReadUntil(char c, char* pBuffer, unsigned nLen, unsigned ms);
    // Discards input until the line has been quiet for the read time-out, a quit request, or
    // the stream bounds above.
    void FlushInput();
    int Write(const void* pData, unsigned n);
    int WriteString(const std::string& str);
    int SendBreak(int ms);

    // Operations nothing in the program calls, kept for completeness of the port.
    int WaitForRxEvent(unsigned ms);
    int IsDataWaiting();
    int SetReadTimeout(unsigned ms);

    // The device path for a port name: "\\.\" before names numbered 10 and up.
    static std::string MakeDeviceName(const std::string& strPort);

private:
    // 1 to go on waiting, 0 to stop (a quit request, or the port status cannot be read).
    int PumpMessages();
    // The same with the status just queried.
    int PumpMessages(const CommStatus& status);
    bool QueryStatus(CommStatus& status);
    // Blocks for one wait slice, at most nRemainingMs: in the device until input arrives when
    // nothing is waiting, on the clock when some bytes are waiting already (not enough of them).
    // True when the device reported input waiting.
    bool WaitSlice(bool bInputWaiting, uint64_t nRemainingMs);
    // Reads n bytes that are already waiting; false when the device fails or gives fewer.
    bool ReadExactly(uint8_t* pBuffer, size_t n);

    std::unique_ptr<CCommDevice> m_pComm;   // the open device; null when closed
    bool m_bEvents = false;                  // the port was opened at least once
    int m_nBaudRate = 9600;
    int m_nParity = 0;
    int m_nStopBits = 0;
    int m_nByteSize = 8;
    uint32_t m_dwInQueue = kDefaultInQueue;
    uint32_t m_dwOutQueue = kDefaultOutQueue;
    // Read interval, read-total multiplier, read-total constant, write-total multiplier and
    // constant, in ms. Only the read-total constant is used: it is the software time-out.
    uint32_t m_timeouts[5] = {0, 0, kDefaultReadTimeoutMs, 0, 0};
    // How long the line must stay quiet (see QuietLine.h): taken at each Open, so nothing in
    // between changes it.
    uint32_t m_nQuietLineMs = kDefaultReadTimeoutMs;
    std::string m_strPort;
    // Bytes the transmit queue can hold at most: its count when last asked, plus every byte
    // written since. Unknown until the queue has been counted on the open port.
    bool m_bQueueBoundKnown = false;
    uint64_t m_nQueuedAtMost = 0;
};
