#pragma once
// The serial port under the command exchange's device. It shares the device-name rule and the
// line settings of CSerial but never waits: Read returns at once with what has arrived, and
// the waiting and time-outs of the dialogue are done above it.
//
// Failures are told by a false or 0 result and by the thread's last system error: the
// operating system's code of the failed step, or one of the port's own codes (SerialErrors.h),
// which the device layer then records.

#include <cstdint>
#include <memory>
#include <string>

#include "serial/CCommDevice.h"

class CSerialNRSC {
public:
    // Driver read time-outs set by Open (read interval, read-total multiplier, read-total
    // constant, write-total multiplier and constant, in ms). Reads here never wait on them.
    static constexpr uint32_t kDefaultTimeouts[5] = {0, 0, 2000, 0, 0};
    // The rate that stands in for one the port does not offer.
    static constexpr int kFallbackBaudRate = 9600;

    CSerialNRSC();
    // Opens at once, as Open with the same arguments.
    CSerialNRSC(const char* pszPort, int nBaudRate, int nParity, int nStopBits, int nByteSize, int nInQueue,
                int nOutQueue);
    ~CSerialNRSC();
    CSerialNRSC(const CSerialNRSC&) = delete;
    CSerialNRSC& operator=(const CSerialNRSC&) = delete;

    // Opens the named port at the given settings and buffer sizes; a rate the port does not
    // offer becomes 9600. A port that is open is closed first. On failure the port is closed
    // and the failed step's code is the last system error.
    bool Open(const char* pszPort, int nBaudRate, int nParity, int nStopBits, int nByteSize, int nInQueue,
              int nOutQueue);
    // Applies the line settings, buffer sizes and time-outs to the open port.
    bool Configure();
    void Close();
    bool IsOpen() const { return m_pComm != nullptr; }

    // At most n bytes of what has already arrived; 0 when nothing has arrived or on failure.
    int Read(void* pBuffer, uint32_t n);
    // n when all n bytes were handed to the driver; 0 otherwise. Nothing is sent unless the
    // transmit buffer has room for more than n bytes.
    int Write(const void* pData, uint32_t n);
    // Discards the receive side, holds the line in break for ms milliseconds and releases it.
    // False when the purge or the break fails.
    bool SendBreak(int ms);

    // nBaudRate when the port offers it, otherwise 9600.
    static int ValidateBaudRate(int nBaudRate);

    void SetBaudRate(int nBaudRate) { m_nBaudRate = nBaudRate; }
    void SetParity(int nParity) { m_nParity = nParity; }
    void SetStopBits(int nStopBits) { m_nStopBits = nStopBits; }
    void SetByteSize(int nByteSize) { m_nByteSize = nByteSize; }
    int GetBaudRate() const { return m_nBaudRate; }
    int GetParity() const { return m_nParity; }
    int GetStopBits() const { return m_nStopBits; }
    int GetByteSize() const { return m_nByteSize; }
    const std::string& GetDevicePath() const { return m_strPort; }

    // ---- Operations nothing in the program calls, kept for completeness of the port. ----

    bool IsDataWaiting();
    // Replaces the read-total constant; false when the port is not open.
    bool SetReadTimeout(uint32_t ms);
    // Bytes waiting to be read, the pending line errors handed out; -1 when the query fails.
    int32_t GetBytesWaiting(uint32_t& dwLineErrors);
    static bool IsValidBaudRate(int nBaudRate);
    static bool IsValidParity(int nParity);       // none, odd or even
    static bool IsValidStopBits(int nStopBits);   // one or two
    // Rate, parity and stop bits from three hexadecimal digits 0xRPS; data bits 8.
    void SetFromPackedCode(uint32_t dwCode);

private:
    // Sets the code as the thread's last system error; false.
    static bool Fail(uint32_t dwCode);
    // True for a device call's result 0; otherwise Fail with its code.
    static bool Succeeded(uint32_t dwError);

    std::unique_ptr<CCommDevice> m_pComm;   // the open device; null when closed
    int m_nBaudRate = kFallbackBaudRate;
    int m_nParity = 0;
    int m_nStopBits = 0;
    int m_nByteSize = 8;
    uint32_t m_dwInQueue = 0;
    uint32_t m_dwOutQueue = 0;
    uint32_t m_timeouts[5] = {0, 0, 0, 0, 0};
    std::string m_strPort;                  // the device path
};
