/*
 * Passes each device call on to the line that Open found for the path. The attached line is the
 * only state: Open sets it, Close clears it, and in between the other calls reach the line.
 * Without it they fail at once.
 */
#include "sim/CLoopbackDevice.h"

#include "sim/LoopbackErrors.h"

CLoopbackLine* CLoopbackDeviceFactory::FindLine(const std::string& strPath) const
{
    auto it = m_lines.find(strPath);
    return it == m_lines.end() ? nullptr : it->second;
}

uint32_t CLoopbackDevice::Open(const std::string& strPath)
{
    // Noted before any check, so refused opens are listed too.
    m_factory.NoteOpen(strPath);
    if (m_pLine != nullptr) return kLoopbackErrBusy;
    CLoopbackLine* pLine = m_factory.FindLine(strPath);
    if (pLine == nullptr) return kLoopbackErrNotFound;
    const uint32_t dwError = pLine->DeviceOpen();
    // A refused open attaches nothing, so the destructor's Close cannot close a line another
    // device holds.
    if (dwError == 0) m_pLine = pLine;
    return dwError;
}

uint32_t CLoopbackDevice::Configure(const CommLineSettings& settings, uint32_t dwInQueue, uint32_t dwOutQueue)
{
    if (m_pLine == nullptr) return kLoopbackErrNotOpen;
    return m_pLine->DeviceConfigure(settings, dwInQueue, dwOutQueue);
}

void CLoopbackDevice::Close()
{
    if (m_pLine == nullptr) return;
    m_pLine->DeviceClose();
    m_pLine = nullptr;
}

uint32_t CLoopbackDevice::QueryStatus(CommStatus& status)
{
    if (m_pLine == nullptr) return kLoopbackErrNotOpen;
    return m_pLine->DeviceStatus(status);
}

uint32_t CLoopbackDevice::Read(uint8_t* pBuffer, size_t nMax, size_t& nRead)
{
    nRead = 0;
    if (m_pLine == nullptr) return kLoopbackErrNotOpen;
    // With nothing due this gives 0 bytes and still succeeds.
    nRead = m_pLine->DeviceRead(pBuffer, nMax);
    return 0;
}

uint32_t CLoopbackDevice::Write(const uint8_t* pData, size_t n, size_t& nWritten)
{
    nWritten = 0;
    if (m_pLine == nullptr) return kLoopbackErrNotOpen;
    // Success can be a short write: at a write limit of 4, 10 bytes give nWritten 4 and return 0.
    return m_pLine->DeviceWrite(pData, n, nWritten);
}

uint32_t CLoopbackDevice::PurgeReceive()
{
    if (m_pLine == nullptr) return kLoopbackErrNotOpen;
    return m_pLine->DevicePurge();
}

uint32_t CLoopbackDevice::SetBreak(bool bOn)
{
    if (m_pLine == nullptr) return kLoopbackErrNotOpen;
    return m_pLine->DeviceSetBreak(bOn);
}

bool CLoopbackDevice::WaitForInput(uint32_t ms)
{
    // Returns without letting any of the ms pass on the clock.
    if (m_pLine == nullptr) return false;
    return m_pLine->DeviceWaitForInput(ms);
}
