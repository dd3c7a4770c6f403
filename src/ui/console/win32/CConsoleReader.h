#pragma once
// Standard input on Windows, read by a thread of its own. Neither a console nor an anonymous
// pipe can be waited on for "a line is there": a console is signalled for every key and mouse
// event, a pipe always. The thread blocks in ReadFile and hands over what it read through a
// buffer and an event, which the wizard's waits take with the quit request's wake-up beside
// it. The buffer holds at most kMaxHeldBytes; the thread reads on once it has room.
//
// A read on a console that Ctrl-C ended returns nothing: that is the quit request, not the
// end of input, and the thread reads on.

#include <cstddef>
#include <mutex>
#include <string>

#include <windows.h>

class CConsoleReader {
public:
    // Bytes held for the wizard before the thread waits for room.
    static constexpr size_t kMaxHeldBytes = 64 * 1024;

    // The reader of a stream, made (and its thread started) on first use. It lives as long as
    // the process: its thread may stay blocked in the system's read until the process ends.
    // Null when the thread cannot be started.
    static CConsoleReader* ForHandle(HANDLE hStream);

    // The stream's handle is no longer read through its reader (see ConsoleReleaseInput).
    static void Release(HANDLE hStream);

    // Set while bytes or the end of input wait to be taken.
    HANDLE ReadyEvent() const { return m_hReady; }

    // Takes up to nSize held bytes: the count, 0 at the end of input, -1 when none are held.
    long Take(char* pBuffer, size_t nSize);

private:
    explicit CConsoleReader(HANDLE hStream);
    // Only a reader whose thread never started is deleted.
    ~CConsoleReader();
    CConsoleReader(const CConsoleReader&) = delete;
    CConsoleReader& operator=(const CConsoleReader&) = delete;
    // Starts the thread on a copy of the stream's handle; false (nothing started) on failure.
    bool Start();
    static DWORD WINAPI ThreadMain(LPVOID pReader);
    void Run();
    // A read that returned nothing was ended by Ctrl-C (the console's input goes on).
    bool WasInterrupted(DWORD dwError) const;

    HANDLE m_hStream;  // the thread's own copy of the stream's handle
    bool m_bConsole;
    HANDLE m_hReady;   // manual reset: bytes or the end are held
    HANDLE m_hRoom;    // manual reset: the buffer has room for another read
    std::mutex m_lock;
    std::string m_strHeld;
    bool m_bEnd = false;
};
