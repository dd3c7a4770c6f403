#pragma once
// Turns SIGTERM and SIGINT (stop) and SIGUSR1 (cycle the instrument's power) into readable
// bytes on a pipe, so that the server's poll() wakes up for them and the server acts in its own
// loop, not inside a signal handler.

#include <string>

struct SignalsTaken {
    bool bStop = false;        // SIGTERM or SIGINT
    int nPowerCycles = 0;      // SIGUSR1, one power cycle each
};

class CSignalPipe {
public:
    CSignalPipe() = default;
    ~CSignalPipe();   // puts the previous handlers back
    CSignalPipe(const CSignalPipe&) = delete;
    CSignalPipe& operator=(const CSignalPipe&) = delete;

    // Creates the pipe and installs the handlers (one instance at a time). False with a reason.
    bool Install(std::string& strError);

    // The descriptor to poll for POLLIN.
    int ReadFd() const { return m_fdRead; }

    // Empties the pipe: the signals that arrived since the last call.
    SignalsTaken TakeSignals();

private:
    int m_fdRead = -1;
    int m_fdWrite = -1;
    bool m_bInstalled = false;
};
