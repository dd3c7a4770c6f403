/*
 * Matches incoming command names against a scenario's list of faults and merges what they trigger
 * into one set of effects. Each fault keeps its own count in its Armed entry, and Fires both
 * advances that count and decides. Faults that end engineering mode are counted by accepted block
 * writes in OnBlockWriteAccepted, the others by command name in OnCommand.
 */
#include "sim/CSimFaultScript.h"

namespace {
const std::string kRecordCommand = "RECORD";
}

CSimFaultScript::CSimFaultScript(const std::vector<SimFault>& faults)
{
    for (const SimFault& fault : faults) m_faults.push_back({fault, 0});
}

// Must run once per matching occurrence, since asking also counts. With nOccurrence 3 and nParam 2
// a counted kind fires on the third and fourth match; with nOccurrence 0 it fires on each match.
bool CSimFaultScript::Fires(Armed& armed)
{
    ++armed.nSeen;
    if (armed.fault.nOccurrence == 0) return true;
    const SimFault::Kind e = armed.fault.eKind;
    // These three kinds use nParam as a byte count, a delay or an off time, so it cannot also be
    // their number of repeats.
    const bool bCounted = e != SimFault::FAULT_GARBAGE && e != SimFault::FAULT_SLOW && e != SimFault::FAULT_POWER_CYCLE;
    const int nTimes = bCounted && armed.fault.nParam > 1 ? static_cast<int>(armed.fault.nParam) : 1;
    return armed.nSeen >= armed.fault.nOccurrence && armed.nSeen < armed.fault.nOccurrence + nTimes;
}

SimFaultEffects CSimFaultScript::OnCommand(const std::string& strCommand)
{
    SimFaultEffects effects;
    for (Armed& armed : m_faults) {
        if (armed.fault.eKind == SimFault::FAULT_LEAVE_ENGINEERING) continue;
        // A refusal only ever concerns download records.
        const std::string& strPattern =
            armed.fault.eKind == SimFault::FAULT_REFUSE_RECORD ? kRecordCommand : armed.fault.strCommand;
        // Compares the start of the command only, so "PS" matches both "PS0" and "PS3", and an
        // empty pattern matches every command.
        if (strCommand.compare(0, strPattern.size(), strPattern) != 0) continue;
        if (!Fires(armed)) continue;
        switch (armed.fault.eKind) {
        case SimFault::FAULT_SILENCE: effects.bSilence = true; break;
        case SimFault::FAULT_POWER_CYCLE:
            effects.bPowerCycle = true;
            effects.nOffMs = armed.fault.nParam;
            break;
        case SimFault::FAULT_NO_ACK: effects.bNoAck = true; break;
        case SimFault::FAULT_ACK_LOST: effects.bAckLost = true; break;
        case SimFault::FAULT_FLIP: effects.bFlip = true; break;
        case SimFault::FAULT_CORRUPT: effects.bCorrupt = true; break;
        case SimFault::FAULT_LONG_REPLY: effects.bLongReply = true; break;
        case SimFault::FAULT_NO_PROMPT: effects.bNoPrompt = true; break;
        case SimFault::FAULT_ERROR_REPLY: effects.bErrorReply = true; break;
        case SimFault::FAULT_DROP_OUT: effects.bDropOut = true; break;
        case SimFault::FAULT_REFUSE_RECORD: effects.bRefuse = true; break;
        case SimFault::FAULT_GARBAGE: effects.nGarbageBytes += armed.fault.nParam; break;
        case SimFault::FAULT_SLOW: effects.nExtraDelayMs += armed.fault.nParam; break;
        case SimFault::FAULT_LEAVE_ENGINEERING: break;
        }
    }
    return effects;
}

bool CSimFaultScript::OnBlockWriteAccepted()
{
    bool bLeave = false;
    for (Armed& armed : m_faults) {
        if (armed.fault.eKind == SimFault::FAULT_LEAVE_ENGINEERING && Fires(armed)) bLeave = true;
    }
    return bLeave;
}
