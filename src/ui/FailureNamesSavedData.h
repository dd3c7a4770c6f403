#pragma once
// A failure shown to the user says where the saved calibration is kept, when the message does
// not already say so: the user then knows the files are there and that the next run offers
// them. Every front end (terminal, native, without a person) shows its failures this way.

#include <string>

// The step after a failure that left saved data: the next run writes them back.
inline constexpr const char* kSavedDataNextStepPerson =
    "Cycle the ADCP's power, run Firmlift again and answer y when it offers these saved data.";
inline constexpr const char* kSavedDataNextStepUnattended =
    "Cycle the ADCP's power and run again with --use-saved: the run writes these saved data back.";

// strText followed by a blank line, "The saved data are kept in: ..." and the next step (for a
// person, or for a run without one) when a session is running, one of its temporary backup
// files exists and strText does not list them already; otherwise strText unchanged.
std::string FailureNamingSavedData(const std::string& strText);
