#pragma once
// A failure shown to the user says where the saved calibration is kept, when the message does
// not already say so: the user then knows the files are there and that the next run offers
// them. Every front end (terminal, native, without a person) shows its failures this way.

#include <string>

// strText followed by a blank line and "The saved data are kept in: ..." when a session is
// running, one of its temporary backup files exists and strText does not list them already;
// otherwise strText unchanged.
std::string FailureNamingSavedData(const std::string& strText);
