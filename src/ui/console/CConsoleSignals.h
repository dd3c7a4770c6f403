#pragma once
// The quit request of the terminal wizard: Ctrl-C, a closed terminal or console window, and the
// system's requests to end (see ConsoleQuitHandlers.h). The handlers only note the request and
// wake a waiting read; the request stays pending until the program has ended the wizard.
//
// While the upgrade runs the request is held back (see HoldQuit): the instrument is never left
// half-loaded by the program itself. The first held request prints a notice; later ones are
// ignored.

class CConsoleSignals {
public:
    // Installs the handlers (once per process). False when they could not be installed.
    static bool Install();

    // Notes one request (bHangUp: the terminal went away with it) and wakes a waiting read.
    // Called by the handlers: safe in a signal handler.
    static void NoteRequest(bool bHangUp);

    // A quit was asked for and is not held back.
    static bool QuitRequested();

    // While held, a request is recorded but QuitRequested stays false; it takes effect when the
    // hold ends.
    static void HoldQuit(bool bHold);
    static bool IsHeld();
    // The number of requests that arrived since the hold began (0 when not held).
    static int HeldRequests();

    // The terminal was closed under the program: nothing can be read or shown any more.
    static bool HangUp();

    // For tests and the pager: forget requests that arrived so far.
    static void ClearRequests();
};
