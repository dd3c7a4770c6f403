/*
 * Adds one to the matching counter before handing a call to the wrapped device, so a failed call
 * counts like a successful one. The factory gives its devices one shared set of counts, which runs
 * on across them and is not reset here. To measure a stretch of work, copy the counts before and
 * after it and subtract.
 */
#include "CCountingCommDevice.h"

DeviceCallCounts operator-(const DeviceCallCounts& a, const DeviceCallCounts& b)
{
    // Values are matched to fields by position, so this order must follow the struct's
    // declaration. The fields are unsigned: a must be the later snapshot, or a difference wraps
    // round.
    return {a.nStatusQueries - b.nStatusQueries, a.nTransmitQueries - b.nTransmitQueries, a.nWrites - b.nWrites,
            a.nInputWaits - b.nInputWaits,       a.nReads - b.nReads,                     a.nOther - b.nOther};
}

uint32_t CCountingCommDevice::Open(const std::string& strPath)
{
    ++m_counts.nOther;
    return m_pDevice->Open(strPath);
}

uint32_t CCountingCommDevice::Configure(const CommLineSettings& settings, uint32_t dwInQueue, uint32_t dwOutQueue)
{
    ++m_counts.nOther;
    return m_pDevice->Configure(settings, dwInQueue, dwOutQueue);
}

void CCountingCommDevice::Close()
{
    ++m_counts.nOther;
    m_pDevice->Close();
}

uint32_t CCountingCommDevice::QueryStatus(CommStatus& status)
{
    ++m_counts.nStatusQueries;
    return m_pDevice->QueryStatus(status);
}

uint32_t CCountingCommDevice::QueryTransmitQueue(CommStatus& status)
{
    ++m_counts.nTransmitQueries;
    return m_pDevice->QueryTransmitQueue(status);
}

uint32_t CCountingCommDevice::Read(uint8_t* pBuffer, size_t nMax, size_t& nRead)
{
    ++m_counts.nReads;
    return m_pDevice->Read(pBuffer, nMax, nRead);
}

uint32_t CCountingCommDevice::Write(const uint8_t* pData, size_t n, size_t& nWritten)
{
    ++m_counts.nWrites;
    return m_pDevice->Write(pData, n, nWritten);
}

uint32_t CCountingCommDevice::PurgeReceive()
{
    ++m_counts.nOther;
    return m_pDevice->PurgeReceive();
}

uint32_t CCountingCommDevice::SetBreak(bool bOn)
{
    ++m_counts.nOther;
    return m_pDevice->SetBreak(bOn);
}

bool CCountingCommDevice::WaitForInput(uint32_t ms)
{
    ++m_counts.nInputWaits;
    return m_pDevice->WaitForInput(ms);
}

std::unique_ptr<CCommDevice> CCountingCommDeviceFactory::CreateDevice()
{
    std::unique_ptr<CCommDevice> pDevice = m_factory.CreateDevice();
    // A null device is passed on unwrapped, because the wrapper dereferences its device unchecked.
    if (!pDevice) return pDevice;
    // The wrapper keeps a reference to m_counts, so this factory must outlive its devices.
    return std::make_unique<CCountingCommDevice>(std::move(pDevice), m_counts);
}
