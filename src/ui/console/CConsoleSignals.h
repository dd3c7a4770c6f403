#pragma once
// The quit request of the terminal wizard: Ctrl-C (SIGINT), a closed terminal (SIGHUP) and
// SIGTERM. The handlers only note the request and wake a poll() through a pipe; the request
// stays pending until the program has ended the wizard. SIGPIPE is ignored so that output to a
// closed terminal or pipe fails quietly instead of killing the process mid-upgrade.
//
// While the upgrade runs the request is held back (see HoldQuit): the instrument is never left
// half-loaded by the program itself. The first held request prints a notice; later ones are
// ignored.

#include <atomic>

class CConsoleSignals {
public:
    // Installs the handlers (once per process). False when the wake-up pipe could not be made.
    static bool Install();

    // A quit was asked for and is not held back.
    static bool QuitRequested();
    // The descriptor that becomes readable when a signal arrived; -1 before Install.
    static int WakeDescriptor();
    // Empties the wake-up pipe after poll() reported it.
    static void DrainWake();

    // While held, a request is recorded but QuitRequested stays false; it takes effect when the
    // hold ends. Returns the number of requests that arrived since the hold began.
    static void HoldQuit(bool bHold);
    static int HeldRequests();

    // The terminal was closed under the program: nothing can be read or shown any more.
    static bool HangUp();

    // For tests and the pager: forget requests that arrived so far.
    static void ClearRequests();
};
