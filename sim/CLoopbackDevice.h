#pragma once
// The program's side of a CLoopbackLine, as a CCommDevice; and the factory that hands such
// devices out, opening device paths onto the lines registered under them.

#include <map>
#include <memory>
#include <string>

#include "sim/CLoopbackLine.h"
#include "serial/CCommDevice.h"

class CLoopbackDeviceFactory;

class CLoopbackDevice : public CCommDevice {
public:
    explicit CLoopbackDevice(CLoopbackDeviceFactory& factory) : m_factory(factory) {}
    ~CLoopbackDevice() override { Close(); }

    uint32_t Open(const std::string& strPath) override;
    uint32_t Configure(const CommLineSettings& settings, uint32_t dwInQueue, uint32_t dwOutQueue) override;
    void Close() override;
    bool IsOpen() const override { return m_pLine != nullptr; }
    uint32_t QueryStatus(CommStatus& status) override;
    uint32_t Read(uint8_t* pBuffer, size_t nMax, size_t& nRead) override;
    uint32_t Write(const uint8_t* pData, size_t n, size_t& nWritten) override;
    uint32_t PurgeReceive() override;
    uint32_t SetBreak(bool bOn) override;
    bool WaitForInput(uint32_t ms) override;

private:
    CLoopbackDeviceFactory& m_factory;
    CLoopbackLine* m_pLine = nullptr;
};

class CLoopbackDeviceFactory : public CCommDeviceFactory {
public:
    // Devices opened on strPath reach this line; the line must outlive the devices.
    void AddLine(const std::string& strPath, CLoopbackLine& line) { m_lines[strPath] = &line; }
    CLoopbackLine* FindLine(const std::string& strPath) const;

    std::unique_ptr<CCommDevice> CreateDevice() override { return std::make_unique<CLoopbackDevice>(*this); }

    // The paths every device was asked to open, in order (to see the device-name rule at work).
    const std::vector<std::string>& OpenedPaths() const { return m_openedPaths; }
    void NoteOpen(const std::string& strPath) { m_openedPaths.push_back(strPath); }

private:
    std::map<std::string, CLoopbackLine*> m_lines;
    std::vector<std::string> m_openedPaths;
};
