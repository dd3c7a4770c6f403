#pragma once
// The support report: one text file a user mails to support after a failure, holding what
// support needs to follow the run and nothing that is the user's to keep: the program's
// version and system, setup.ini (its access word masked), the summary of the image it names
// (records, address range, SHA-256; not the image), and the last runs of the session log
// (whose exchange never holds the access word; any word setup.ini gives is masked again).
// No calibration goes in it.

#include <string>
#include <vector>

#include "engine/SummariseFirmwareImage.h"

struct SupportReportInputs {
    std::string strProgram;              // "Firmlift 1.00"
    std::string strSystem;               // the system the program was built for and runs on
    std::string strSetupPath;            // setup.ini: its path, and its text (empty when absent)
    std::string strSetupText;
    bool bSetupFound = false;
    std::string strImagePath;            // the image setup.ini names, and its summary
    FirmwareImageSummary image;
    bool bImageSummarised = false;
    std::string strLogPath;              // the session log, and its text (empty when absent)
    std::string strLogText;
    bool bLogFound = false;
    std::vector<std::string> secrets;    // words that never appear in the report
};

// Runs of the session log the report holds at most (the last ones).
inline constexpr size_t kSupportReportRuns = 3;

// The report's text; listing receives one line per part, saying what it holds.
std::string BuildSupportReport(const SupportReportInputs& inputs, std::vector<std::string>& listing);
