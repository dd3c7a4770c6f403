#pragma once
// The operating system's serial device, reduced to what the two port classes need of it.
// CSerial and CSerialNRSC hold every time-out, size rule and error code on top of it; an
// implementation is a thin mapping onto one platform (POSIX termios, Win32, or the loopback
// line of the simulated instrument). Nothing above this interface knows which one runs.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// Line settings of one connection, in the codes the session keeps:
// parity 0 none, 1 odd, 2 even, 3 mark, 4 space; stop bits 0 one, 1 one and a half, 2 two.
struct CommLineSettings {
    int nBaudRate = 9600;
    int nByteSize = 8;
    int nParity = 0;
    int nStopBits = 0;

    bool operator==(const CommLineSettings&) const = default;
};

// What a status query reports. The query clears the pending line errors.
struct CommStatus {
    uint32_t dwErrors = 0;    // line errors (framing, parity, overrun) since the last query
    uint32_t dwInQueue = 0;   // bytes received and waiting to be read
    uint32_t dwOutQueue = 0;  // bytes written and still queued for sending
};

// Every operation that can fail returns 0 on success or the operating system's error code
// (errno on POSIX, GetLastError on Windows); the caller decides what to make of it.
class CCommDevice {
public:
    virtual ~CCommDevice() = default;

    // Opens the device path for reading and writing, for exclusive use, only if it exists.
    // A second open of a device that is already open (here or elsewhere) fails. On failure the
    // device stays closed.
    virtual uint32_t Open(const std::string& strPath) = 0;

    // Applies the line settings to the open device: raw transfer, the given rate, data bits,
    // parity and stop bits, no hardware or software flow control, DTR and RTS asserted. Asks the
    // driver for receive and transmit queues of the given sizes when either is not 0 (where the
    // platform offers such a request). A setting the device cannot take fails; the device then
    // stays open.
    virtual uint32_t Configure(const CommLineSettings& settings, uint32_t dwInQueue, uint32_t dwOutQueue) = 0;

    // Closes the device; closing a closed device does nothing.
    virtual void Close() = 0;

    virtual bool IsOpen() const = 0;

    // Queue counts and pending line errors; fails on a device that is not open.
    virtual uint32_t QueryStatus(CommStatus& status) = 0;

    // The part of a status query a write needs: dwOutQueue and dwErrors as QueryStatus reports
    // them (the pending line errors are cleared the same way); dwInQueue may be left 0 by a
    // device that can count its transmit queue alone with less work. Fails as QueryStatus does.
    // By default a whole status query.
    virtual uint32_t QueryTransmitQueue(CommStatus& status) { return QueryStatus(status); }

    // Reads at most nMax bytes of what has already arrived into pBuffer; never waits.
    // nRead receives the count (0 when nothing has arrived).
    virtual uint32_t Read(uint8_t* pBuffer, size_t nMax, size_t& nRead) = 0;

    // Hands n bytes to the driver for sending; nWritten receives the count it took.
    virtual uint32_t Write(const uint8_t* pData, size_t n, size_t& nWritten) = 0;

    // Discards everything received and not yet read. The transmit side is left alone.
    virtual uint32_t PurgeReceive() = 0;

    // Puts the line into the break state (true) or ends it (false). The caller times the break.
    virtual uint32_t SetBreak(bool bOn) = 0;

    // Blocks up to ms milliseconds until input is waiting to be read; true when it is.
    // This is the slice in which every wait of the port classes blocks instead of spinning.
    // A device that is not open returns false at once.
    virtual bool WaitForInput(uint32_t ms) = 0;
};

// Hands out devices, so that a test or the demo can put the loopback line in place of the
// operating system's device.
class CCommDeviceFactory {
public:
    virtual ~CCommDeviceFactory() = default;
    virtual std::unique_ptr<CCommDevice> CreateDevice() = 0;
};
