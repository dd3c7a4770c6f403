/*
 * Each logged call goes to the wrapped device first, then its outcome goes into the session log,
 * and the device's own error code is returned unchanged. State changes and failures become port
 * events, while bytes read or written become exchange entries. All entries of one object carry the
 * port number it took from the log when constructed. The log is held by reference and has to
 * outlive the device, whose destructor may still write to it.
 */
#include "app/CLoggingCommDevice.h"

#include <cstdio>

#include "app/CSessionLog.h"
#include "platform/SystemError.h"

namespace {

// The settings as an engineer writes them: "9600 8N1", "19200 8E2", "4800 8M1.5".
std::string SettingsText(const CommLineSettings& settings)
{
    static constexpr char kParityLetters[] = "NOEMS";   // parity codes 0 to 4
    static constexpr const char* kStopBits[] = {"1", "1.5", "2"};   // stop-bit codes 0 to 2
    std::string strText = std::to_string(settings.nBaudRate) + " " + std::to_string(settings.nByteSize);
    // A code outside the tables shows as itself after a question mark.
    if (settings.nParity >= 0 && settings.nParity <= 4) {
        // The code is the index into the letters: 9600 baud, 8 bits, parity 2 and stop code 0 give
        // "9600 8E1". Parity 7 would give "9600 8?71".
        strText += kParityLetters[settings.nParity];
    } else {
        strText.append("?").append(std::to_string(settings.nParity));
    }
    if (settings.nStopBits >= 0 && settings.nStopBits <= 2) {
        strText += kStopBits[settings.nStopBits];
    } else {
        strText.append("?").append(std::to_string(settings.nStopBits));
    }
    return strText;
}

std::string ErrorText(uint32_t dwError)
{
    // A code the system has no text for is shown by its number alone, as in "error 5".
    const std::string strText = SystemErrorText(dwError);
    return "error " + std::to_string(dwError) + (strText.empty() ? "" : ": " + strText);
}

} // namespace

CLoggingCommDevice::CLoggingCommDevice(std::unique_ptr<CCommDevice> pDevice, CSessionLog& log)
    : m_pDevice(std::move(pDevice)), m_log(log), m_nPort(log.NewPort())
{
}

CLoggingCommDevice::~CLoggingCommDevice()
{
    // A port event with false takes this port off the log's list of open ports. Left on it, the
    // number would keep the log marking lines with port numbers after the device is gone.
    if (m_bOpen) m_log.PortEvent(m_nPort, "released", false);
}

uint32_t CLoggingCommDevice::Open(const std::string& strPath)
{
    const uint32_t dwError = m_pDevice->Open(strPath);
    m_bOpen = dwError == 0;
    m_log.PortEvent(m_nPort, "open " + strPath + (m_bOpen ? "" : " failed, " + ErrorText(dwError)), m_bOpen);
    return dwError;
}

uint32_t CLoggingCommDevice::Configure(const CommLineSettings& settings, uint32_t dwInQueue, uint32_t dwOutQueue)
{
    const uint32_t dwError = m_pDevice->Configure(settings, dwInQueue, dwOutQueue);
    m_log.PortEvent(m_nPort, "settings " + SettingsText(settings) + (dwError == 0 ? "" : " failed, " + ErrorText(dwError)),
                    m_bOpen);
    return dwError;
}

void CLoggingCommDevice::Close()
{
    m_pDevice->Close();
    // Closing a port that is not noted as open still reaches the device but adds no entry.
    if (!m_bOpen) return;
    m_bOpen = false;
    m_log.PortEvent(m_nPort, "closed", false);
}

uint32_t CLoggingCommDevice::QueryStatus(CommStatus& status)
{
    const uint32_t dwError = m_pDevice->QueryStatus(status);
    NoteLineErrors(dwError, status);
    return dwError;
}

uint32_t CLoggingCommDevice::QueryTransmitQueue(CommStatus& status)
{
    const uint32_t dwError = m_pDevice->QueryTransmitQueue(status);
    NoteLineErrors(dwError, status);
    return dwError;
}

