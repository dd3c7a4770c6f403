#pragma once
// The wake-up of a waiting read on Windows: a manual-reset event that the console's control
// handler sets, waited on beside the input with the thread's messages let through.

#include <windows.h>

// The event (made on first use); set when a quit request arrived and no wait has taken it yet.
HANDLE ConsoleWakeEvent();

// What ConsoleWaitForHandles ended with beside the index of a handle.
constexpr DWORD kConsoleWaitWoken = 0xFFFF0001;
constexpr DWORD kConsoleWaitTimeout = 0xFFFF0002;
constexpr DWORD kConsoleWaitFailed = 0xFFFF0003;

// Waits up to nWaitMs (no limit when negative) until one of the handles is signalled (its
// index), the wake event is (kConsoleWaitWoken, the event taken) or the time is up. Messages
// that arrive for the thread meanwhile are dispatched; a quit message among them counts as a
// quit request and ends the wait as woken.
DWORD ConsoleWaitForHandles(const HANDLE* pHandles, DWORD dwCount, int nWaitMs);
