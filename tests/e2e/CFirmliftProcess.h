#pragma once
// The built firmlift as a child process of an end-to-end test: started in a working directory
// of the test's with an environment of its own (HOME in the scratch directory), its standard
// input either a script (a pipe, closed after the script) or a pseudo-terminal the test types
// into. Every wait is bounded; the child is killed when the object ends.

#include <map>
#include <utility>
#include <string>
#include <vector>

#include <sys/types.h>

class CFirmliftProcess {
public:
    CFirmliftProcess() = default;
    ~CFirmliftProcess();
    CFirmliftProcess(const CFirmliftProcess&) = delete;
    CFirmliftProcess& operator=(const CFirmliftProcess&) = delete;

    // Runs with the script as standard input and waits at most ms for the end. The exit status,
    // or -1 when it had to be killed (or ended by a signal). Output() then holds stdout and
    // stderr together.
    int RunScripted(const std::vector<std::string>& args, const std::string& strWorkingDir,
                    const std::map<std::string, std::string>& env, const std::string& strScript, int ms);

    // Starts on a pseudo-terminal (standard input, output and error); the test then types.
    bool StartOnTerminal(const std::string& strWorkingDir, const std::map<std::string, std::string>& env,
                         const std::vector<std::string>& args = {});
    // Reads output until it holds the text (after what earlier waits consumed) or ms pass.
    bool WaitFor(const std::string& strText, int ms);
    // Types bytes as a user would (a line ends with "\r"; Ctrl-C is "\x03").
    void Type(const std::string& strBytes);
    // Closes the terminal under the program, as when its window is closed (SIGHUP).
    void HangUp();
    // Waits at most ms for the end; the exit status or -1.
    int WaitForExit(int ms);

    const std::string& Output() const { return m_strOutput; }

    // Ends the program at once with SIGKILL, as a power cut or `kill -9` would (none of its own
    // code runs), and collects it.
    void Kill();

    // Sends the standard error of the runs that follow into this file (created or emptied at
    // each run) instead of into Output(); an empty path puts it back.
    void SetStandardErrorFile(const std::string& strPath) { m_strStandardErrorFile = strPath; }
    // From the next scripted run on, standard error is kept apart: Output() then holds standard
    // output only and Errors() standard error.
    void SeparateErrors(bool bSeparate) { m_bSeparateErrors = bSeparate; }
    const std::string& Errors() const { return m_strErrors; }

    // The runs that follow start firmlift through another program: launcher[0] is its path,
    // the rest its arguments, then come firmlift's path and arguments (empty: firmlift itself).
    void SetLauncher(std::vector<std::string> launcher) { m_launcher = std::move(launcher); }

private:
    void ReadAvailable(int fd, int ms);

    pid_t m_pid = -1;
    int m_fdTerminal = -1;       // master side of the pseudo-terminal
    size_t m_nConsumed = 0;      // output already matched by WaitFor
    std::string m_strOutput;
    std::string m_strStandardErrorFile;
    bool m_bSeparateErrors = false;
    std::string m_strErrors;
    std::vector<std::string> m_launcher;
};

// The environment of a run: PATH from the test's own, HOME given, TERM and the extras.
std::map<std::string, std::string> FirmliftEnvironment(const std::string& strHome,
                                                       std::map<std::string, std::string> extras = {});
