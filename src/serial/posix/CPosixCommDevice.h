#pragma once
// A serial device on a POSIX terminal (a UART, a USB adapter or a pseudo-terminal) through
// termios. The descriptor is non-blocking: reads return what has arrived, and waits block in
// poll() for one slice at a time.
//
// Device names: a leading "\\.\" is dropped; a name without '/' (such as "COM10") is looked up
// in the port directory given at construction, so a directory of symbolic links can give the
// COMn names of the session to real devices.

#include <string>

#include <termios.h>

#include "serial/CCommDevice.h"

class CPosixCommDevice : public CCommDevice {
public:
    explicit CPosixCommDevice(std::string strPortDirectory = "/dev");
    ~CPosixCommDevice() override;
    CPosixCommDevice(const CPosixCommDevice&) = delete;
    CPosixCommDevice& operator=(const CPosixCommDevice&) = delete;

    uint32_t Open(const std::string& strPath) override;
    uint32_t Configure(const CommLineSettings& settings, uint32_t dwInQueue, uint32_t dwOutQueue) override;
    void Close() override;
    bool IsOpen() const override { return m_nFd >= 0; }
    uint32_t QueryStatus(CommStatus& status) override;
    uint32_t QueryTransmitQueue(CommStatus& status) override;
    uint32_t Read(uint8_t* pBuffer, size_t nMax, size_t& nRead) override;
    uint32_t Write(const uint8_t* pData, size_t n, size_t& nWritten) override;
    uint32_t PurgeReceive() override;
    uint32_t SetBreak(bool bOn) override;
    bool WaitForInput(uint32_t ms) override;

    // The file-system path a device name stands for (see above).
    std::string ResolvePath(const std::string& strName) const;

    // Turns terminal attributes into those of the line settings (raw, no flow control);
    // EINVAL for a rate, data size, parity or stop-bits code termios cannot express, and then
    // the attributes are left as they were.
    static uint32_t ApplyLineSettings(const CommLineSettings& settings, termios& attributes);

    // Whether a refused settings change still left the line as asked: only on a pseudo-terminal,
    // which drops the parity-enable bit and the data size (Linux then answers EINVAL when
    // nothing else changes). Never on a real adapter.
    static bool AcceptedAsApplied(const termios& asked, const termios& applied, uint32_t dwSetError,
                                  bool bPseudoTerminal);

    // Whether the data size, parity and stop bits the driver holds are those asked for (on a
    // pseudo-terminal, apart from the parity-enable bit and the data size it drops).
    static bool FramingAsAsked(const termios& asked, const termios& applied, bool bPseudoTerminal);

    // True when the descriptor is the slave side of a pseudo-terminal.
    static bool IsPseudoTerminal(int nFd);

private:
    // Bytes written and not yet sent (TIOCOUTQ); 0 or the system's error code.
    uint32_t TransmitQueueCount(uint32_t& dwOut) const;

    std::string m_strPortDirectory;
    int m_nFd = -1;
    bool m_bPseudoTerminal = false;   // the open device is a pseudo-terminal
};
