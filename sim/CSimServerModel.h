#pragma once
// What firmlift-sim needs of the simulated instrument: a far end for a line, built from the
// scenario options of the command line, that can write its final state out.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sim/CLoopbackLine.h"

class CClock;

class CSimServerModel : public CLineFarEnd {
public:
    // Writes the final state (flash image, NVRAM, matrix, kept line settings, mode) into the
    // files the scenario options named. False with a reason when a file cannot be written.
    virtual bool WriteFinalState(std::string& strError) = 0;

    // Becomes the far end of line (and seeds what the line's receiver hears at a wrong rate).
    virtual void Attach(CLoopbackLine& line) = 0;

    // The line settings the instrument talks at right now.
    virtual CommLineSettings InstrumentLineSettings() const = 0;

    // The user cycles the instrument's power now (it stays off for the scenario's off period);
    // its wake-up report goes out on line.
    virtual void PowerCycleOnDemand(CLoopbackLine& line) = 0;

    // A far end that ends by itself (a replay that matched or diverged): true once it has.
    virtual bool HasEnded() const { return false; }
    // The time by which the program must have done its next step; none when nothing is awaited.
    virtual std::optional<uint64_t> DeadlineMs() const { return std::nullopt; }
    // The program has done nothing more by tNowMs (past the deadline, or it went away).
    virtual void Stop(uint64_t tNowMs) { (void)tNowMs; }
};

// Builds the simulated instrument from scenario options such as {"--family", "16", ...}.
// Null with a reason in strError when an option is unknown or malformed.
std::unique_ptr<CSimServerModel> CreateSimModelFromArguments(const std::vector<std::string>& args, CClock& clock,
                                                             std::string& strError);

// The text that lists the scenario options, for --help.
std::string SimModelUsage();
