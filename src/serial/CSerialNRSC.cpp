#include "serial/CSerialNRSC.h"

#include <algorithm>

#include "platform/CClock.h"
#include "session/CRuntime.h"
#include "platform/SystemError.h"
#include "serial/CSerial.h"
#include "serial/SerialErrors.h"

namespace {

// The rates the port offers.
constexpr int kValidBaudRates[] = {50,    110,   300,   600,   1200,   2400,   4800,   9600,
                                   14400, 19200, 38400, 56000, 57600, 115200, 128000, 256000};

// Rate digit of a packed settings code; any other digit means 9600.
constexpr struct {
    uint32_t dwDigit;
    int nBaudRate;
} kPackedRateDigits[] = {
    {0, 300}, {1, 1200}, {2, 2400}, {3, 4800}, {5, 19200}, {6, 38400}, {7, 57600}, {8, 115200},
};

constexpr uint32_t kPackedParityEven = 2;   // parity digit for even parity
constexpr uint32_t kPackedParityOdd = 3;    // parity digit for odd parity
constexpr uint32_t kPackedStopTwo = 2;      // stop digit for two stop bits

constexpr int kParityNone = 0;
constexpr int kParityOdd = 1;
constexpr int kParityEven = 2;
constexpr int kStopBitsOne = 0;
constexpr int kStopBitsTwo = 2;

uint32_t QueueSize(int nBytes) { return nBytes > 0 ? static_cast<uint32_t>(nBytes) : 0; }

} // namespace

CSerialNRSC::CSerialNRSC() = default;

CSerialNRSC::CSerialNRSC(const char* pszPort, int nBaudRate, int nParity, int nStopBits, int nByteSize,
                         int nInQueue, int nOutQueue)
{
    Open(pszPort, nBaudRate, nParity, nStopBits, nByteSize, nInQueue, nOutQueue);
}

CSerialNRSC::~CSerialNRSC() { Close(); }

bool CSerialNRSC::Fail(uint32_t dwCode)
{
    SetLastSystemError(dwCode);
    return false;
}

bool CSerialNRSC::Succeeded(uint32_t dwError) { return dwError == 0 || Fail(dwError); }

bool CSerialNRSC::Open(const char* pszPort, int nBaudRate, int nParity, int nStopBits, int nByteSize,
                       int nInQueue, int nOutQueue)
{
    // An open device would otherwise be dropped without being closed.
    if (IsOpen()) Close();

    // 1. The device path from the port name.
    m_strPort = CSerial::MakeDeviceName(pszPort != nullptr ? pszPort : "");

    // 2. Settings, buffer sizes and driver time-outs.
    m_nBaudRate = ValidateBaudRate(nBaudRate);
    m_nParity = nParity;
    m_nStopBits = nStopBits;
    m_nByteSize = nByteSize;
    m_dwInQueue = QueueSize(nInQueue);
    m_dwOutQueue = QueueSize(nOutQueue);
    std::copy(std::begin(kDefaultTimeouts), std::end(kDefaultTimeouts), m_timeouts);

    // 3. Open the device for exclusive use, only if it exists ("Can't open serial port").
    std::unique_ptr<CCommDevice> pComm = CRuntime::DeviceFactory().CreateDevice();
    if (pComm == nullptr) return Fail(SERIAL_ERR_INVALID_HANDLE);
    const uint32_t dwOpenError = pComm->Open(m_strPort);
    if (dwOpenError != 0) {
        pComm.reset();
        return Fail(dwOpenError);
    }
    m_pComm = std::move(pComm);

    // 4. Line settings, buffers, time-outs ("Can't configure serial port"). The failed step's
    //    code must survive the close.
    if (!Configure()) {
        const uint32_t dwError = GetLastSystemError();
        Close();
        SetLastSystemError(dwError);
        return false;
    }

    // 5. The transfer events of the platform's overlapped I/O live inside the device.
    return true;
}

bool CSerialNRSC::Configure()
{
    if (!IsOpen()) return Fail(SERIAL_ERR_INVALID_HANDLE);
    CommLineSettings settings;
    settings.nBaudRate = m_nBaudRate;
    settings.nByteSize = m_nByteSize;
    settings.nParity = m_nParity;
    settings.nStopBits = m_nStopBits;
    return Succeeded(m_pComm->Configure(settings, m_dwInQueue, m_dwOutQueue));
}

void CSerialNRSC::Close()
{
    if (m_pComm == nullptr) return;
    m_pComm->Close();
    m_pComm.reset();
}

