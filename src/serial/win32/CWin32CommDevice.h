#pragma once
// A serial device on Windows: a COM port opened for overlapped I/O. Reads take only what the
// driver already holds and never wait; WaitForInput blocks in the system for one slice on an
// overlapped one-byte read, so an idle wait leaves the processor idle.
//
// Device names are the port classes' paths: "COM3", or "\\.\COM12" for ports numbered 10 and
// up (the driver namespace, without which the system does not find them).

#include <cstdint>
#include <string>

#include <windows.h>

#include "serial/CCommDevice.h"

class CWin32CommDevice : public CCommDevice {
public:
    CWin32CommDevice() = default;
    ~CWin32CommDevice() override;
    CWin32CommDevice(const CWin32CommDevice&) = delete;
    CWin32CommDevice& operator=(const CWin32CommDevice&) = delete;

    uint32_t Open(const std::string& strPath) override;
    uint32_t Configure(const CommLineSettings& settings, uint32_t dwInQueue, uint32_t dwOutQueue) override;
    void Close() override;
    bool IsOpen() const override { return m_hComm != INVALID_HANDLE_VALUE; }
    uint32_t QueryStatus(CommStatus& status) override;
    uint32_t Read(uint8_t* pBuffer, size_t nMax, size_t& nRead) override;
    uint32_t Write(const uint8_t* pData, size_t n, size_t& nWritten) override;
    uint32_t PurgeReceive() override;
    uint32_t SetBreak(bool bOn) override;
    bool WaitForInput(uint32_t ms) override;

    // The line settings written into a device control block: rate, data bits, parity and stop
    // bits as the session codes them (the system uses the same codes), binary transfer, no
    // CTS, DSR or XON/XOFF flow control, no DSR sensitivity, DTR and RTS held on, no abort on
    // error. Every other field stays as the driver had it.
    static void ApplyLineSettings(const CommLineSettings& settings, DCB& dcb);

    // The name under which an open port is claimed for this process and every other one:
    // the port name without the driver namespace, in upper case.
    static std::string ClaimName(const std::string& strPath);

private:
    // Runs an overlapped transfer to its end; the count moved, or the system's error.
    uint32_t Complete(BOOL bStarted, OVERLAPPED& ov, DWORD& dwCount);

    HANDLE m_hComm = INVALID_HANDLE_VALUE;
    HANDLE m_hClaim = nullptr;       // named mutex that marks the port as in use
    OVERLAPPED m_ovRead{};           // every read, the waiting one included
    OVERLAPPED m_ovWrite{};          // every write
    uint8_t m_byHeld = 0;            // the byte a wait took from the driver, not yet read
    bool m_bHeld = false;
};
