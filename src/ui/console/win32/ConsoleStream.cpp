#include "ui/console/ConsoleStream.h"

#include <io.h>
#include <windows.h>

#include "ui/console/win32/CConsoleReader.h"
#include "ui/console/win32/ConsoleWake.h"

namespace {

// The system's handle behind a C runtime descriptor; null when there is none.
HANDLE StreamHandle(int fd)
{
    const intptr_t nHandle = _get_osfhandle(fd);
    if (nHandle == -1 || nHandle == -2) return nullptr;
    return reinterpret_cast<HANDLE>(nHandle);
}

} // namespace

bool ConsoleIsTerminal(int fd)
{
    DWORD dwMode = 0;
    HANDLE hStream = StreamHandle(fd);
    return hStream != nullptr && ::GetConsoleMode(hStream, &dwMode) != 0;
}

bool ConsoleEnableColour(int fd)
{
    HANDLE hStream = StreamHandle(fd);
    DWORD dwMode = 0;
    if (hStream == nullptr || !::GetConsoleMode(hStream, &dwMode)) return false;
    if ((dwMode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0) return true;
    // Consoles older than Windows 10 refuse the mode: they get plain text.
    return ::SetConsoleMode(hStream, dwMode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

ConsoleWaitResult ConsoleWaitForInput(int fd, int nWaitMs)
{
    HANDLE hStream = StreamHandle(fd);
    CConsoleReader* pReader = hStream != nullptr ? CConsoleReader::ForHandle(hStream) : nullptr;
    if (pReader == nullptr) return CONSOLE_FAILED;
    const HANDLE hReady = pReader->ReadyEvent();
    switch (const DWORD dwResult = ConsoleWaitForHandles(&hReady, 1, nWaitMs)) {
    case kConsoleWaitWoken: return CONSOLE_WOKEN;
    case kConsoleWaitTimeout: return CONSOLE_TIMEOUT;
    case kConsoleWaitFailed: return CONSOLE_FAILED;
    default: return dwResult == 0 ? CONSOLE_READY : CONSOLE_FAILED;
    }
}

long ConsoleReadBytes(int fd, char* pBuffer, size_t nSize)
{
    HANDLE hStream = StreamHandle(fd);
    CConsoleReader* pReader = hStream != nullptr ? CConsoleReader::ForHandle(hStream) : nullptr;
    if (pReader == nullptr) return 0;
    return pReader->Take(pBuffer, nSize);
}

void ConsoleReleaseInput(int fd)
{
    if (HANDLE hStream = StreamHandle(fd)) CConsoleReader::Release(hStream);
}

long ConsoleWriteBytes(int fd, const char* pBytes, size_t nSize)
{
    HANDLE hStream = StreamHandle(fd);
    if (hStream == nullptr) return -1;
    // Written as bytes, without the C runtime's line-end translation.
    const DWORD dwSize = nSize > MAXDWORD ? MAXDWORD : static_cast<DWORD>(nSize);
    DWORD dwWritten = 0;
    if (!::WriteFile(hStream, pBytes, dwSize, &dwWritten, nullptr) || dwWritten == 0) return -1;
    return static_cast<long>(dwWritten);
}
