#pragma once
// The scripted faults of one scenario: each counts the occurrences of its command and tells
// the instrument, at the occurrence it names, what goes wrong.

#include <cstdint>
#include <string>
#include <vector>

#include "sim/SimOptions.h"

struct SimFaultEffects {
    bool bSilence = false;       // fall silent until a power cycle; the command is not acted on
    bool bPowerCycle = false;    // the power fails now; the command is lost
    bool bRefuse = false;        // refuse the download record
    bool bNoAck = false;         // no acknowledge (a block write)
    bool bAckLost = false;       // written, but the acknowledge is lost
    bool bFlip = false;          // a byte of the command's data was flipped on the way in
    bool bCorrupt = false;       // damage the reply
    bool bLongReply = false;     // one item too many in the reply
    bool bNoPrompt = false;      // the reply without its final prompt
    bool bErrorReply = false;    // an error line instead of the reply
    bool bDropOut = false;       // leave engineering mode; the command is lost
    uint32_t nOffMs = 0;         // a power failure's off period
    uint32_t nGarbageBytes = 0;  // line noise ahead of the reply
    uint32_t nExtraDelayMs = 0;  // the reply comes this much later
};

class CSimFaultScript {
public:
    explicit CSimFaultScript(const std::vector<SimFault>& faults);

    // Counts one occurrence of strCommand (see SimFault) and returns what it triggers.
    SimFaultEffects OnCommand(const std::string& strCommand);

    // Counts one accepted block write; true when the instrument must now leave engineering mode.
    bool OnBlockWriteAccepted();

private:
    struct Armed {
        SimFault fault;
        int nSeen = 0;
    };
    static bool Fires(Armed& armed);

    std::vector<Armed> m_faults;
};
