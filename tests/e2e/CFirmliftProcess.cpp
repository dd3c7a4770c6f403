/*
 * Runs a program as a child process in one of two ways and gathers what it prints into one output
 * buffer. A scripted run does everything in a single call: it feeds standard input from a file,
 * drains a pipe until the child ends or the time is up, and returns the status. A terminal run is
 * started first, then driven by typing, waiting for text and waiting for the exit, which share the
 * terminal descriptor, the buffer and the position matched so far. Both keep the child's pid until
 * it has been collected.
 */
#include "e2e/CFirmliftProcess.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/SimulatorQuietLine.h"

namespace {

// Output kept from one run; a runaway program cannot fill the test's memory.
constexpr size_t kMaxOutput = 16u * 1024u * 1024u;

// The steady clock does not jump when the system time is set, so deadlines built on it hold.
int64_t NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::vector<std::string> EnvironmentStrings(const std::map<std::string, std::string>& env)
{
    std::vector<std::string> strings;
    for (const auto& [strName, strValue] : env) strings.push_back(strName + "=" + strValue);
    return strings;
}

// In the child: enter the directory and run firmlift with exactly this environment, through
// the launcher when one is given (its program path first, then its arguments; firmlift's path
// and arguments follow them).
[[noreturn]] void ExecInChild(const std::vector<std::string>& launcher, const std::vector<std::string>& args,
                              const std::string& strWorkingDir, const std::vector<std::string>& env)
{
    // _exit skips the exit handlers and stdio buffers copied from the test process by fork. A
    // scripted run returns 126 or 127 like any exit status.
    if (chdir(strWorkingDir.c_str()) != 0) _exit(126);
    std::vector<std::string> words = launcher;
    words.push_back(FIRMLIFT_PATH);
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of words, so the list must be complete before they are
    // taken; adding a word later could move them.
    for (std::string& s : words) argv.push_back(s.data());
    argv.push_back(nullptr);
    std::vector<std::string> envCopy = env;
    std::vector<char*> envp;
    for (std::string& s : envCopy) envp.push_back(s.data());
    envp.push_back(nullptr);
    // execve does not search PATH, so the first word has to be a path.
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
}

} // namespace

std::map<std::string, std::string> FirmliftEnvironment(const std::string& strHome,
                                                       std::map<std::string, std::string> extras)
{
    std::map<std::string, std::string> env;
    const char* pszPath = std::getenv("PATH");
    env["PATH"] = pszPath != nullptr ? pszPath : "/usr/bin:/bin";
    env["HOME"] = strHome;
    env["TERM"] = "xterm";
    // firmlift-sim --fast sends each reply whole with its prompt last: the line is quiet at once,
    // and the 2 s a real line is given would be most of every run.
    env[kQuietLineVariable] = kSimulatorQuietLineMs;
    // Sanitizer builds report through these; pass them on.
    for (const char* pszName : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
        if (const char* pszValue = std::getenv(pszName)) env[pszName] = pszValue;
    }
    // Extras come last, so they replace any value set above, PATH and HOME included.
    for (auto& [strName, strValue] : extras) env[strName] = strValue;
    return env;
}

CFirmliftProcess::~CFirmliftProcess()
{
    Kill();
    if (m_fdTerminal >= 0) close(m_fdTerminal);
}

void CFirmliftProcess::Kill()
{
    // A pid of 0 or -1 would make kill() signal a whole group of processes, so a child already
    // collected, or none started, ends here.
    if (m_pid <= 0) return;
    kill(m_pid, SIGKILL);
    int nStatus = 0;
    waitpid(m_pid, &nStatus, 0);
    m_pid = -1;
}

void CFirmliftProcess::ReadAvailable(int fd, int ms)
{
    pollfd pfd{fd, POLLIN, 0};
    if (poll(&pfd, 1, ms) <= 0) return;
    char buffer[4096];
    const ssize_t n = read(fd, buffer, sizeof(buffer));
    // Bytes past the limit are still read and dropped, so the child does not block on a full
    // buffer.
    if (n > 0 && m_strOutput.size() < kMaxOutput) m_strOutput.append(buffer, static_cast<size_t>(n));
}

