#pragma once
// Turns SIGTERM and SIGINT into a readable byte on a pipe, so that the server's poll() wakes up
// for them and the server ends in its own loop, not inside a signal handler.

#include <string>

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

    // Empties the pipe; true when a signal arrived since the last call.
    bool TakeSignal();

private:
    int m_fdRead = -1;
    int m_fdWrite = -1;
    bool m_bInstalled = false;
};