void CLoggingCommDevice::NoteLineErrors(uint32_t dwError, const CommStatus& status)
{
    // The status is read only after a successful query, and a query without error flags leaves no
    // entry.
    if (dwError != 0 || status.dwErrors == 0) return;
    char sz[48];
    std::snprintf(sz, sizeof sz, "line errors 0x%X", static_cast<unsigned>(status.dwErrors));
    m_log.PortEvent(m_nPort, sz, m_bOpen);
}

uint32_t CLoggingCommDevice::Read(uint8_t* pBuffer, size_t nMax, size_t& nRead)
{
    const uint32_t dwError = m_pDevice->Read(pBuffer, nMax, nRead);
    // Bytes that arrived are logged even if the call also reports an error. A count above nMax is
    // not used, since the log would then read past the buffer.
    if (nRead > 0 && nRead <= nMax) m_log.Exchange(m_nPort, EXCHANGE_RECEIVED, pBuffer, nRead);
    if (dwError != 0) {
        NoteFailure("read", dwError);
    } else {
        // A success forgets the last failure, so the same failure coming back later is noted
        // again.
        m_strLastFailure.clear();
    }
    return dwError;
}

uint32_t CLoggingCommDevice::Write(const uint8_t* pData, size_t n, size_t& nWritten)
{
    const uint32_t dwError = m_pDevice->Write(pData, n, nWritten);
    // What the driver took, in runs of bytes that are and are not the access word.
    const size_t nTaken = nWritten <= n ? nWritten : n;
    size_t nRun = 0;
    bool bRunSecret = false;
    for (size_t i = 0; i < nTaken; ++i) {
        // The mask keeps its state between writes, so each byte the driver took must pass through
        // it exactly once and in order. Bytes not taken are left out, as a caller sending them
        // again would feed them in twice.
        const bool bSecret = m_accessWord.IsSecret(pData[i]);
        // A change of kind closes the run before this byte. With i > nRun, a write that starts
        // inside the word logs no empty run first. "ENGRON", a return, "ABC" and a return in one
        // write give three runs: seven plain bytes, three secret ones, one plain.
        if (i > nRun && bSecret != bRunSecret) {
            m_log.Exchange(m_nPort, EXCHANGE_SENT, pData + nRun, i - nRun, bRunSecret);
            nRun = i;
        }
        bRunSecret = bSecret;
    }
    if (nTaken > nRun) m_log.Exchange(m_nPort, EXCHANGE_SENT, pData + nRun, nTaken - nRun, bRunSecret);
    if (dwError != 0) {
        NoteFailure("write", dwError);
    } else {
        m_strLastFailure.clear();
    }
    return dwError;
}

uint32_t CLoggingCommDevice::PurgeReceive()
{
    const uint32_t dwError = m_pDevice->PurgeReceive();
    if (dwError != 0) {
        NoteFailure("purge", dwError);
    } else {
        m_log.PortEvent(m_nPort, "receive side purged", m_bOpen);
    }
    return dwError;
}

uint32_t CLoggingCommDevice::SetBreak(bool bOn)
{
    const uint32_t dwError = m_pDevice->SetBreak(bOn);
    if (dwError != 0) {
        NoteFailure(bOn ? "break on" : "break off", dwError);
    } else {
        m_log.PortEvent(m_nPort, bOn ? "break on" : "break off", m_bOpen);
    }
    return dwError;
}

void CLoggingCommDevice::NoteFailure(const char* pszCall, uint32_t dwError)
{
    std::string strText = std::string(pszCall) + " failed, " + ErrorText(dwError);
    // The text holds both call and code, so a read failing three times with code 5 gives one
    // entry, while a write failing with code 5 is a new one. The text is kept until another
    // failure replaces it or a read or write succeeds.
    if (strText == m_strLastFailure) return;
    m_log.PortEvent(m_nPort, strText, m_bOpen);
    m_strLastFailure = std::move(strText);
}

std::unique_ptr<CCommDevice> CLoggingCommDeviceFactory::CreateDevice()
{
    std::unique_ptr<CCommDevice> pDevice = m_factory.CreateDevice();
    // A null device is handed back unwrapped, because the wrapper calls its device without
    // checking for null.
    if (!pDevice) return pDevice;
    return std::make_unique<CLoggingCommDevice>(std::move(pDevice), m_log);
}
