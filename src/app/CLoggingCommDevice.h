#pragma once
// A serial device that writes what passes through it into the session log and hands every
// call on to the device it wraps, unchanged: opening (path, result), the line settings, breaks,
// purges, line errors, closing, and every byte sent and received. Bytes of the engineering
// access word (CAccessWordMask) are marked secret, so the log shows a mask in their place.
// Nothing above the device seam changes when it is put in place.

#include <memory>
#include <string>

#include "app/CAccessWordMask.h"
#include "serial/CCommDevice.h"

class CSessionLog;

class CLoggingCommDevice : public CCommDevice {
public:
    CLoggingCommDevice(std::unique_ptr<CCommDevice> pDevice, CSessionLog& log);
    ~CLoggingCommDevice() override;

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
    bool WaitForInput(uint32_t ms) override { return m_pDevice->WaitForInput(ms); }

private:
    // Notes a failed call with the system's code and text.
    void NoteFailure(const char* pszCall, uint32_t dwError);
    // Notes the line errors a successful status query reported.
    void NoteLineErrors(uint32_t dwError, const CommStatus& status);

    std::unique_ptr<CCommDevice> m_pDevice;
    CSessionLog& m_log;
    const int m_nPort;
    bool m_bOpen = false;        // the log was told the port is open
    std::string m_strLastFailure;   // the failure noted last: a call failing again and again is noted once
    CAccessWordMask m_accessWord;
};

// Hands out the wrapped factory's devices, each wrapped in a CLoggingCommDevice.
class CLoggingCommDeviceFactory : public CCommDeviceFactory {
public:
    CLoggingCommDeviceFactory(CCommDeviceFactory& factory, CSessionLog& log) : m_factory(factory), m_log(log) {}
    std::unique_ptr<CCommDevice> CreateDevice() override;

private:
    CCommDeviceFactory& m_factory;
    CSessionLog& m_log;
};
