/*
 * Lets a thread wait on handles, on one process-wide wake event and on its own message queue at
 * once. ConsoleWakeWaiters sets the event, which stays set until a wait reports it or
 * ConsoleDrainWake clears it, so a wake sent before the wait begins is not lost.
 */
#include "ui/console/win32/ConsoleWake.h"

#include "platform/win32/DispatchThreadMessages.h"
#include "ui/console/CConsoleSignals.h"
#include "ui/console/ConsoleStream.h"

namespace {

// The handles one wait takes besides the wake event (the system allows 63 in all).
constexpr DWORD kMaxWaitHandles = 8;

} // namespace

HANDLE ConsoleWakeEvent()
{
    // Made on first use, by whichever thread comes first (a function's static is made once).
    static const HANDLE hWake = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    return hWake;
}

DWORD ConsoleWaitForHandles(const HANDLE* pHandles, DWORD dwCount, int nWaitMs)
{
    if (dwCount > kMaxWaitHandles || ConsoleWakeEvent() == nullptr) return kConsoleWaitFailed;
    HANDLE handles[kMaxWaitHandles + 1];
    for (DWORD i = 0; i < dwCount; ++i) handles[i] = pHandles[i];
    // Last in the array, since the lowest signalled index is reported: a ready handle wins and the
    // wake stays set for the next wait.
    handles[dwCount] = ConsoleWakeEvent();

    // A fixed end time keeps dispatched messages from stretching the wait: 300 ms into a wait of
    // 1000, the next pass asks for 700.
    const ULONGLONG tEnd = nWaitMs < 0 ? 0 : ::GetTickCount64() + static_cast<ULONGLONG>(nWaitMs);
    for (;;) {
        DWORD dwWait = INFINITE;
        if (nWaitMs >= 0) {
            const ULONGLONG tNow = ::GetTickCount64();
            dwWait = tNow >= tEnd ? 0 : static_cast<DWORD>(tEnd - tNow);
        }
        // With one handle, result 0 is that handle, 1 the wake event and 2 a message.
        const DWORD dwResult = ::MsgWaitForMultipleObjects(dwCount + 1, handles, FALSE, dwWait, QS_ALLINPUT);
        if (dwResult < WAIT_OBJECT_0 + dwCount) return dwResult - WAIT_OBJECT_0;
        if (dwResult == WAIT_OBJECT_0 + dwCount) {
            ::ResetEvent(handles[dwCount]);
            return kConsoleWaitWoken;
        }
        if (dwResult == WAIT_OBJECT_0 + dwCount + 1) {
            if (DispatchThreadMessages()) continue;
            CConsoleSignals::NoteRequest(false);
            return kConsoleWaitWoken;
        }
        if (dwResult == WAIT_TIMEOUT) return kConsoleWaitTimeout;
        return kConsoleWaitFailed;
    }
}

void ConsoleWakeWaiters()
{
    if (HANDLE hWake = ConsoleWakeEvent()) ::SetEvent(hWake);
}

void ConsoleDrainWake()
{
    if (HANDLE hWake = ConsoleWakeEvent()) ::ResetEvent(hWake);
}

bool ConsoleWaitForWake(int nWaitMs)
{
    if (nWaitMs < 0) nWaitMs = 0;
    return ConsoleWaitForHandles(nullptr, 0, nWaitMs) == kConsoleWaitWoken;
}
