#pragma once
// What the simulated instrument is and holds at a given moment: the program that runs and its
// mode, its line settings and the ones it keeps, its identity, its memories.

#include <array>
#include <cstdint>
#include <string>

#include "serial/CCommDevice.h"
#include "sim/CSimFlashImage.h"
#include "sim/CSimNvram.h"
#include "sim/SimOptions.h"

enum SimMode {
    MODE_APPLICATION,      // application firmware at its command prompt ">"
    MODE_ENGINEERING,      // engineering mode, prompt ">"
    MODE_ENGINEERING_SUB,  // engineering sub-mode ("@F", "@E"), prompt "%"
    MODE_BOOT_CODE,        // boot code at its prompt ">"
    MODE_LOADER,           // boot code loading download records
    MODE_ASLEEP,           // powered down by "CZ"; only a break wakes it
};

// A short name of a mode for transcripts and state files ("application", "boot-code", ...).
const char* SimModeName(SimMode eMode);

// The settings the boot code starts at (and returns to after a break): 9600 baud, 8N1.
constexpr CommLineSettings kSimBootCodeSettings{9600, 8, 0, 0};

struct SimState {
    SimMode eMode = MODE_APPLICATION;
    CommLineSettings settings;        // the line settings it talks at now
    CommLineSettings kept;            // the settings a power cycle returns to ("CK")
    bool bAppValid = true;            // the flash holds a complete application (false during a download)
    bool bSilent = false;             // a fault has silenced it until the next power cycle

    SimVersion firmware;
    SimVersion boot;
    SimVersion bootRequired;
    int nSerialNumber = 0;
    bool bEeprom = true;
    std::string strAccessWord;
    SimBanner eBanner = BANNER_NORMAL;
    bool bTempOffsetFailed = false;   // the wake-up report names a failed temperature offset
    std::string strTempOffset = "0.00";  // last value set with "&k"

    CSimNvram nvram;
    CSimFlashImage flash;
    std::array<int32_t, 16> matrix{};

    int nRecordsAccepted = 0;
    int nBlockWritesAccepted = 0;
    int nPowerCycles = 0;
    int nOverruns = 0;
    int nFlashOverwrites = 0;         // record bytes written where this download had written already
    int nFlashOutside = 0;            // record bytes addressed outside the flash (not stored)                // bytes lost because they came while the firmware was deaf
};
