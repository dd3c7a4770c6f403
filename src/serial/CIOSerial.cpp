/*
 * Maps the device operations onto an owned serial port. Open, Close, Read and Write first check
 * that the port object exists, then call it and pass the thread's last system error to the base
 * class for recording. Read also merges the base class's pushed-back byte with what the port
 * delivers.
 */
#include "serial/CIOSerial.h"

#include <new>

#include "serial/DeviceErrors.h"
#include "serial/SerialErrors.h"

// A failed allocation leaves the pointer null instead of throwing; the operations then record
// IO_ERR_BAD_DEVICE.
CIOSerial::CIOSerial() : CIODevice(DEVICE_KIND_SERIAL), m_pPort(new (std::nothrow) CSerialNRSC) {}

CIOSerial::~CIOSerial()
{
    if (m_pPort != nullptr) m_pPort->Close();
}

int CIOSerial::Open(const void* pParams)
{
    if (pParams == nullptr) {
        SetError(IO_ERR_BAD_DEVICE);
        return 0;
    }
    return Open(*static_cast<const SerialOpenParams*>(pParams));
}

int CIOSerial::Open(const SerialOpenParams& params)
{
    if (m_pPort == nullptr) {
        SetError(IO_ERR_BAD_DEVICE);
        return 0;
    }
    if (m_pPort->IsOpen()) m_pPort->Close();
    // A byte pushed back on the last connection does not belong to the next one.
    m_nPushBack = 0;
    const bool bOpen = m_pPort->Open(params.pszPortName, params.nBaudRate, params.nParity, params.nStopBits,
                                     params.nDataBits, params.nInQueue, params.nOutQueue);
    SetErrorFromSystem();
    return bOpen ? 1 : 0;
}

int CIOSerial::Close(int)
{
    if (m_pPort == nullptr) {
        SetError(IO_ERR_BAD_DEVICE);
        return 0;
    }
    m_pPort->Close();
    SetErrorFromSystem();
    // A code recorded before this call and not yet taken also makes the result 0.
    return GetError() == 0 ? 1 : 0;
}

int CIOSerial::IsOpen() { return m_pPort != nullptr && m_pPort->IsOpen() ? 1 : 0; }

int CIOSerial::Read(void* pBuffer, int32_t nCount)
{
    if (m_pPort == nullptr) {
        SetError(IO_ERR_BAD_DEVICE);
        return 0;
    }
    if (nCount < 0) {
        SetError(IO_ERR_NEGATIVE_READ);
        return 0;
    }
    // A pushed-back byte comes before anything from the line.
    int nTaken = 0;
    if (m_nPushBack > 0 && nCount > 0) nTaken = CIODevice::Read(pBuffer, nCount);
    // A one-byte request met by the push-back returns without touching the port.
    if (nTaken > 0 && nTaken == nCount) return nTaken;

    // With nCount 10 and one byte pushed back, the port is asked for 9 bytes, stored from offset
    // 1.
    const int nRead = m_pPort->Read(static_cast<uint8_t*>(pBuffer) + nTaken, static_cast<uint32_t>(nCount - nTaken));
    SetErrorFromSystem();
    return nTaken + nRead;
}

int CIOSerial::Write(const void* pData, uint32_t nCount)
{
    if (m_pPort == nullptr) {
        SetError(IO_ERR_BAD_DEVICE);
        return 0;
    }
    const int nWritten = m_pPort->Write(pData, nCount);
    SetErrorFromSystem();
    return nWritten;
}

int CIOSerial::Reserved15() { return 0; }

void CIOSerial::GetErrorText(std::string& strText)
{
    CDeviceLock::CHold hold(m_lock);
    const uint32_t dwCode = GetError();
    // Tested first because these codes lie below IO_ERR_FIRST, where the base class would look
    // them up as system errors.
    if (dwCode >= SERIAL_ERR_FIRST && dwCode <= SERIAL_ERR_LAST) {
        LookupErrorText(strText, kSerialErrorTable);
    } else {
        CIODevice::GetErrorText(strText);
    }
}
