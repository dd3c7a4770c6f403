#pragma once
// What the mode handlers of the simulated instrument (application firmware, engineering mode,
// boot code) may do: look at and change the instrument's state, count a command against the
// fault script, answer, change the line settings and the mode.

#include <cstdint>
#include <string>

#include "sim/SimState.h"

class CSimHost {
public:
    virtual ~CSimHost() = default;

    virtual SimState& State() = 0;
    virtual const SimOptions& Options() const = 0;

    // A command has come in whole (named as in SimFault). Applies the scripted faults and the
    // command's reply delay; false when the instrument must not act on it (silenced, or the
    // power failed; the handler must then return at once). pbRefuse receives whether a
    // download record is to be refused.
    virtual bool BeginCommand(const std::string& strCommand, bool* pbRefuse = nullptr) = 0;

    // Sends text after the current command's delay, following whatever is still being sent,
    // at the instrument's settings of this moment.
    virtual void Reply(const std::string& text) = 0;

    // From now on the instrument talks and listens at these settings.
    virtual void SetLineSettings(const CommLineSettings& settings) = 0;

    // Switches the running program's mode; the handler of the new mode starts afresh when it
    // is another handler than the current one.
    virtual void EnterMode(SimMode eMode) = 0;

    // The boot code has started the application firmware: application mode at the kept settings.
    virtual void StartApplication() = 0;

    // Counts an accepted block write against the fault script (which may end engineering mode).
    virtual void BlockWriteAccepted() = 0;

    // Time (ms, us) at which the byte being handled arrived.
    virtual uint64_t NowMs() const = 0;
    virtual uint64_t NowUs() const = 0;

    // Time (ms) by which every reply scheduled so far has gone out on the line.
    virtual uint64_t RepliesDoneMs() const = 0;

    // The firmware is busy for nMs after what it has sent so far (programming flash or NVRAM):
    // the next reply goes out no earlier.
    virtual void Busy(uint32_t nMs) = 0;

    // The firmware reads nothing until everything scheduled so far has gone out: bytes that
    // arrive before are lost (overruns).
    virtual void DeafUntilRepliesDone() = 0;

    // A line in the transcript.
    virtual void Note(const std::string& strNote) = 0;
};
