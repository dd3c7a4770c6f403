#pragma once
// The last line of advice after a run of the terminal program that failed: the command that
// gathers what support needs (the session log, setup.ini, the image's summary, the archive's
// record of the instrument) into one file to send.

#include <string>

inline constexpr const char* kSupportReportHint = "To send this to support: firmlift --report";

// kSupportReportHint for a run that failed (EXIT_FAILED); empty for any other exit status.
std::string SupportReportHint(int nExitStatus);
