#pragma once
// A recorded run of the program as a replay plays it back: the steps of one port's session log
// in order, each what the program did (sent, a break, new settings) or what the instrument
// answered, with its time since the run began and the log line it came from.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "serial/CCommDevice.h"

struct ReplayStep {
    enum Kind {
        STEP_OPEN,        // the port was opened (the far end cannot see it: not matched)
        STEP_SETTINGS,    // the port's settings from here on
        STEP_BREAK,       // the line held in break from tMs to tEndMs
        STEP_PURGE,       // the receive side purged (not seen by the far end: not matched)
        STEP_CLOSE,       // the port closed
        STEP_SENT,        // bytes the program sent
        STEP_RECEIVED,    // bytes the instrument answered
        STEP_LEFT_OUT,    // exchange lines the log left out (the middle of a download)
    };
    Kind eKind = STEP_OPEN;
    uint64_t tMs = 0;
    uint64_t tEndMs = 0;                 // STEP_BREAK: when it ended
    size_t nLogLine = 0;                 // the line of the log file (from 1)
    size_t nExchange = 0;                // STEP_SENT, STEP_RECEIVED, STEP_BREAK: their number in the run (from 1)
    std::string strBytes;                // STEP_SENT, STEP_RECEIVED: the bytes the log shows
    std::vector<size_t> masks;           // STEP_SENT: offsets in strBytes where the access word stood
    size_t nMoreBytes = 0;               // STEP_SENT, STEP_RECEIVED: bytes the log cut off after strBytes
    CommLineSettings settings;           // STEP_SETTINGS
    size_t nLeftOutSent = 0;             // STEP_LEFT_OUT: lines sent, received, other entries
    size_t nLeftOutReceived = 0;
    size_t nLeftOutEvents = 0;
};

struct ReplayScript {
    std::string strProgram;              // the run's header: program, version and start
    std::vector<ReplayStep> steps;
    uint64_t tEndMs = 0;                 // the time of the run's last line
};
