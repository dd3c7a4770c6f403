#include "serial/win32/CWin32CommDevice.h"

#include <algorithm>
#include <cctype>

#include "platform/CSystemClock.h"
#include "serial/DeviceNamespacePrefix.h"
#include "serial/win32/PortClaimPrefix.h"

namespace {

// The driver's time-outs: the read-total constant of 2000 ms bounds a read the driver cannot
// fill; reads here ask only for bytes already waiting, and the waiting read is cancelled at the
// end of its slice. Writes have no time-out.
constexpr COMMTIMEOUTS kDriverTimeouts = {0, 0, 2000, 0, 0};

// Refused when the port is already open: the answer Windows gives for a port in use.
constexpr uint32_t kPortInUse = ERROR_ACCESS_DENIED;

// The error of the call that just failed (never 0, which would read as success).
uint32_t LastError()
{
    const DWORD dwError = ::GetLastError();
    return dwError != 0 ? static_cast<uint32_t>(dwError) : static_cast<uint32_t>(ERROR_GEN_FAILURE);
}

HANDLE CreateManualResetEvent() { return ::CreateEventA(nullptr, TRUE, FALSE, nullptr); }

void CloseEvent(OVERLAPPED& ov)
{
    if (ov.hEvent != nullptr) ::CloseHandle(ov.hEvent);
    ov = OVERLAPPED{};
}

// Starts an overlapped record over with its event.
void Rearm(OVERLAPPED& ov)
{
    HANDLE hEvent = ov.hEvent;
    ov = OVERLAPPED{};
    ov.hEvent = hEvent;
    ::ResetEvent(hEvent);
}

} // namespace

CWin32CommDevice::~CWin32CommDevice() { Close(); }

std::string CWin32CommDevice::ClaimName(const std::string& strPath)
{
    std::string strName = strPath;
    if (strName.rfind(kDeviceNamespacePrefix, 0) == 0) strName.erase(0, sizeof kDeviceNamespacePrefix - 1);
    // A backslash would make the rest a namespace of its own.
    std::replace(strName.begin(), strName.end(), '\\', '_');
    for (char& ch : strName) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return kClaimPrefix + strName;
}

uint32_t CWin32CommDevice::Open(const std::string& strPath)
{
    if (IsOpen()) return kPortInUse;

    // 1. Claim the port. The driver of a real port refuses a second opener by itself; the claim
    //    does the same where a driver does not (a port emulated over a terminal device).
    HANDLE hClaim = ::CreateMutexA(nullptr, FALSE, ClaimName(strPath).c_str());
    if (hClaim == nullptr) return LastError();
    if (::GetLastError() == ERROR_ALREADY_EXISTS) {
        ::CloseHandle(hClaim);
        return kPortInUse;
    }

    // 2. Open it for reading and writing, for exclusive use, only if it exists, overlapped.
    HANDLE hComm = ::CreateFileA(strPath.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_OVERLAPPED, nullptr);
    if (hComm == INVALID_HANDLE_VALUE) {
        const uint32_t dwError = LastError();
        ::CloseHandle(hClaim);
        return dwError;
    }

    // 3. The events of the read and write records.
    m_ovRead.hEvent = CreateManualResetEvent();
    m_ovWrite.hEvent = CreateManualResetEvent();
    if (m_ovRead.hEvent == nullptr || m_ovWrite.hEvent == nullptr) {
        const uint32_t dwError = LastError();
        CloseEvent(m_ovRead);
        CloseEvent(m_ovWrite);
        ::CloseHandle(hComm);
        ::CloseHandle(hClaim);
        return dwError;
    }
    m_hComm = hComm;
    m_hClaim = hClaim;
    m_bHeld = false;
    return 0;
}

