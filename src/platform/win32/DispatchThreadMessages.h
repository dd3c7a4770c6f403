#pragma once
// The message dispatch of a wait on Windows: lets the thread's windows handle what is pending
// while a port waits, and tells a pending quit request.

// Removes, translates and dispatches the thread's pending messages, one after the other, until
// none is left (true) or the next one is the quit message (false). The quit message stays in
// the queue for the program's own message loop.
bool DispatchThreadMessages();
