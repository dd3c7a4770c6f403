#pragma once
// The support report: one text file a user mails to support after a failure, holding what
// support needs to follow the run and nothing that is the user's to keep: the program's
// version and system, setup.ini (its access word masked), the summary of the image it names
// (records, address range, SHA-256; not the image), and the last runs of the session log
// (whose exchange never holds the access word; any word setup.ini gives is masked again), or
// the last runs of one instrument, and the archive's upgrade log and list of entries of that
// instrument (what --history prints: when and what, never a calibration's values).
// No calibration goes in it.

#include <cstdint>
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
    bool bSerialGiven = false;           // --serial: only that instrument's runs of the log
    bool bSerialKnown = false;           // the instrument: the one given, else the last run's
    int32_t nSerial = 0;
    std::string strArchiveText;          // its upgrade log and entries, as --history prints them
    std::string strArchiveNotes;         // what the archive passed over, or why it holds nothing
    std::vector<std::string> secrets;    // words that never appear in the report
};

// Runs of the session log the report holds at most (the last ones).
inline constexpr size_t kSupportReportRuns = 3;

// Whether a run of the session log talked to the instrument of that serial number: what it
// received holds the instrument's "S/N:" line with that number (the received lines are read as
// one stream, so a line cut across two reads is still found).
bool RunNamesSerial(const std::string& strRun, int32_t nSerial);

// The serial number the log's last instrument gave; false when no run received one.
bool LastLoggedSerial(const std::string& strLog, int32_t& nSerial);

// The report's text; listing receives one line per part, saying what it holds.
std::string BuildSupportReport(const SupportReportInputs& inputs, std::vector<std::string>& listing);