void CWin32CommDevice::ApplyLineSettings(const CommLineSettings& settings, DCB& dcb)
{
    dcb.BaudRate = static_cast<DWORD>(settings.nBaudRate);
    dcb.ByteSize = static_cast<BYTE>(settings.nByteSize);
    dcb.Parity = static_cast<BYTE>(settings.nParity);       // NOPARITY 0 .. SPACEPARITY 4
    dcb.StopBits = static_cast<BYTE>(settings.nStopBits);   // ONESTOPBIT 0, ONE5STOPBITS 1, TWOSTOPBITS 2
    dcb.fBinary = TRUE;
    dcb.fOutxCtsFlow = FALSE;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fDsrSensitivity = FALSE;
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    dcb.fRtsControl = RTS_CONTROL_ENABLE;
    dcb.fOutX = FALSE;
    dcb.fInX = FALSE;
    dcb.fAbortOnError = FALSE;
}

uint32_t CWin32CommDevice::Configure(const CommLineSettings& settings, uint32_t dwInQueue, uint32_t dwOutQueue)
{
    if (!IsOpen()) return ERROR_INVALID_HANDLE;
    if (settings.nBaudRate <= 0 || settings.nByteSize < 5 || settings.nByteSize > 8 || settings.nParity < 0 ||
        settings.nParity > SPACEPARITY || settings.nStopBits < 0 || settings.nStopBits > TWOSTOPBITS) {
        return ERROR_INVALID_PARAMETER;
    }

    // 1. The line settings: read what the driver has, change what the line needs, write back.
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!::GetCommState(m_hComm, &dcb)) return LastError();
    ApplyLineSettings(settings, dcb);
    if (!::SetCommState(m_hComm, &dcb)) return LastError();

    // 2. The driver's queues, when sizes are asked for.
    if ((dwInQueue != 0 || dwOutQueue != 0) && !::SetupComm(m_hComm, dwInQueue, dwOutQueue)) return LastError();

    // 3. The driver's time-outs.
    COMMTIMEOUTS timeouts = kDriverTimeouts;
    if (!::SetCommTimeouts(m_hComm, &timeouts)) return LastError();
    return 0;
}

void CWin32CommDevice::Close()
{
    if (!IsOpen()) return;
    ::CloseHandle(m_hComm);
    m_hComm = INVALID_HANDLE_VALUE;
    CloseEvent(m_ovRead);
    CloseEvent(m_ovWrite);
    ::CloseHandle(m_hClaim);
    m_hClaim = nullptr;
    m_bHeld = false;
}

uint32_t CWin32CommDevice::QueryStatus(CommStatus& status)
{
    if (!IsOpen()) return ERROR_INVALID_HANDLE;
    DWORD dwErrors = 0;
    COMSTAT comstat{};
    if (!::ClearCommError(m_hComm, &dwErrors, &comstat)) return LastError();
    status.dwErrors = dwErrors;
    status.dwInQueue = comstat.cbInQue + (m_bHeld ? 1u : 0u);
    status.dwOutQueue = comstat.cbOutQue;
    return 0;
}

uint32_t CWin32CommDevice::Complete(BOOL bStarted, OVERLAPPED& ov, DWORD& dwCount)
{
    dwCount = 0;
    if (!bStarted && ::GetLastError() != ERROR_IO_PENDING) return LastError();
    if (!::GetOverlappedResult(m_hComm, &ov, &dwCount, TRUE)) return LastError();
    return 0;
}

uint32_t CWin32CommDevice::Read(uint8_t* pBuffer, size_t nMax, size_t& nRead)
{
    nRead = 0;
    if (!IsOpen()) return ERROR_INVALID_HANDLE;
    if (nMax == 0) return 0;

    // 1. The byte a wait took from the driver comes first.
    if (m_bHeld) {
        pBuffer[nRead++] = m_byHeld;
        m_bHeld = false;
    }

    // 2. Then as much as the driver holds: a read of bytes already there completes at once.
    DWORD dwErrors = 0;
    COMSTAT comstat{};
    if (!::ClearCommError(m_hComm, &dwErrors, &comstat)) return nRead > 0 ? 0 : LastError();
    const DWORD dwWanted = static_cast<DWORD>(std::min<size_t>(nMax - nRead, comstat.cbInQue));
    if (dwWanted == 0) return 0;
    Rearm(m_ovRead);
    DWORD dwCount = 0;
    const uint32_t dwError = Complete(::ReadFile(m_hComm, pBuffer + nRead, dwWanted, nullptr, &m_ovRead), m_ovRead, dwCount);
    nRead += dwCount;
    return nRead > 0 ? 0 : dwError;
}

