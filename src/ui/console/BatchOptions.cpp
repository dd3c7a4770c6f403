/*
 * Turns a command line into BatchOptions, or into one message that says why it was refused.
 * ParseBatchArguments looks each argument up in the option table, which decides whether it is a
 * flag or needs a value, and passes it to TakeFlag or TakeValue. The array of options given,
 * indexed by option id, catches repeats and feeds the check of combinations at the end.
 * IsBatchCommandLine and BatchWantsJson scan the raw arguments on their own, so they need no
 * successful parse. Options filled before a refusal keep what was taken so far.
 */
#include "ui/console/BatchOptions.h"

#include <cstring>
#include <vector>

#include "ui/ConnectListTables.h"
#include "ui/console/MatchWord.h"
#include "ui/console/RateChoice.h"

namespace {

// The ids index the array of options given, so they must stay consecutive from 0 with OPT_COUNT
// last.
enum OptionId : int {
    OPT_PORT,
    OPT_BAUD,
    OPT_PARITY,
    OPT_STOP,
    OPT_DETECT,
    OPT_UPGRADE_RATE,
    OPT_SETUP,
    OPT_USE_SAVED,
    OPT_DISCARD_SAVED,
    OPT_FORCE,
    OPT_WITHOUT_CALIBRATION,
    OPT_JSON,
    OPT_TEMP_DIR,
    OPT_QUIET,
    OPT_VERBOSE,
    OPT_EXPECT_SHA256,
    OPT_COUNT,
};

struct OptionEntry {
    OptionId eId;
    const char* pszName;
    const char* pszValue;   // what the value is, for the messages; null for an option without one
};

// A new option needs a row here and a case in TakeValue or TakeFlag. A flag with a row but no case
// would be accepted without any effect.
constexpr OptionEntry kOptions[] = {
    {OPT_PORT, "--port", "a serial device"},
    {OPT_BAUD, "--baud", "a rate"},
    {OPT_PARITY, "--parity", "none, even, odd, mark or space"},
    {OPT_STOP, "--stop", "1 or 2"},
    {OPT_DETECT, "--detect", nullptr},
    {OPT_UPGRADE_RATE, "--upgrade-rate", "a rate"},
    {OPT_SETUP, "--setup", "a folder"},
    {OPT_USE_SAVED, "--use-saved", nullptr},
    {OPT_DISCARD_SAVED, "--discard-saved", nullptr},
    {OPT_FORCE, "--force", nullptr},
    {OPT_WITHOUT_CALIBRATION, "--without-calibration", nullptr},
    {OPT_JSON, "--json", nullptr},
    {OPT_TEMP_DIR, "--temp-dir", "a folder"},
    {OPT_QUIET, "--quiet", nullptr},
    {OPT_VERBOSE, "--verbose", nullptr},
    {OPT_EXPECT_SHA256, "--expect-sha256", "64 hexadecimal digits"},
};

// A SHA-256 digest in hexadecimal: two digits for each of its 32 bytes.
constexpr size_t kExpectedDigestDigits = 64;

// The position of a word is stored as the parity list entry, so the order must match kParityNames:
// "odd" is entry 2, whose serial code is 1. The assertion checks only the count, not the order.
constexpr const char* kParityWords[] = {"none", "even", "odd", "mark", "space"};
static_assert(sizeof kParityWords / sizeof kParityWords[0] == kParityEntries);

// The option an argument names ("--baud" or "--baud=19200"); null when it names none.
const OptionEntry* FindOption(const std::string& strArg)
{
    // Without an equals sign, find gives npos and substr keeps the whole argument. The name must
    // match in full, so "--baudrate" does not name --baud.
    const std::string strName = strArg.substr(0, strArg.find('='));
    for (const OptionEntry& entry : kOptions) {
        if (strName == entry.pszName) return &entry;
    }
    return nullptr;
}

std::string InQuotes(const std::string& strText) { return "\"" + strText + "\""; }

// Takes one value into the options; false, with the message, when it is not one the option takes.
bool TakeValue(const OptionEntry& entry, const std::string& strValue, BatchOptions& options, std::string& strError)
{
    switch (entry.eId) {
    case OPT_PORT: options.strPort = strValue; return true;
    case OPT_SETUP: options.strSetupDir = strValue; return true;
    case OPT_TEMP_DIR: options.strTempDir = strValue; return true;
    case OPT_EXPECT_SHA256: {
        // The length and the digits are both checked; either case is accepted and stored in lower
        // case.
        const bool bHex = strValue.size() == kExpectedDigestDigits &&
                          strValue.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
        if (!bHex) break;
        options.strExpectSha256 = LowerCase(strValue);
        return true;
    }
    case OPT_BAUD:
    case OPT_UPGRADE_RATE: {
        // Both rate options share this check, and the option id then picks the field that receives
        // the entry.
        const int nEntry = RateChoiceIndex(strValue);
        if (nEntry < 0) {
            strError = std::string(entry.pszName) + " " + InQuotes(strValue) + ": the rate must be one of " +
                       RateListText(-1);
            return false;
        }
        (entry.eId == OPT_BAUD ? options.nRateEntry : options.nUpgradeRateEntry) = nEntry;
        return true;
    }
    case OPT_PARITY:
        for (int i = 0; i < kParityEntries; ++i) {
            if (LowerCase(strValue) == kParityWords[i]) {
                options.nParityEntry = i;
                return true;
            }
        }
        break;
    case OPT_STOP:
        if (strValue == "1" || strValue == "2") {
            // Stores the list entry, not the number typed: "2" becomes entry 1, for which
            // StopBitsCodeOfEntry gives code 2.
            options.nStopEntry = strValue == "1" ? 0 : 1;
            return true;
        }
        break;
    default: break;
    }
    // Cases that leave the switch by break end here, with the table's wording of what the value
    // must be.
    strError = std::string(entry.pszName) + " " + InQuotes(strValue) + ": the value must be " + entry.pszValue;
    return false;
}

void TakeFlag(OptionId eId, BatchOptions& options)
{
    switch (eId) {
    case OPT_DETECT: options.bDetect = true; break;
    case OPT_USE_SAVED: options.eSavedData = SAVED_DATA_TAKE; break;
    case OPT_DISCARD_SAVED: options.eSavedData = SAVED_DATA_DISCARD; break;
    case OPT_FORCE: options.bForce = true; break;
    case OPT_WITHOUT_CALIBRATION: options.bWithoutCalibration = true; break;
    case OPT_JSON: options.bJson = true; break;
    case OPT_QUIET: options.bQuiet = true; break;
    // Counts instead of setting, so giving --verbose twice raises the level by two.
    case OPT_VERBOSE: ++options.nVerbosity; break;
    default: break;
    }
}

// The options that only make sense together or apart.
bool CheckCombination(const bool (&given)[OPT_COUNT], std::string& strError)
{
    // The checks run in this order and the first that fails sets the message, so a missing port is
    // reported before any conflict.
    if (!given[OPT_PORT]) {
        strError = "--port is required: the serial device the instrument is cabled to";
        return false;
    }
    if (given[OPT_USE_SAVED] && given[OPT_DISCARD_SAVED]) {
        strError = "--use-saved and --discard-saved exclude each other";
        return false;
    }
    if (given[OPT_DETECT] && (given[OPT_BAUD] || given[OPT_PARITY] || given[OPT_STOP])) {
        strError = "--detect finds the rate, parity and stop bits itself: give it without --baud, --parity and --stop";
        return false;
    }
    return true;
}

} // namespace

