/*
 * Gives a device its default behaviour: operations that answer 0, a one-byte push-back and a
 * recorded error code. The single-byte calls go through the virtual Read and Write, so a device
 * that overrides those two serves them as well. A newer code replaces the recorded one, except
 * through SetErrorIfClear, which keeps the first.
 */
#include "serial/CIODevice.h"

#include <cstring>

#include "platform/SystemError.h"
#include "serial/DeviceErrors.h"

int CIODevice::Open(const void*) { return 0; }
int CIODevice::Close(int) { return 0; }
int CIODevice::IsOpen() { return 0; }
int CIODevice::Reserved4() { return 0; }
int CIODevice::Reserved5() { return 0; }
int CIODevice::Reserved6() { return 0; }
int CIODevice::Reserved7(int) { return 0; }
int CIODevice::Reserved8(int) { return 0; }
int CIODevice::Write(const void*, uint32_t) { return 0; }
int CIODevice::Reserved14() { return 0; }
int CIODevice::Reserved15() { return 0; }

int CIODevice::ReadByte(uint8_t* pByte) { return Read(pByte, 1); }

int CIODevice::WriteByte(const uint8_t* pByte) { return Write(pByte, 1); }

int CIODevice::Read(void* pBuffer, int32_t nCount)
{
    if (!IsOpen()) {
        SetError(IO_ERR_NOT_OPEN);
        return 0;
    }
    if (nCount < 0) {
        SetError(IO_ERR_NEGATIVE_READ);
        return 0;
    }
    // With a byte held, nCount 10 takes 1 and leaves none; nCount 0 takes nothing and the byte
    // stays held.
    const int32_t nTaken = nCount < m_nPushBack ? nCount : m_nPushBack;
    if (nTaken > 0) std::memcpy(pBuffer, &m_chPushBack, 1);
    m_nPushBack -= nTaken;
    return nTaken;
}

int CIODevice::PushBack(uint8_t byValue)
{
    if (!IsOpen()) {
        SetError(IO_ERR_NOT_OPEN);
        return 0;
    }
    if (m_nPushBack > 0) {
        SetError(IO_ERR_UNREAD_OVERFLOW);
        return 0;
    }
    m_chPushBack = byValue;
    m_nPushBack = 1;
    return 1;
}

uint32_t CIODevice::GetError()
{
    CDeviceLock::CHold hold(m_lock);
    return m_nError;
}

uint32_t CIODevice::TakeError()
{
    CDeviceLock::CHold hold(m_lock);
    const uint32_t dwCode = m_nError;
    m_nError = 0;
    return dwCode;
}

void CIODevice::GetErrorText(std::string& strText)
{
    CDeviceLock::CHold hold(m_lock);
    // The lock spans the test and the lookup, which takes it again, so the text belongs to the
    // code tested here.
    if (m_nError < IO_ERR_FIRST) {
        strText = SystemErrorText(m_nError);
    } else {
        LookupErrorText(strText, kDeviceErrorTable);
    }
}

void CIODevice::SetError(uint32_t dwCode)
{
    CDeviceLock::CHold hold(m_lock);
    m_nError = dwCode;
}

void CIODevice::SetErrorFromSystem()
{
    // Taken before locking: nothing in between may overwrite the thread's last error.
    const uint32_t dwCode = GetLastSystemError();
    // A zero must not wipe a code recorded earlier.
    if (dwCode == 0) return;
    {
        // The inner scope ends the hold before the last error is restored, so unlocking cannot
        // disturb it either.
        CDeviceLock::CHold hold(m_lock);
        m_nError = dwCode;
    }
    // Recording leaves the thread's last error as it was: taking the lock may change it (on
    // Windows), and callers read it right after the port call.
    SetLastSystemError(dwCode);
}

void CIODevice::LookupErrorText(std::string& strText, const ErrorTextEntry* pTable)
{
    CDeviceLock::CHold hold(m_lock);
    // A null table, like one without a matching row, falls through to the unrecognized text.
    for (const ErrorTextEntry* pRow = pTable; pRow != nullptr && pRow->dwCode != IO_TABLE_END; ++pRow) {
        if (pRow->dwCode == m_nError) {
            strText = pRow->pszText;
            return;
        }
    }
    strText = kUnrecognizedErrorText;
}

uint32_t CIODevice::GetAndClearError()
{
    // Without this outer hold another thread could record a code between the two calls, and
    // TakeError would clear it unseen.
    CDeviceLock::CHold hold(m_lock);
    const uint32_t dwCode = GetError();
    TakeError();
    return dwCode;
}

int CIODevice::SetErrorIfClear(uint32_t dwCode)
{
    CDeviceLock::CHold hold(m_lock);
    if (m_nError != 0) return 0;
    m_nError = dwCode;
    return 1;
}
