#pragma once
// The scenario of one simulated instrument: what it is (family, versions, serial number,
// hardware), how it starts (line settings, firmware or boot code, banner), what it holds
// (NVRAM, matrix), how fast it answers, which faults it plays, and where its final state goes.
// Every field has the default of a healthy family-16 instrument awake at 9600 baud.

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "serial/CCommDevice.h"

// The wake-up report that follows a break.
enum SimBanner {
    BANNER_NORMAL,       // names the maker ("QUORVA", "Quorva"), ends with ">"
    BANNER_NO_MAKER,     // the same without the maker's name
    BANNER_ERROR,        // with a line holding "ERR" (a failed self test)
    BANNER_TEMP_OFFSET,  // with a line holding "ERR", "Failed" and "Temp. Offset" (cleared by "&k")
    BANNER_CAPITALS,     // names the maker in capitals only ("QUORVA"), as some firmware versions do
};

// One scripted fault. A fault is triggered by an occurrence of a command: the command's text
// as the instrument received it without its line end ("CB411", "CK", "PS0", "ENGRON"), a key
// of the engineering sub-mode ("G", "R", "W", "X", "Y"), "BREAK" for a break, "PROBE" for the
// zero byte of the boot-firmware probe, "RECORD" for a download record, "BLOCKnn" for the
// number byte and "SUMnn" for the sum of a block write of block nn (two digits: "BLOCK15",
// "SUM02"). strCommand matches every occurrence that begins with it ("CB" matches "CB411"
// and "CB?").
struct SimFault {
    enum Kind {
        FAULT_SILENCE,            // from that occurrence on the instrument does nothing until a power cycle
        FAULT_GARBAGE,            // a burst of nParam bytes of line noise before the reply
        FAULT_SLOW,               // the reply comes nParam ms late
        FAULT_POWER_CYCLE,        // the power fails as the command arrives (it is lost), off for nParam ms;
                                  // at "SUMnn" half of the block has been written
        FAULT_REFUSE_RECORD,      // the download record is refused (strCommand "RECORD")
        FAULT_LEAVE_ENGINEERING,  // after the nOccurrence-th accepted block write, engineering mode is left
        FAULT_NO_ACK,             // "BLOCKnn": no acknowledge of the number; "SUMnn": block not written, no acknowledge
        FAULT_ACK_LOST,           // "SUMnn": the block is written but its acknowledge is lost
        FAULT_FLIP,               // a byte flipped on the way in: "RECORD" and "SUMnn" fail their checksum
        FAULT_CORRUPT,            // a damaged reply: a short "G" line, an "R" line of 15 pairs, "PS3" rows
                                  // of three numbers, a "PS0" firmware line without version, else a stray '#'
        FAULT_LONG_REPLY,         // "R": a line of 17 pairs; else a stray character added
        FAULT_NO_PROMPT,          // the reply comes without its final prompt
        FAULT_ERROR_REPLY,        // an error line instead of the reply; the command is not acted on
        FAULT_DROP_OUT,           // the instrument leaves engineering mode as the command arrives (it is lost)
    };
    Kind eKind = FAULT_SILENCE;
    std::string strCommand;
    int nOccurrence = 1;   // 1 = the first occurrence; 0 = every occurrence
    uint32_t nParam = 0;   // garbage: byte count; slow: extra delay in ms; power cycle: off period in ms;
                           // the other kinds: how many occurrences in a row from nOccurrence (0 and 1: one)
};

// What a download does to the calibration (see SimCalibrationLoss.h).
enum SimCalibrationLoss {
    LOSS_BY_FAMILY,  // blocks of the families that need a backup, the matrix of those whose matrix is captured
    LOSS_NONE,       // the new firmware keeps everything
    LOSS_ALL,        // blocks and matrix whatever the family
};

struct SimVersion {
    int nMajor = 0;
    int nMinor = 0;
    bool operator==(const SimVersion&) const = default;
};

// The noise seed of a scenario that names none. With it no walk of the suite happens to hear a
// false prompt; other seeds make the program meet one (see the noise tests).
constexpr uint32_t kSimDefaultNoiseSeed = 3;

