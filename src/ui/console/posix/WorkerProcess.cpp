/*
 * Runs a program as child processes and collects their output without blocking. StartWorker spawns
 * the child with two pipes as its standard output and error and returns a channel, which enters
 * itself in g_workers for as long as it lives. WaitForWorkers sleeps until one of those pipes or
 * the wake pipe has something, ReadAvailable then empties the pipes, and HasEnded reaps the child.
 * HasEnded stays false until ReadAvailable has met the end of both pipes, so it must not be polled
 * alone. The list has no lock, so all of this belongs on one thread.
 */
#include "ui/console/WorkerProcess.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ui/console/posix/ConsoleWake.h"

extern char** environ;

namespace {

// Where Linux shows the running executable.
constexpr const char* kOwnExecutable = "/proc/self/exe";
// Bytes read from a pipe at a time.
constexpr size_t kPipeReadChunk = 4096;

class CPosixWorkerProcess;
// The workers alive, for the wait that watches all their pipes at once.
std::vector<CPosixWorkerProcess*> g_workers;

void CloseDescriptor(int& fd)
{
    // The -1 written back makes a second call harmless, and is also how the channel knows that a
    // pipe has closed.
    if (fd >= 0) close(fd);
    fd = -1;
}

class CPosixWorkerProcess : public CWorkerChannel {
public:
    CPosixWorkerProcess(pid_t pid, int fdOutput, int fdErrors) : m_pid(pid), m_fds{fdOutput, fdErrors}
    {
        g_workers.push_back(this);
    }
    ~CPosixWorkerProcess() override
    {
        // A child not yet reaped is killed and waited for, so dropping the channel leaves no
        // zombie behind.
        if (m_pid > 0) Kill();
        CloseDescriptor(m_fds[0]);
        CloseDescriptor(m_fds[1]);
        // Without this, WaitForWorkers would follow a pointer to a destroyed channel.
        g_workers.erase(std::remove(g_workers.begin(), g_workers.end(), this), g_workers.end());
    }
    CPosixWorkerProcess(const CPosixWorkerProcess&) = delete;
    CPosixWorkerProcess& operator=(const CPosixWorkerProcess&) = delete;

    void ReadAvailable(std::string& strOutput, std::string& strErrors) override
    {
        Drain(m_fds[0], strOutput);
        Drain(m_fds[1], strErrors);
    }

    bool HasEnded(int& nExitStatus, std::string& strHow) override
    {
        // Everything written is read first: the pipes close when the worker ends.
        if (m_fds[0] >= 0 || m_fds[1] >= 0) return false;
        if (m_pid > 0) {
            // WNOHANG returns 0 while the child still runs, which can be the case shortly after
            // its pipes closed.
            const pid_t done = waitpid(m_pid, &m_nWaitStatus, WNOHANG);
            if (done == 0) return false;
            // Once reaped, the number may be given to another process; clearing it keeps Interrupt
            // and Kill from signalling a stranger, and later calls repeat the stored status.
            m_pid = -1;
            if (done < 0) m_nWaitStatus = -1;
        }
        Describe(nExitStatus, strHow);
        return true;
    }

    void Interrupt() override
    {
        if (m_pid > 0) kill(m_pid, SIGINT);
    }

    void Kill() override
    {
        if (m_pid <= 0) return;
        kill(m_pid, SIGKILL);
        // The wait is repeated when a signal interrupts it. The status is kept, so HasEnded can
        // still report the end once the pipes have been drained.
        while (waitpid(m_pid, &m_nWaitStatus, 0) < 0 && errno == EINTR) {
        }
        m_pid = -1;
    }

    // Its pipes have closed and its end is due.
    bool AwaitingEnd() const { return m_pid > 0 && m_fds[0] < 0 && m_fds[1] < 0; }

    // The pipes still open, for the wait.
    void AddDescriptors(std::vector<pollfd>& fds) const
    {
        for (const int fd : m_fds) {
            if (fd >= 0) fds.push_back({fd, POLLIN, 0});
        }
    }

private:
    void Drain(int& fd, std::string& strText)
    {
        char buffer[kPipeReadChunk];
        // Reads until the pipe is empty or closed: 10000 waiting bytes come as at most 4096 at a
        // time, then EAGAIN returns with the descriptor still open. EINTR just goes round again.
        while (fd >= 0) {
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n > 0) {
                strText.append(buffer, static_cast<size_t>(n));
            } else if (n == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
                CloseDescriptor(fd);   // the worker ended (or the pipe failed): nothing more comes
            } else if (errno != EINTR) {
                return;
            }
        }
    }