bool IsBatchCommandLine(int argc, const char* const* argv)
{
    // Starts at 1 to skip the program name. One known option is enough, even beside unknown
    // arguments; --help and --version are not in the table and do not count.
    for (int i = 1; i < argc; ++i) {
        if (FindOption(argv[i]) != nullptr) return true;
    }
    return false;
}

bool BatchWantsJson(int argc, const char* const* argv)
{
    for (int i = 1; i < argc; ++i) {
        // Compares the whole argument, so "--json=1" does not count, while a --json on a line the
        // parser refuses does.
        if (std::strcmp(argv[i], "--json") == 0) return true;
    }
    return false;
}

std::string BatchOptionValue(int argc, const char* const* argv, int& i)
{
    const std::string strArg = argv[i];
    const size_t nEquals = strArg.find('=');
    // Cuts at the first equals sign, so a value may contain more of them: "--setup=a=b" gives
    // "a=b".
    if (nEquals != std::string::npos) return strArg.substr(nEquals + 1);
    // Advances the caller's index past the value, so the parse loop does not read it again as an
    // argument. A next argument that starts with two dashes is left in place: "--port --json"
    // gives an empty value for --port.
    if (i + 1 < argc && std::strncmp(argv[i + 1], "--", 2) != 0) return argv[++i];
    return std::string();
}

bool ParseBatchArguments(int argc, const char* const* argv, BatchOptions& options, std::string& strError)
{
    // Starts from defaults, so nothing of an earlier parse stays in the caller's object.
    options = BatchOptions();
    bool given[OPT_COUNT] = {};
    for (int i = 1; i < argc; ++i) {
        const std::string strArg = argv[i];
        const OptionEntry* pEntry = FindOption(strArg);
        if (pEntry == nullptr) {
            // These two are not in the table, so they get their own message before the test for a
            // leading dash would call them unknown.
            if (strArg == "--help" || strArg == "--version") {
                strError = strArg + " stands alone: give it without other arguments";
            } else if (strArg.rfind("-", 0) == 0) {
                strError = "unknown option " + InQuotes(strArg);
            } else if (given[OPT_PORT]) {
                strError = "unexpected argument " + InQuotes(strArg) + ": one port only, with --port";
            } else {
                strError = "unexpected argument " + InQuotes(strArg) + " (a port is given with --port)";
            }
            return false;
        }
        // Only --verbose may repeat, because it counts.
        if (given[pEntry->eId] && pEntry->eId != OPT_VERBOSE) {
            strError = std::string(pEntry->pszName) + " is given twice" +
                       (pEntry->eId == OPT_PORT ? ": one port only" : "");
            return false;
        }
        given[pEntry->eId] = true;

        const size_t nEquals = strArg.find('=');
        if (pEntry->pszValue == nullptr) {
            // Tests for the sign itself, so "--json=" is refused even though nothing follows it.
            if (nEquals != std::string::npos) {
                strError = std::string(pEntry->pszName) + " takes no value";
                return false;
            }
            TakeFlag(pEntry->eId, options);
            continue;
        }
        const std::string strValue = BatchOptionValue(argc, argv, i);
        // "--port=" and a --port at the end of the line both arrive here as empty.
        if (strValue.empty()) {
            strError = std::string(pEntry->pszName) + " needs a value: " + pEntry->pszValue;
            return false;
        }
        if (!TakeValue(*pEntry, strValue, options, strError)) return false;
    }
    // Runs after the loop because a combination can be judged only once the whole line is read,
    // whatever the order of its options.
    return CheckCombination(given, strError);
}

