#pragma once
// The standard streams of the terminal wizard as the operating system offers them, and the
// wake-up that a quit request gives a waiting read. One implementation per platform (posix/ and
// win32/); the line handling above them is shared. Streams are named by the C runtime's
// descriptors (0 standard input, 1 standard output).

#include <cstddef>

enum ConsoleWaitResult : int {
    CONSOLE_READY,     // bytes (or the end of input) can be read now
    CONSOLE_WOKEN,     // a quit request (or a message for the thread) ended the wait early
    CONSOLE_TIMEOUT,   // nothing came in the time given
    CONSOLE_FAILED,    // the stream cannot be waited on: taken as the end of input
};

// The stream is a terminal (POSIX) or a console (Windows): a person types or reads there.
bool ConsoleIsTerminal(int fd);

// Switches the stream to coloured output where it can show it, and says whether it can: on
// POSIX a terminal whose TERM is not "dumb", on Windows a console that takes virtual-terminal
// sequences.
bool ConsoleEnableColour(int fd);

// Waits up to nWaitMs (no limit when negative) until the stream has bytes or its end, or a
// quit request wakes the wait.
ConsoleWaitResult ConsoleWaitForInput(int fd, int nWaitMs);

// Reads what the stream holds, at most nSize bytes: the count, 0 at the end of input, or -1
// when nothing is there after all (the caller waits again).
long ConsoleReadBytes(int fd, char* pBuffer, size_t nSize);

// The stream's input is no longer read through the functions above; called before its
// descriptor is closed (which may then be made again for another stream).
void ConsoleReleaseInput(int fd);

// Writes up to nSize bytes: the count written, 0 when interrupted before any (write again), or
// -1 when nobody reads the stream any more.
long ConsoleWriteBytes(int fd, const char* pBytes, size_t nSize);

// Waits up to nWaitMs for a quit request's wake-up alone: true when woken.
bool ConsoleWaitForWake(int nWaitMs);

// Wakes every wait above; safe in a signal handler and from the system's control-handler
// thread.
void ConsoleWakeWaiters();

// Forgets wake-ups that no wait has taken yet.
void ConsoleDrainWake();
