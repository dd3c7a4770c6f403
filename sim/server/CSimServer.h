#pragma once
// The loop of firmlift-sim: carries bytes between the pseudo-terminal and the simulated
// instrument, with a loopback line on the system clock as the timed queue between them.
//
// The server is the device side of the line. What the program writes is handed to the
// instrument at the line settings the program gave the terminal; what the instrument schedules
// is written to the terminal when it is due, read at the terminal's current settings, so a
// program at other settings than the instrument's reads garbage. The program's receive flush,
// which precedes every break, is taken as a break of the standard length (a pseudo-terminal
// carries no break); further flushes while that break runs are part of it.
//
// The loop blocks in poll() until the program writes, a signal arrives or the next scheduled
// byte is due; it never spins. Reads and writes go through fixed buffers.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "sim/CLoopbackLine.h"

class CClock;
class CPseudoTerminal;
class CSignalPipe;
class CSimServerModel;

class CSimServer {
public:
    // Length of the break the program's receive flush stands for: the one break the program sends.
    static constexpr uint32_t kBreakMs = 300;

    CSimServer(CClock& clock, CSimServerModel& model, CPseudoTerminal& terminal, CSignalPipe& signals);

    // Serves until SIGTERM or SIGINT arrives (true), or until the terminal fails (false, with a
    // reason). SIGUSR1 cycles the instrument's power.
    bool Run(std::string& strError);

private:
    // Size of one read from the terminal and of the buffer of bytes due for the program.
    static constexpr size_t kChunkBytes = 4096;
    // How long to wait before trying again when the terminal takes no more bytes, in case the
    // terminal does not report when it has room again.
    static constexpr int kOutputRetryMs = 20;
    // Longest single wait; the loop simply waits again.
    static constexpr uint64_t kMaxWaitMs = 60000;

    bool ReadFromProgram(std::string& strError);
    void TakeReceiveFlush();
    void PowerCycle();
    void ApplyTerminalSettings();
    void TakeDueBytes();
    bool WriteToProgram(std::string& strError);
    int WaitTimeoutMs();
    bool HasOutput() const { return m_nOutStart < m_nOutEnd; }

    CClock& m_clock;
    CSimServerModel& m_model;
    CPseudoTerminal& m_terminal;
    CSignalPipe& m_signals;
    CLoopbackLine m_line;
    bool m_bTerminalSilent = false;   // the master reported a hang-up without data
    std::optional<uint64_t> m_tBreakEndMs;   // end of the last break a receive flush stood for

    uint8_t m_inBuffer[1 + kChunkBytes];   // packet-mode control byte, then the data
    uint8_t m_outBuffer[kChunkBytes];      // due bytes not yet taken by the terminal
    size_t m_nOutStart = 0;
    size_t m_nOutEnd = 0;
};
