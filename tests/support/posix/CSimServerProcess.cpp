/*
 * Runs a child program and follows it through one pipe: its first line tells the test what it
 * needs, and the closing of the pipe tells that the child is ending. The methods share m_pid:
 * Start sets it, and -1 means there is no child to signal or reap, so a second stop or kill does
 * nothing. Whichever path reaps the child sets it back to -1.
 */
#include "support/posix/CSimServerProcess.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

CSimServerProcess::~CSimServerProcess()
{
    Kill();
    if (m_fdOut >= 0) close(m_fdOut);
}

bool CSimServerProcess::Start(const std::string& strExecutable, const std::vector<std::string>& args,
                              std::string& strError)
{
    int fds[2];
    // Close-on-exec keeps both ends out of other programs the test starts; a stray copy of the
    // writing end would hold the pipe open after this child ended.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        strError = std::string("pipe2: ") + std::strerror(errno);
        return false;
    }
    std::vector<std::string> argvStrings{strExecutable};
    argvStrings.insert(argvStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& s : argvStrings) argv.push_back(s.data());
    argv.push_back(nullptr);

    // The child's stdout is the pipe; the dup2 clears close-on-exec on descriptor 1 only.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    const int nResult = posix_spawn(&m_pid, strExecutable.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's own copy must go too, or read would never report the end of the pipe.
    close(fds[1]);
    if (nResult != 0) {
        close(fds[0]);
        m_pid = -1;
        strError = strExecutable + ": " + std::strerror(nResult);
        return false;
    }
    m_fdOut = fds[0];
    return true;
}

std::string CSimServerProcess::ReadFirstLine(int ms)
{
    std::string strLine;
    while (strLine.size() < 4096) {
        pollfd pfd{m_fdOut, POLLIN, 0};
        if (poll(&pfd, 1, ms) <= 0) return {};
        char c = 0;
        const ssize_t n = read(m_fdOut, &c, 1);
        if (n <= 0) return {};
        if (c == '\n') return strLine;
        strLine += c;
    }
    return {};
}

void CSimServerProcess::Signal(int nSignal)
{
    if (m_pid >= 0) kill(m_pid, nSignal);
}

int CSimServerProcess::StopWith(int nSignal, int ms)
{
    if (m_pid < 0) return -1;
    kill(m_pid, nSignal);
    return WaitForExit(ms);
}

int CSimServerProcess::WaitForExit(int ms)
{
    if (m_pid < 0) return -1;
    // The child's end of the pipe closes when it exits: wait for that, then reap it. What it
    // still prints is read and dropped.
    bool bClosed = false;
    for (;;) {
        pollfd pfd{m_fdOut, POLLIN, 0};
        if (poll(&pfd, 1, ms) <= 0) break;
        char buffer[256];
        if (read(m_fdOut, buffer, sizeof buffer) <= 0) {
            bClosed = true;
            break;
        }
    }
    // After a timeout, WNOHANG returns 0 for a child still running, which is then killed; one that
    // has already ended gives its status as usual.
    int nStatus = 0;
    // A child whose stdout has closed is on its way out: reaping it takes no time.
    if (waitpid(m_pid, &nStatus, bClosed ? 0 : WNOHANG) != m_pid) {
        Kill();
        return -1;
    }
    // Once reaped, the id may be given to another process, so it must not be signalled again.
    m_pid = -1;
    return WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
}

void CSimServerProcess::Kill()
{
    if (m_pid < 0) return;
    kill(m_pid, SIGKILL);
    int nStatus = 0;
    waitpid(m_pid, &nStatus, 0);
    m_pid = -1;
}