int CFirmliftProcess::RunScripted(const std::vector<std::string>& args, const std::string& strWorkingDir,
                                  const std::map<std::string, std::string>& env, const std::string& strScript,
                                  int ms)
{
    // The script goes into a file: a pipe would hold only part of a long script.
    char szScript[] = "/tmp/firmlift-script-XXXXXX";
    const int fdScript = mkstemp(szScript);
    if (fdScript < 0) return -1;
    // The file stays usable through its open descriptors and disappears when the last one closes.
    unlink(szScript);
    if (write(fdScript, strScript.data(), strScript.size()) != static_cast<ssize_t>(strScript.size())) return -1;
    // The child inherits this descriptor with its offset; without the rewind it would start at the
    // end and read no script.
    lseek(fdScript, 0, SEEK_SET);
    int fdsOut[2];
    if (pipe(fdsOut) != 0) return -1;
    // Standard error kept apart goes into a file, read once the program has ended.
    int fdErrors = -1;
    if (m_bSeparateErrors) {
        char szErrors[] = "/tmp/firmlift-errors-XXXXXX";
        fdErrors = mkstemp(szErrors);
        if (fdErrors < 0) return -1;
        unlink(szErrors);
    }

    const std::vector<std::string> envStrings = EnvironmentStrings(env);
    m_pid = fork();
    if (m_pid == 0) {
        dup2(fdScript, STDIN_FILENO);
        dup2(fdsOut[1], STDOUT_FILENO);
        dup2(fdErrors >= 0 ? fdErrors : fdsOut[1], STDERR_FILENO);
        // This comes after the choice above, so a named file wins over both the pipe and the
        // separate file.
        if (!m_strStandardErrorFile.empty()) {
            const int fdError = open(m_strStandardErrorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (fdError < 0) _exit(126);
            dup2(fdError, STDERR_FILENO);
            close(fdError);
        }
        ExecInChild(m_launcher, args, strWorkingDir, envStrings);
    }
    close(fdScript);
    // While the parent held the write end, the read below could never report end of file.
    close(fdsOut[1]);
    m_strOutput.clear();
    m_strErrors.clear();

    const int64_t tEnd = NowMs() + ms;
    int nExit = -1;
    bool bOpen = true;
    while (NowMs() < tEnd) {
        if (bOpen) {
            pollfd pfd{fdsOut[0], POLLIN, 0};
            if (poll(&pfd, 1, 50) > 0) {
                char buffer[4096];
                const ssize_t n = read(fdsOut[0], buffer, sizeof(buffer));
                if (n > 0) {
                    if (m_strOutput.size() < kMaxOutput) m_strOutput.append(buffer, static_cast<size_t>(n));
                    continue;
                }
                // End of file or a read error: polling on would return at once and spin, so later
                // rounds sleep 20 ms between checks for the exit.
                bOpen = false;
            }
        } else {
            usleep(20 * 1000);
        }
        int nStatus = 0;
        if (waitpid(m_pid, &nStatus, WNOHANG) == m_pid) {
            m_pid = -1;
            // Collect what is still in the pipe.
            for (ssize_t n = 1; bOpen && n > 0;) {
                char buffer[4096];
                pollfd pfd{fdsOut[0], POLLIN, 0};
                n = poll(&pfd, 1, 0) > 0 ? read(fdsOut[0], buffer, sizeof(buffer)) : 0;
                if (n > 0) m_strOutput.append(buffer, static_cast<size_t>(n));
            }
            nExit = WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
            break;
        }
    }
    close(fdsOut[0]);
    // Does nothing if the child was collected above; after the deadline it ends the child, and the
    // result stays -1.
    Kill();
    if (fdErrors >= 0) {
        lseek(fdErrors, 0, SEEK_SET);
        char buffer[4096];
        for (ssize_t n = 0; (n = read(fdErrors, buffer, sizeof(buffer))) > 0 && m_strErrors.size() < kMaxOutput;) {
            m_strErrors.append(buffer, static_cast<size_t>(n));
        }
        close(fdErrors);
    }
    return nExit;
}

bool CFirmliftProcess::StartOnTerminal(const std::string& strWorkingDir,
                                       const std::map<std::string, std::string>& env,
                                       const std::vector<std::string>& args)
{
    const std::vector<std::string> envStrings = EnvironmentStrings(env);
    winsize size{};
    size.ws_row = 40;
    size.ws_col = 120;
    // The child gets the terminal as its controlling terminal and as descriptors 0, 1 and 2, while
    // the parent keeps the master side.
    m_pid = forkpty(&m_fdTerminal, nullptr, nullptr, &size);
    if (m_pid < 0) return false;
    if (m_pid == 0) ExecInChild(m_launcher, args, strWorkingDir, envStrings);
    return true;
}

bool CFirmliftProcess::WaitFor(const std::string& strText, int ms)
{
    const int64_t tEnd = NowMs() + ms;
    for (;;) {
        // Searching before reading finds text that has already arrived, even with ms at 0. With
        // "ok> ok> " in the buffer and nothing consumed, a first wait for "ok>" moves the position
        // to 3, and a second matches at 4 and moves it to 7.
        const size_t nFound = m_strOutput.find(strText, m_nConsumed);
        if (nFound != std::string::npos) {
            m_nConsumed = nFound + strText.size();
            return true;
        }
        const int64_t nLeft = tEnd - NowMs();
        if (nLeft <= 0 || m_fdTerminal < 0) return false;
        ReadAvailable(m_fdTerminal, static_cast<int>(std::min<int64_t>(nLeft, 100)));
    }
}

void CFirmliftProcess::Type(const std::string& strBytes)
{
    if (m_fdTerminal < 0) return;
    [[maybe_unused]] ssize_t n = write(m_fdTerminal, strBytes.data(), strBytes.size());
}

void CFirmliftProcess::HangUp()
{
    if (m_fdTerminal < 0) return;
    close(m_fdTerminal);
    m_fdTerminal = -1;
}

int CFirmliftProcess::WaitForExit(int ms)
{
    const int64_t tEnd = NowMs() + ms;
    while (m_pid > 0 && NowMs() < tEnd) {
        // Reading while waiting keeps the terminal's buffer from filling up, which would block the
        // child before it could exit.
        if (m_fdTerminal >= 0) ReadAvailable(m_fdTerminal, 20);
        else usleep(20 * 1000);
        int nStatus = 0;
        if (waitpid(m_pid, &nStatus, WNOHANG) == m_pid) {
            m_pid = -1;
            if (m_fdTerminal >= 0) {
                // Output may remain after the exit; up to 20 reads of at most 4096 bytes collect
                // it, waiting 200 ms at most in all.
                for (int i = 0; i < 20; ++i) ReadAvailable(m_fdTerminal, 10);
            }
            return WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
        }
    }
    Kill();
    return -1;
}
