#pragma once
// A serial device that counts the calls made on the device it wraps and hands each on
// unchanged, so that the benchmark can tell how many device operations, and so system calls,
// the download makes per record.

#include <cstdint>
#include <memory>

#include "serial/CCommDevice.h"

struct DeviceCallCounts {
    uint64_t nStatusQueries = 0;     // QueryStatus
    uint64_t nTransmitQueries = 0;   // QueryTransmitQueue
    uint64_t nWrites = 0;
    uint64_t nInputWaits = 0;        // WaitForInput
    uint64_t nReads = 0;
    uint64_t nOther = 0;             // opening, settings, purges, breaks, closing

    // The system calls these make on the POSIX terminal device: two for a whole status query
    // (FIONREAD and TIOCOUTQ), one for each other operation counted here (a poll() per input
    // wait that sees input or times out).
    uint64_t PosixSystemCalls() const
    {
        return 2 * nStatusQueries + nTransmitQueries + nWrites + nInputWaits + nReads;
    }
};

DeviceCallCounts operator-(const DeviceCallCounts& a, const DeviceCallCounts& b);

class CCountingCommDevice : public CCommDevice {
public:
    CCountingCommDevice(std::unique_ptr<CCommDevice> pDevice, DeviceCallCounts& counts)
        : m_pDevice(std::move(pDevice)), m_counts(counts)
    {
    }

    uint32_t Open(const std::string& strPath) override;
    uint32_t Configure(const CommLineSettings& settings, uint32_t dwInQueue, uint32_t dwOutQueue) override;
    void Close() override;
    bool IsOpen() const override { return m_pDevice->IsOpen(); }
    uint32_t QueryStatus(CommStatus& status) override;
    uint32_t QueryTransmitQueue(CommStatus& status) override;
    uint32_t Read(uint8_t* pBuffer, size_t nMax, size_t& nRead) override;
    uint32_t Write(const uint8_t* pData, size_t n, size_t& nWritten) override;
    uint32_t PurgeReceive() override;
    uint32_t SetBreak(bool bOn) override;
    bool WaitForInput(uint32_t ms) override;

private:
    std::unique_ptr<CCommDevice> m_pDevice;
    DeviceCallCounts& m_counts;
};

// Hands out the wrapped factory's devices, each counting into Counts().
class CCountingCommDeviceFactory : public CCommDeviceFactory {
public:
    explicit CCountingCommDeviceFactory(CCommDeviceFactory& factory) : m_factory(factory) {}
    std::unique_ptr<CCommDevice> CreateDevice() override;
    const DeviceCallCounts& Counts() const { return m_counts; }

private:
    CCommDeviceFactory& m_factory;
    DeviceCallCounts m_counts;
};
