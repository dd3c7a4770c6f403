#include "ui/console/CConsoleSignals.h"

#include <atomic>

#include "ui/console/ConsoleQuitHandlers.h"
#include "ui/console/ConsoleStream.h"

namespace {

// Lock-free atomics: the handlers touch them from a signal handler or another thread.
std::atomic<int> g_nRequests{0};       // quit requests since start (or the last clear)
std::atomic<bool> g_bHangUp{false};
std::atomic<bool> g_bHold{false};
std::atomic<int> g_nHeldBase{0};        // requests counted when the hold began

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

} // namespace

bool CConsoleSignals::Install() { return InstallConsoleQuitHandlers(); }

void CConsoleSignals::NoteRequest(bool bHangUp)
{
    g_nRequests.fetch_add(1);
    if (bHangUp) g_bHangUp.store(true);
    ConsoleWakeWaiters();
}

bool CConsoleSignals::QuitRequested()
{
    if (g_bHold.load()) return false;
    return g_nRequests.load() > 0;
}

void CConsoleSignals::HoldQuit(bool bHold)
{
    if (bHold) g_nHeldBase.store(g_nRequests.load());
    g_bHold.store(bHold);
}

bool CConsoleSignals::IsHeld() { return g_bHold.load(); }

int CConsoleSignals::HeldRequests()
{
    if (!g_bHold.load()) return 0;
    return g_nRequests.load() - g_nHeldBase.load();
}

bool CConsoleSignals::HangUp() { return g_bHangUp.load(); }

void CConsoleSignals::ClearRequests()
{
    g_nRequests.store(0);
    g_nHeldBase.store(0);
    ConsoleDrainWake();
}
