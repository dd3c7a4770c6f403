#pragma once
// A child process that opens a device and keeps it open until the parent lets go: a program
// holding a port, for the tests of what a failed connection names. It ends by itself when the
// parent closes its pipe (the destructor), with no waiting on a clock.

#include <cstdint>
#include <string>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

class CHoldingChild {
public:
    // nCloseInChild: a descriptor of the parent's the child closes first (-1: none), so that
    // it does not hold what the parent holds.
    CHoldingChild(const std::string& strDevice, int nCloseInChild)
    {
        int releaseFds[2] = {-1, -1};
        int readyFds[2] = {-1, -1};
        if (pipe(releaseFds) != 0 || pipe(readyFds) != 0) return;
        m_nProcessId = fork();
        if (m_nProcessId == 0) {
            if (nCloseInChild >= 0) close(nCloseInChild);
            close(releaseFds[1]);
            close(readyFds[0]);
            const int fd = open(strDevice.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
            char c = fd >= 0 ? 'y' : 'n';
            (void)!write(readyFds[1], &c, 1);
            (void)!read(releaseFds[0], &c, 1);   // until the parent closes its end
            _exit(0);
        }
        close(releaseFds[0]);
        close(readyFds[1]);
        m_nRelease = releaseFds[1];
        char c = 'n';
        m_bHolding = m_nProcessId > 0 && read(readyFds[0], &c, 1) == 1 && c == 'y';
        close(readyFds[0]);
    }
    ~CHoldingChild()
    {
        if (m_nRelease >= 0) close(m_nRelease);
        if (m_nProcessId > 0) waitpid(m_nProcessId, nullptr, 0);
    }
    CHoldingChild(const CHoldingChild&) = delete;
    CHoldingChild& operator=(const CHoldingChild&) = delete;

    bool Holding() const { return m_bHolding; }
    uint32_t ProcessId() const { return static_cast<uint32_t>(m_nProcessId); }

private:
    pid_t m_nProcessId = -1;
    int m_nRelease = -1;
    bool m_bHolding = false;
};
