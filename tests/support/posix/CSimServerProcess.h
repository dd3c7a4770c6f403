#pragma once
// firmlift-sim as a child process of a test: started with posix_spawn, its stdout read through
// a pipe for the device path, stopped with a signal. The child is killed when the object ends,
// whatever path the test took.

#include <string>
#include <vector>

#include <sys/types.h>

class CSimServerProcess {
public:
    CSimServerProcess() = default;
    ~CSimServerProcess();
    CSimServerProcess(const CSimServerProcess&) = delete;
    CSimServerProcess& operator=(const CSimServerProcess&) = delete;

    // Starts the executable with the given arguments; false with a reason.
    bool Start(const std::string& strExecutable, const std::vector<std::string>& args, std::string& strError);

    // The first line the child prints (the device path), waiting at most ms; empty when none came.
    std::string ReadFirstLine(int ms);

    // Sends the signal and waits at most ms for the child to end. The exit status, or -1 when
    // it did not end by itself (it is then killed) or was ended by a signal.
    int StopWith(int nSignal, int ms);

    // Sends the signal and goes on.
    void Signal(int nSignal);

    // Waits at most ms for a child that ends by itself; its exit status, or -1 as above.
    int WaitForExit(int ms);

private:
    void Kill();

    pid_t m_pid = -1;
    int m_fdOut = -1;   // read end of the child's stdout
};