struct SimOptions {
    // ---- What the instrument is -------------------------------------------------------------
    SimVersion firmware{16, 30};      // the application firmware; its major is the family
    SimVersion boot{1, 12};           // the boot code ("Actual" in "PS0")
    SimVersion bootRequired{1, 12};   // "Required" in "PS0"
    int nSerialNumber = 4471;         // not one of the reserved reference units
    bool bEeprom = true;              // "&M15" names the EEPROM part
    std::string strAccessWord = "MARLINS!";
    SimBanner eBanner = BANNER_NORMAL;

    // ---- How it starts ----------------------------------------------------------------------
    CommLineSettings line{9600, 8, 0, 0};  // the application firmware's settings, also the kept ones
    bool bBootFirmware = false;            // starts in its boot code (no valid application)

    // ---- What it holds ----------------------------------------------------------------------
    std::string strNvramFile;         // NVRAM content (text form); empty: a plausible default set
    bool bBlock17 = true;             // the default set holds numbered block 17
    std::array<int32_t, 16> matrix{   // transformation matrix, rows of four, Q14 fixed point
        23946, -23946, 0, 0,
        0, 0, -23946, 23946,
        4358, 4358, 4358, 4358,
        16935, 16935, -16935, -16935,
    };
    // Versions it reports after a complete download (and, for the boot code, a download that
    // carried it); a major of 0 keeps the version it had.
    SimVersion loadedFirmware{0, 0};
    SimVersion loadedBoot{0, 0};
    SimCalibrationLoss eCalibrationLoss = LOSS_BY_FAMILY;
    uint32_t nFlashBase = 0x00000000; // the program flash the loader writes: 64 MiB from address 0
    uint32_t nFlashSize = 0x04000000;

    // ---- Timing (realistic by default; SimUseFastTiming for quick runs) ------------------------
    uint32_t nReplyDelayMs = 10;      // from the end of a command to its reply
    uint32_t nWakeDelayMs = 400;      // from the end of a break (or power-up) to the wake-up report
    std::vector<std::pair<std::string, uint32_t>> commandDelays;  // per command (prefix match)
    bool bWireTime = true;            // bytes take their time on the wire at the line's rate
    uint32_t nKeepWriteMs = 800;      // "CK": NVRAM written between the reply's line end and its rest
    uint32_t nNvramWriteMs = 150;     // a block write ("W"), factory defaults ("CR1"), a new matrix
    uint32_t nLoaderEraseMs = 1500;   // the loader erases the flash after its line feed, deaf meanwhile
    uint32_t nRecordProgramMs = 3;    // programming one record before its line feed
    uint32_t nSleepAfterMs = 0;       // the firmware falls asleep after this long without a command (0: never)
    // Closing commands answered as an independent instrument may answer them (prefix match, as
    // commandDelays): the command line is echoed at once, its text and its prompt follow this
    // many ms later. Only "CR1", "CK", "&k" and "AF" answer so; under "AF" each line of its
    // dialogue is answered that way, each with a prompt of its own.
    std::vector<std::pair<std::string, uint32_t>> lateAnswers;

    // ---- Faults -----------------------------------------------------------------------------
    std::vector<SimFault> faults;
    // What a receiver hears of bytes sent at another rate (either way) is drawn from this seed.
    uint32_t nNoiseSeed = kSimDefaultNoiseSeed;

    // ---- Persistent state ---------------------------------------------------------------------
    // Read at start when the file exists (it then replaces what the options above say of the
    // instrument's identity, memories and settings) and written with the final state.
    std::string strStateFile;
    uint32_t nPowerOffMs = 1000;      // how long a power cycle on demand keeps the instrument off

    // ---- Where the final state goes (empty: not written) --------------------------------------
    std::string strFlashBinaryOut;    // flash image as binary, lowest to highest address, gaps 0xFF
    std::string strFlashSrecOut;      // flash image as an S-record file
    std::string strNvramOut;          // NVRAM as text (the form strNvramFile takes)
    std::string strMatrixOut;         // matrix as text, four lines of four integers
    std::string strStateOut;          // mode, line settings, kept settings, versions, counters
    std::string strTranscriptOut;     // both directions with times
};

// Near-instant timing for quick runs: 2 ms replies, a 50 ms wake-up, no wire time, no slow
// operations.
void SimUseFastTiming(SimOptions& options);
