#pragma once
// The command line of a run without a person at the keyboard:
//   firmlift --port PORT [--baud RATE] [--parity P] [--stop N] [--detect] [--upgrade-rate RATE]
//            [--setup DIR] [--use-saved | --discard-saved] [--force] [--without-calibration] [--json]
//            [--quiet] [--verbose ...] [--expect-sha256 HEX] [--temp-dir DIR]
// Each option may be given once (--verbose as often as wanted), its value after a blank or an equals sign (--baud=19200).
// Values are checked here, before anything is opened: a rate the connection page's list does
// not show, a parity or stop-bits value it does not know, two ports, an option without its
// value or an unknown one is a usage error.

#include <string>

// What to do with saved data of this instrument that an earlier run left.
enum SavedDataChoice : int {
    SAVED_DATA_UNCHOSEN,   // neither option: a run that finds some stops before it changes the
                           // instrument, every file kept
    SAVED_DATA_TAKE,       // --use-saved: restore from them
    SAVED_DATA_DISCARD,    // --discard-saved: set them aside (never deleted) and go on
};

struct BatchOptions {
    std::string strPort;             // the serial device, as typed
    int nRateEntry = -1;             // --baud: entry of the rate list; -1 keeps setup.ini's Default Rate
    int nParityEntry = -1;           // --parity: entry of the parity list; -1 keeps none
    int nStopEntry = -1;             // --stop: entry of the stop-bits list; -1 keeps one stop bit
    bool bDetect = false;            // --detect: find the settings instead of taking them
    int nUpgradeRateEntry = -1;      // --upgrade-rate: entry of the configuration page's list; -1 keeps the rate
    std::string strSetupDir;         // --setup: the folder of setup.ini; empty for the working directory
    SavedDataChoice eSavedData = SAVED_DATA_UNCHOSEN;
    bool bForce = false;             // --force: load firmware that is up to date already
    bool bWithoutCalibration = false;   // --without-calibration: load an instrument in its boot
                                        // firmware though no saved calibration was found
    bool bJson = false;              // --json: the result as a JSON line at the end of standard output
    std::string strTempDir;          // --temp-dir: the folder of the saved data and the session log;
                                     // empty for the usual temporary directory
    bool bQuiet = false;             // --quiet: standard output holds the result only (the JSON
                                     // line with --json, else the outcome line)
    int nVerbosity = 0;              // --verbose, once per time given: the exchange on standard error
    std::string strExpectSha256;     // --expect-sha256: the image's digest in lower case; empty: any
};

// Whether the command line asks for a run without the wizard: one of its arguments is an
// option of that run.
bool IsBatchCommandLine(int argc, const char* const* argv);

// Whether "--json" is among the arguments, for a usage error's result (the rest may be wrong).
bool BatchWantsJson(int argc, const char* const* argv);

// The value of the option at argv[i], "--name=value" or "--name value": after its "=", or else
// the next argument when that is not an option itself (i then moves on to it). Empty when
// there is none.
std::string BatchOptionValue(int argc, const char* const* argv, int& i);

// Reads the command line into options. False, with the message for the user, on a usage error.
bool ParseBatchArguments(int argc, const char* const* argv, BatchOptions& options, std::string& strError);
