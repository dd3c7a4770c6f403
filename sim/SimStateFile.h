#pragma once
// The instrument's persistent state as a text file, so that firmlift-sim can stop and meet the
// program again as the same instrument: what survives a power cycle (the flash and whether it
// holds a complete application, the versions, identity, NVRAM, matrix and kept line settings)
// and the mode it was in. One "key: value" line each, then the NVRAM in its own text form
// ("mem AAAA: ..", "block N: ..") and the flash as "flash AAAAAAAA: .." lines of up to 32 bytes.

#include <string>

#include "sim/SimState.h"

std::string SimStateToText(const SimState& state);

// Reads a state written by SimStateToText into state (every field the file names). False with a
// reason for a malformed line.
bool SimStateFromText(const std::string& strText, SimState& state, std::string& strError);