    void Describe(int& nExitStatus, std::string& strHow) const
    {
        // -1 stands unless the child exited by itself. An exit with 5 gives 5 and leaves strHow
        // untouched; a signal or an unknown end gives -1 and fills strHow.
        nExitStatus = -1;
        if (m_nWaitStatus >= 0 && WIFEXITED(m_nWaitStatus)) {
            nExitStatus = WEXITSTATUS(m_nWaitStatus);
        } else if (m_nWaitStatus >= 0 && WIFSIGNALED(m_nWaitStatus)) {
            const int nSignal = WTERMSIG(m_nWaitStatus);
            const char* pszName = strsignal(nSignal);
            strHow = "signal " + std::to_string(nSignal) + (pszName != nullptr ? std::string(" (") + pszName + ")" : "");
        } else {
            strHow = "its end could not be told";
        }
    }

    pid_t m_pid;
    int m_fds[2];
    int m_nWaitStatus = 0;
};

} // namespace

std::string OwnProgramPath(const char* pszArgv0)
{
    if (access(kOwnExecutable, X_OK) == 0) return kOwnExecutable;
    // A bare name without a slash is looked up in PATH by StartWorker.
    return pszArgv0 != nullptr ? pszArgv0 : "firmlift";
}

std::unique_ptr<CWorkerChannel> StartWorker(const std::string& strProgram, const std::vector<std::string>& args,
                                            std::string& strError)
{
    int fdOutput[2] = {-1, -1};
    int fdErrors[2] = {-1, -1};
    // Close-on-exec keeps these ends out of workers started later; a write end inherited there
    // would hold back the end of file here.
    if (pipe2(fdOutput, O_CLOEXEC) != 0 || pipe2(fdErrors, O_CLOEXEC) != 0) {
        strError = std::string("no pipe for the worker: ") + std::strerror(errno);
        for (int* pFd : {&fdOutput[0], &fdOutput[1], &fdErrors[0], &fdErrors[1]}) CloseDescriptor(*pFd);
        return nullptr;
    }

    // 1. Standard input empty, standard output and error into the pipes.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // The duplicate does not carry close-on-exec, so the child keeps descriptors 1 and 2 while the
    // pipe's original ends close.
    posix_spawn_file_actions_adddup2(&actions, fdOutput[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fdErrors[1], STDERR_FILENO);

    // 2. A process group of its own, the signals at their defaults (the supervisor ignores
    //    SIGPIPE, and what is ignored would stay ignored), none blocked.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int nSignal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&defaults, nSignal);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    // Group 0 means a new group numbered after the child. Ctrl-C at the terminal therefore does
    // not reach it directly; Interrupt passes SIGINT on.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    // 3. This program again, with the argument vector of one port.
    std::vector<std::string> argv{strProgram};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> pointers;
    // The pointers lead into the strings of argv, so argv must not grow or change from here until
    // the spawn returns.
    for (std::string& strArg : argv) pointers.push_back(strArg.data());
    pointers.push_back(nullptr);
    pid_t pid = -1;
    const bool bPath = strProgram.find('/') != std::string::npos;
    const int nSpawn = bPath ? posix_spawn(&pid, strProgram.c_str(), &actions, &attributes, pointers.data(), environ)
                             : posix_spawnp(&pid, strProgram.c_str(), &actions, &attributes, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The parent's write ends must go: while one is open, read never returns 0 and HasEnded would
    // never become true.
    CloseDescriptor(fdOutput[1]);
    CloseDescriptor(fdErrors[1]);
    if (nSpawn != 0) {
        // posix_spawn returns the error number itself, so errno is not consulted.
        strError = "the worker " + strProgram + " could not be started: " + std::strerror(nSpawn);
        CloseDescriptor(fdOutput[0]);
        CloseDescriptor(fdErrors[0]);
        return nullptr;
    }
    // Only the parent's read ends become non-blocking, which Drain relies on to return when a pipe
    // is empty.
    for (const int fd : {fdOutput[0], fdErrors[0]}) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    return std::make_unique<CPosixWorkerProcess>(pid, fdOutput[0], fdErrors[0]);
}

void WaitForWorkers(uint32_t ms)
{
    std::vector<pollfd> fds;
    for (const CPosixWorkerProcess* pWorker : g_workers) pWorker->AddDescriptors(fds);
    const int fdWake = ConsoleWakeDescriptor();
    if (fdWake >= 0) fds.push_back({fdWake, POLLIN, 0});
    // A worker whose pipes have closed is waited for in short slices: its end follows at once.
    const bool bEnding = std::any_of(g_workers.begin(), g_workers.end(),
                                     [](const CPosixWorkerProcess* pWorker) { return pWorker->AwaitingEnd(); });
    // With both pipes closed, nothing polled would announce the exit, so a wait of 500 ms is cut
    // to 20 while one of 5 stays 5.
    const int nTimeout = static_cast<int>(bEnding ? std::min<uint32_t>(ms, 20) : ms);
    // The result is not examined: ReadAvailable and HasEnded find out what happened, and a wake
    // byte stays in its pipe.
    poll(fds.data(), static_cast<nfds_t>(fds.size()), nTimeout);
}