int CSerialNRSC::Read(void* pBuffer, uint32_t n)
{
    if (!IsOpen()) {
        Fail(SERIAL_ERR_INVALID_HANDLE);
        return 0;
    }
    if (n == 0) {
        Fail(SERIAL_WARN_READ_ZERO);
        return 0;
    }

    // Line errors in a successful status query do not stop the read.
    CommStatus status;
    if (!Succeeded(m_pComm->QueryStatus(status))) return 0;
    const uint32_t nWanted = std::min(n, status.dwInQueue);
    if (nWanted == 0) return 0;

    size_t nRead = 0;
    if (!Succeeded(m_pComm->Read(static_cast<uint8_t*>(pBuffer), nWanted, nRead))) return 0;
    return static_cast<int>(std::min<size_t>(nRead, nWanted));
}

int CSerialNRSC::Write(const void* pData, uint32_t n)
{
    if (n == 0) {
        Fail(SERIAL_WARN_WRITE_ZERO);
        return 0;
    }
    if (!IsOpen()) {
        Fail(SERIAL_ERR_INVALID_HANDLE);
        return 0;
    }

    CommStatus status;
    if (!Succeeded(m_pComm->QueryTransmitQueue(status))) return 0;

    // The whole write must fit, with a byte to spare, into what the transmit buffer has free.
    const uint32_t dwFree = m_dwOutQueue > status.dwOutQueue ? m_dwOutQueue - status.dwOutQueue : 0;
    if (dwFree <= n) {
        Fail(SERIAL_ERR_BUFFER_FULL);
        return 0;
    }

    size_t nWritten = 0;
    if (!Succeeded(m_pComm->Write(static_cast<const uint8_t*>(pData), n, nWritten))) return 0;
    if (nWritten != n) {
        Fail(SERIAL_ERR_SHORT_WRITE);
        return 0;
    }
    return static_cast<int>(n);
}

bool CSerialNRSC::SendBreak(int ms)
{
    if (!IsOpen()) return Fail(SERIAL_ERR_INVALID_HANDLE);
    // 1. Discard what was received before the break; the transmit side is left alone.
    if (!Succeeded(m_pComm->PurgeReceive())) return false;
    // 2. Hold the line in break for the given time.
    if (!Succeeded(m_pComm->SetBreak(true))) return false;
    CRuntime::Clock().Sleep(ms > 0 ? static_cast<uint32_t>(ms) : 0);
    // 3. Release it; a failure here changes nothing for the caller.
    m_pComm->SetBreak(false);
    return true;
}

bool CSerialNRSC::IsValidBaudRate(int nBaudRate)
{
    return std::find(std::begin(kValidBaudRates), std::end(kValidBaudRates), nBaudRate) != std::end(kValidBaudRates);
}

int CSerialNRSC::ValidateBaudRate(int nBaudRate) { return IsValidBaudRate(nBaudRate) ? nBaudRate : kFallbackBaudRate; }

bool CSerialNRSC::IsValidParity(int nParity) { return nParity >= kParityNone && nParity <= kParityEven; }

bool CSerialNRSC::IsValidStopBits(int nStopBits) { return nStopBits == kStopBitsOne || nStopBits == kStopBitsTwo; }

bool CSerialNRSC::IsDataWaiting()
{
    uint32_t dwLineErrors = 0;
    return GetBytesWaiting(dwLineErrors) > 0;
}

bool CSerialNRSC::SetReadTimeout(uint32_t ms)
{
    m_timeouts[2] = ms;
    return IsOpen() || Fail(SERIAL_ERR_INVALID_HANDLE);
}

int32_t CSerialNRSC::GetBytesWaiting(uint32_t& dwLineErrors)
{
    dwLineErrors = 0;
    if (!IsOpen()) {
        Fail(SERIAL_ERR_INVALID_HANDLE);
        return -1;
    }
    CommStatus status;
    if (!Succeeded(m_pComm->QueryStatus(status))) return -1;
    dwLineErrors = status.dwErrors;
    return static_cast<int32_t>(std::min<uint32_t>(status.dwInQueue, INT32_MAX));
}

void CSerialNRSC::SetFromPackedCode(uint32_t dwCode)
{
    const uint32_t dwRateDigit = (dwCode >> 8) & 0xF;
    const uint32_t dwParityDigit = (dwCode >> 4) & 0xF;
    const uint32_t dwStopDigit = dwCode & 0xF;

    int nBaudRate = kFallbackBaudRate;
    for (const auto& row : kPackedRateDigits) {
        if (row.dwDigit == dwRateDigit) nBaudRate = row.nBaudRate;
    }
    int nParity = kParityNone;
    if (dwParityDigit == kPackedParityEven) nParity = kParityEven;
    if (dwParityDigit == kPackedParityOdd) nParity = kParityOdd;
    const int nStopBits = dwStopDigit == kPackedStopTwo ? kStopBitsTwo : kStopBitsOne;

    m_nBaudRate = IsValidBaudRate(nBaudRate) ? nBaudRate : kFallbackBaudRate;
    m_nParity = IsValidParity(nParity) ? nParity : kParityNone;
    m_nStopBits = IsValidStopBits(nStopBits) ? nStopBits : kStopBitsOne;
    m_nByteSize = 8;
}