uint32_t CWin32CommDevice::Write(const uint8_t* pData, size_t n, size_t& nWritten)
{
    nWritten = 0;
    if (!IsOpen()) return ERROR_INVALID_HANDLE;
    if (n == 0) return 0;
    Rearm(m_ovWrite);
    DWORD dwCount = 0;
    const DWORD dwLength = static_cast<DWORD>(std::min<size_t>(n, MAXDWORD));
    const uint32_t dwError = Complete(::WriteFile(m_hComm, pData, dwLength, nullptr, &m_ovWrite), m_ovWrite, dwCount);
    nWritten = dwCount;
    return dwError;
}

uint32_t CWin32CommDevice::PurgeReceive()
{
    if (!IsOpen()) return ERROR_INVALID_HANDLE;
    m_bHeld = false;
    return ::PurgeComm(m_hComm, PURGE_RXABORT | PURGE_RXCLEAR) ? 0 : LastError();
}

uint32_t CWin32CommDevice::SetBreak(bool bOn)
{
    if (!IsOpen()) return ERROR_INVALID_HANDLE;
    const BOOL bDone = bOn ? ::SetCommBreak(m_hComm) : ::ClearCommBreak(m_hComm);
    return bDone ? 0 : LastError();
}

bool CWin32CommDevice::WaitForInput(uint32_t ms)
{
    if (!IsOpen()) return false;
    // The slice is measured on the machine's fine monotonic clock: the tick count moves in steps
    // of 10 to 16 ms, so a slice measured with it could end a whole step early.
    CSystemClock clock;
    const uint64_t tStart = clock.NowMs();
    // A slice that cannot wait in the system (the port has gone) is slept out here rather than
    // spun through by the caller. Sleep may wake a little early, so it is checked again.
    auto sleepOut = [&clock, tStart, ms]() {
        for (uint64_t nElapsed = clock.NowMs() - tStart; nElapsed < ms; nElapsed = clock.NowMs() - tStart) {
            ::Sleep(static_cast<DWORD>(ms - nElapsed));
        }
        return false;
    };

    // 1. Input already waiting.
    if (m_bHeld) return true;
    DWORD dwErrors = 0;
    COMSTAT comstat{};
    if (!::ClearCommError(m_hComm, &dwErrors, &comstat)) return sleepOut();
    if (comstat.cbInQue > 0) return true;

    // 2. Otherwise an overlapped read of one byte, waited for in the system for the slice. The
    //    byte it brings is held for the next Read and counted as waiting.
    Rearm(m_ovRead);
    if (!::ReadFile(m_hComm, &m_byHeld, 1, nullptr, &m_ovRead) && ::GetLastError() != ERROR_IO_PENDING) {
        return sleepOut();
    }
    if (::WaitForSingleObject(m_ovRead.hEvent, ms) != WAIT_OBJECT_0) {
        // 3. Nothing came: the read is cancelled and settled (a byte may still have raced in).
        ::CancelIo(m_hComm);
    }
    DWORD dwCount = 0;
    const BOOL bDone = ::GetOverlappedResult(m_hComm, &m_ovRead, &dwCount, TRUE);
    if (bDone && dwCount == 1) {
        m_bHeld = true;
        return true;
    }
    const DWORD dwError = bDone ? 0 : ::GetLastError();
    if (dwError != 0 && dwError != ERROR_OPERATION_ABORTED) return sleepOut();
    // The driver's own time-out ended the read early: the rest of the slice is still to wait.
    return clock.NowMs() - tStart < ms ? sleepOut() : false;
}
