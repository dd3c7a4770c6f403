#pragma once
// One port's worker as the supervisor of a run of several ports sees it: a process started
// with a command line, whose standard output and standard error arrive as text, that ends by
// itself (or by a signal), and that can be interrupted (Ctrl-C passed on) or killed. The
// process of the platform implements it (WorkerProcess.h); tests put a script in its place.

#include <string>

class CWorkerChannel {
public:
    virtual ~CWorkerChannel() = default;

    // Appends what has arrived on standard output and standard error since the last call;
    // never blocks.
    virtual void ReadAvailable(std::string& strOutput, std::string& strErrors) = 0;

    // The process has ended and everything it wrote has been read. nExitStatus is then its
    // exit status, or -1 when it did not exit by itself; strHow says how it ended then
    // ("signal 11" on POSIX, "exception 0xC0000005" on Windows).
    virtual bool HasEnded(int& nExitStatus, std::string& strHow) = 0;

    // Passes a quit request on, as Ctrl-C would reach a run of one port.
    virtual void Interrupt() = 0;

    // Ends the process at once (a worker that hangs) and waits until it has gone.
    virtual void Kill() = 0;
};
