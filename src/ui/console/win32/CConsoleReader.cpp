#include "ui/console/win32/CConsoleReader.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "ui/console/win32/ConsoleWake.h"

namespace {

// Bytes asked of the system at a time.
constexpr DWORD kConsoleReadChunk = 4096;

// After a console read that returned nothing, how long the control handler (which the system
// runs on a thread of its own) may take to report the Ctrl-C that ended it.
constexpr DWORD kInterruptGraceMs = 100;

// The readers of the streams in use, by the handle of each.
std::mutex g_readersLock;
std::map<HANDLE, CConsoleReader*> g_readers;

} // namespace

CConsoleReader* CConsoleReader::ForHandle(HANDLE hStream)
{
    std::lock_guard<std::mutex> guard(g_readersLock);
    auto it = g_readers.find(hStream);
    if (it != g_readers.end()) return it->second;
    // Never deleted: the thread may still be blocked in ReadFile when the process ends.
    auto* pReader = new CConsoleReader(hStream);
    if (!pReader->Start()) {
        delete pReader;
        return nullptr;
    }
    g_readers[hStream] = pReader;
    return pReader;
}

void CConsoleReader::Release(HANDLE hStream)
{
    // The reader itself stays (its thread reads its own copy of the handle until the end of
    // input); the handle's value may now be handed out for another stream.
    std::lock_guard<std::mutex> guard(g_readersLock);
    g_readers.erase(hStream);
}

CConsoleReader::CConsoleReader(HANDLE hStream)
    : m_hStream(hStream),
      m_bConsole([hStream] {
          DWORD dwMode = 0;
          return ::GetConsoleMode(hStream, &dwMode) != 0;
      }()),
      m_hReady(::CreateEventA(nullptr, TRUE, FALSE, nullptr)),
      m_hRoom(::CreateEventA(nullptr, TRUE, TRUE, nullptr))
{
}

CConsoleReader::~CConsoleReader()
{
    if (m_hReady != nullptr) ::CloseHandle(m_hReady);
    if (m_hRoom != nullptr) ::CloseHandle(m_hRoom);
}

bool CConsoleReader::Start()
{
    if (m_hReady == nullptr || m_hRoom == nullptr) return false;
    // The thread reads through a copy of the handle of its own, which it closes at the end of
    // input: the caller may close the stream's handle meanwhile.
    HANDLE hProcess = ::GetCurrentProcess();
    if (!::DuplicateHandle(hProcess, m_hStream, hProcess, &m_hStream, 0, FALSE, DUPLICATE_SAME_ACCESS)) return false;
    HANDLE hThread = ::CreateThread(nullptr, 0, ThreadMain, this, 0, nullptr);
    if (hThread == nullptr) {
        ::CloseHandle(m_hStream);
        return false;
    }
    ::CloseHandle(hThread);
    return true;
}

DWORD WINAPI CConsoleReader::ThreadMain(LPVOID pReader)
{
    static_cast<CConsoleReader*>(pReader)->Run();
    return 0;
}

bool CConsoleReader::WasInterrupted(DWORD dwError) const
{
    if (!m_bConsole) return false;
    // The console reports the interrupted read as aborted, whether or not the read failed.
    if (dwError == ERROR_OPERATION_ABORTED) return true;
    return ::WaitForSingleObject(ConsoleWakeEvent(), kInterruptGraceMs) == WAIT_OBJECT_0;
}

void CConsoleReader::Run()
{
    char buffer[kConsoleReadChunk];
    for (;;) {
        // 1. Room in the buffer, then one blocking read.
        ::WaitForSingleObject(m_hRoom, INFINITE);
        DWORD dwRead = 0;
        ::SetLastError(ERROR_SUCCESS);
        if (!::ReadFile(m_hStream, buffer, sizeof buffer, &dwRead, nullptr)) dwRead = 0;
        if (dwRead == 0 && WasInterrupted(::GetLastError())) continue;

        // 2. Hand the bytes over; nothing (or a failure) is the end of input.
        std::lock_guard<std::mutex> guard(m_lock);
        if (dwRead > 0) {
            m_strHeld.append(buffer, dwRead);
            if (m_strHeld.size() >= kMaxHeldBytes) ::ResetEvent(m_hRoom);
        } else {
            m_bEnd = true;
        }
        ::SetEvent(m_hReady);
        if (m_bEnd) {
            ::CloseHandle(m_hStream);
            return;
        }
    }
}

long CConsoleReader::Take(char* pBuffer, size_t nSize)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_strHeld.empty()) {
        if (m_bEnd) return 0;
        ::ResetEvent(m_hReady);
        return -1;
    }
    const size_t nTaken = std::min(nSize, m_strHeld.size());
    std::memcpy(pBuffer, m_strHeld.data(), nTaken);
    m_strHeld.erase(0, nTaken);
    if (m_strHeld.empty() && !m_bEnd) ::ResetEvent(m_hReady);
    ::SetEvent(m_hRoom);
    return static_cast<long>(nTaken);
}
