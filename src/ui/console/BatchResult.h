#pragma once
// The result of a run without a person at the keyboard as one line of JSON, the last line of
// standard output with --json: how the run ended (and in which stage, when it did not
// complete), the instrument, the firmware before and after, the image, the backup, what the
// read-back verified, where saved data are kept, where the instrument answers at the end
// ("final_settings": port, baud, parity, stop_bits and whether they are those it had before the
// upgrade) and how long each stage took. A field the run
// never learnt is null (an empty list for the lists).

#include <cstdint>
#include <string>
#include <vector>

#include "ui/CUserInterface.h"

class CFirmliftApp;

// How long one stage of the run took.
struct StageTime {
    RunStage eStage;
    uint64_t nMs;
};

// What the front end itself saw of the run; the rest comes from the session state.
struct BatchObservations {
    std::string strPort;                 // the port as the connection took it; empty: none yet
    std::string strImageSha256;          // empty: the image was not read
    std::vector<StageTime> stages;       // in the order they ran
    std::vector<std::string> messages;   // every error and note shown, in order
    std::string strSessionLog;           // the session log's path; empty: none written
};

// The outcome's name for an exit status (ExitStatus): "completed", "failed", "usage-error",
// "cancelled", "refused", "bad-setup".
const char* OutcomeName(int nExitStatus);

// The prefixes of the lines a script reads on standard error: a stage as it begins, the
// download's progress, each line of an error message.
inline constexpr const char* kStagePrefix = "stage: ";
inline constexpr const char* kProgressPrefix = "progress: ";
inline constexpr const char* kErrorPrefix = "error: ";
// --verbose: a line of the session log (the exchange with the instrument) as it is written.
inline constexpr const char* kExchangePrefix = "exchange: ";

// The last of those lines: "outcome: NAME (exit status N)".
std::string OutcomeLine(int nExitStatus);

// A stage's name in the result: "connect", "identify", "backup", "download", "restore",
// "verify", "settings".
const char* StageName(RunStage eStage);

// The one line --quiet leaves on standard output without --json: the outcome, the port, the
// serial number and the firmware before and after, as far as the run learnt them.
std::string BatchSummaryLine(int nExitStatus, const BatchObservations& seen, const CFirmliftApp* pApp);

// The JSON object, on one line without its line end. pApp is the session, or null when the run
// ended before there was one (a usage error).
std::string BatchResultJson(int nExitStatus, const BatchObservations& seen, const CFirmliftApp* pApp);
