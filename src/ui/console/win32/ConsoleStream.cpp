#include "ui/console/ConsoleStream.h"

#include <io.h>
#include <windows.h>

#include <string>

#include "platform/win32/WideText.h"
#include "ui/console/win32/CConsoleReader.h"
#include "ui/console/win32/ConsoleWake.h"

namespace {

// The most bytes written to a console window in one wide write; a longer text (none is) goes as bytes.
constexpr size_t kMaxConsoleChunk = 1u << 20;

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
    // A console window shows its text in its own code page: the program's UTF-8 (a path in any
    // script) goes to it as wide characters, whole.
    DWORD dwMode = 0;
    if (::GetConsoleMode(hStream, &dwMode) && nSize > 0 && nSize <= kMaxConsoleChunk) {
        const std::wstring strWide = WideTextFromUtf8(std::string(pBytes, nSize));
        DWORD dwChars = 0;
        if (!strWide.empty() &&
            ::WriteConsoleW(hStream, strWide.data(), static_cast<DWORD>(strWide.size()), &dwChars, nullptr)) {
            return static_cast<long>(nSize);
        }
    }
    // Otherwise (a file, a pipe) written as bytes, without the C runtime's line-end translation.
    const DWORD dwSize = nSize > MAXDWORD ? MAXDWORD : static_cast<DWORD>(nSize);
    DWORD dwWritten = 0;
    if (!::WriteFile(hStream, pBytes, dwSize, &dwWritten, nullptr) || dwWritten == 0) return -1;
    return static_cast<long>(dwWritten);
}
