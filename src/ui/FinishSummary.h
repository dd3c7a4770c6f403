#pragma once
// What the finish page says under its headline: what the read-back found in the instrument
// (the firmware version, the parameter blocks by name, the matrix), or for a run that did not
// complete what happened and what to do next, and in both cases where the session log is.
// Both wizards show it, so a field engineer sees the result without opening the log.

#include <string>

#include "session/RunRecord.h"

// The outcome the finish page reports.
struct FinishOutcome {
    int nExitStatus = 0;          // an ExitStatus
    std::string strFailure;       // the message that ended a run that did not complete
    std::string strUnit;          // the instrument's name ("Keelmark")
    int32_t nSerialNumber = -1;   // -1 when the instrument never told it
};

// The headline of a run that did not complete.
constexpr const char* kFinishNotCompleted = "The upgrade did not complete";

// The lines under the headline, each ended by a line feed.
std::string FinishSummaryText(const FinishOutcome& outcome, const RunRecord& record);
