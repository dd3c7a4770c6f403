#pragma once
// The check before an upgrade: what an upgrade from this folder would load and, with a port,
// what it would find in the instrument, without changing anything in either.
//
// The setup file is read and checked with the firmware image as at start-up (a fault ends the
// check with EXIT_BAD_SETUP and the start-up check's message, with no port opened); the image
// is summed up record by record. With a port the instrument is identified as the configuration
// run identifies it (ReadInstrumentIdentity: a break, the wake-up report, the boot-firmware
// probe, "PS0" and nothing else), and the saved data of it are looked for in the temporary
// directory without being claimed, moved or read beyond their owner files.

#include <cstdint>
#include <string>
#include <vector>

struct CheckOptions {
    std::string strPort;     // empty: the setup and the image only
    int32_t nBaudRate = 0;   // 0: the setup's "Default Rate", where the connection page starts
    int32_t nParity = 0;     // a parity code: 0 none, 1 odd, 2 even, 3 mark, 4 space
    int32_t nStopBits = 0;   // a stop-bits code: 0 one, 2 two
};

struct CheckReportLine {
    std::string strKey;
    std::string strValue;    // one line: the messages' line ends are blanks here
};

struct CheckReport {
    std::vector<CheckReportLine> lines;   // what was found, in order
    // EXIT_COMPLETED when nothing found stands against the upgrade; EXIT_REFUSED when the
    // instrument may not take this firmware; EXIT_FAILED when it could not be read;
    // EXIT_CANCELLED when the user asked to quit while it was read; EXIT_BAD_SETUP for a setup
    // file or an image that cannot be used.
    int nExitStatus = 0;
    std::string strMessage;               // for any other status than EXIT_COMPLETED: why
};

// Runs the check in the current session (TheApp()) with the working directory's setup file.
CheckReport RunCheck(const CheckOptions& options);
