/*
 * Turns argv into one checked CommandLine, with one table of options driving the parsing, the
 * error messages and the --help text. ParseCommandLine first reads every word and checks each
 * value by its kind, then settles the mode, and only then tests repeats and whether each option
 * suits that mode, because those two tests depend on the mode. Any failure stops the parse at once
 * with a single line in strError. The lookups, the spelling suggestions and the names of the modes
 * all read the same two constant tables, so the messages and the help follow a change made there.
 */
#include "app/console/OptionTable.h"

#include <algorithm>
#include <cctype>

#include "ui/ConnectListTables.h"
#include "ui/console/MatchWord.h"
#include "ui/console/RateChoice.h"

namespace {

// The modes that talk to an instrument on a port, and every mode that starts a run (the
// session log and the archive's folder go with any of them).
constexpr uint32_t kPortModes = MODE_CHECK | MODE_RUN | MODE_RESTORE;
constexpr uint32_t kArchiveModes = MODE_ARCHIVE | MODE_HISTORY | MODE_RESTORE;
// The ten bits of CommandMode, 0 to 9. A new mode needs its bit added here, or --log and
// --archive-dir would be refused in it.
constexpr uint32_t kEveryMode = 0x3ffu;
// --help and --version start no run, but a --log given with them is no mistake.
constexpr uint32_t kRunModes = kEveryMode & ~(MODE_HELP | MODE_VERSION);

// Rows are found by name, letter or eId and never by position, so their order is free to differ
// from the enum and only sets the order of --help. A row that names a mode must also hold that
// mode's bit in dwModes, or the option would be refused in its own mode. Each long name must start
// with "--", since NearestOption drops two characters. Only the rows whose modes include
// MODE_WIZARD (--log and --archive-dir) can be given without leaving the wizard.
const std::vector<OptionRow> kOptionTable = {
    // The options that name a mode.
    {OPTION_HELP, "--help", 'h', VALUE_NONE, nullptr, MODE_HELP, MODE_HELP, false, "this text"},
    {OPTION_VERSION, "--version", 'V', VALUE_NONE, nullptr, MODE_VERSION, MODE_VERSION, false, "the program's version"},
    {OPTION_LIST_PORTS, "--list-ports", 0, VALUE_NONE, nullptr, MODE_LIST_PORTS, MODE_LIST_PORTS, false,
     "the serial ports, as the wizard numbers them"},
    {OPTION_CHECK, "--check", 0, VALUE_NONE, nullptr, MODE_CHECK, MODE_CHECK, false,
     "what an upgrade would do; changes nothing"},
    {OPTION_ARCHIVE, "--archive", 0, VALUE_NONE, nullptr, MODE_ARCHIVE, MODE_ARCHIVE, false,
     "the instruments the archive knows"},
    {OPTION_HISTORY, "--history", 0, VALUE_SERIAL, "SERIAL", MODE_HISTORY, MODE_HISTORY, false,
     "an instrument's upgrades and archive entries"},
    {OPTION_RESTORE, "--restore", 0, VALUE_SERIAL, "SERIAL", MODE_RESTORE, MODE_RESTORE, false,
     "write an archived calibration back (needs -p)"},
    {OPTION_REPORT, "--report", 0, VALUE_OPTIONAL, "[FILE]", MODE_REPORT, MODE_REPORT, false,
     "a file for support (setup, image summary, log)"},
    // The port and its line settings.
    {OPTION_PORT, "--port", 'p', VALUE_PORT, "PORT", kPortModes, 0, true,
     "serial device (a run: once per instrument)"},
    {OPTION_BAUD, "--baud", 'b', VALUE_RATE, "RATE", kPortModes, 0, false,
     "rate to connect at (default: setup.ini's)"},
    {OPTION_PARITY, "--parity", 0, VALUE_PARITY, "P", kPortModes, 0, false, "none (default), even, odd, mark, space"},
    {OPTION_STOP, "--stop", 0, VALUE_STOP, "N", kPortModes, 0, false, "stop bits: 1 (default) or 2"},
    {OPTION_DETECT, "--detect", 0, VALUE_NONE, nullptr, MODE_RUN, 0, false,
     "find rate, parity and stop bits instead"},
    // The upgrade without a person.
    {OPTION_UPGRADE_RATE, "--upgrade-rate", 0, VALUE_RATE, "RATE", MODE_RUN, 0, false,
     "move the instrument to RATE for the upgrade"},
    {OPTION_SETUP, "--setup", 0, VALUE_PATH, "DIR", MODE_RUN, 0, false, "folder of setup.ini (default: this one)"},
    {OPTION_USE_SAVED, "--use-saved", 0, VALUE_NONE, nullptr, MODE_RUN, 0, false,
     "restore from saved data an earlier run left"},
    {OPTION_DISCARD_SAVED, "--discard-saved", 0, VALUE_NONE, nullptr, MODE_RUN, 0, false,
     "set them aside (kept) and go on; neither: 7"},
    {OPTION_FORCE, "--force", 0, VALUE_NONE, nullptr, MODE_RUN, 0, false, "load firmware the instrument has already"},
    {OPTION_WITHOUT_CALIBRATION, "--without-calibration", 0, VALUE_NONE, nullptr, MODE_RUN, 0, false,
     "boot firmware, no saved data: load anyway (6)"},
    {OPTION_EXPECT_SHA256, "--expect-sha256", 0, VALUE_SHA256, "HEX", MODE_RUN, 0, false,
     "refuse any image with another SHA-256 (5)"},
    {OPTION_ENTRY, "--entry", 0, VALUE_TEXT, "WHEN", MODE_RESTORE, 0, false,
     "the archive entry to restore (as --history)"},
    {OPTION_SERIAL, "--serial", 0, VALUE_SERIAL, "SERIAL", MODE_REPORT, 0, false,
     "the report: that instrument's runs and archive"},
    {OPTION_TEMP_DIR, "--temp-dir", 0, VALUE_PATH, "DIR", MODE_RUN, 0, false,
     "keep saved data and log in DIR (one port)"},
    // What a script reads.
    {OPTION_JSON, "--json", 0, VALUE_NONE, nullptr, MODE_RUN | MODE_CHECK | MODE_LIST_PORTS | MODE_HISTORY, 0, false,
     "the result as one JSON line on standard output"},
    {OPTION_QUIET, "--quiet", 'q', VALUE_NONE, nullptr, MODE_RUN, 0, false,
     "standard output: the result line only"},
    {OPTION_VERBOSE, "--verbose", 'v', VALUE_NONE, nullptr, MODE_RUN | MODE_CHECK, 0, true,
     "the exchange on standard error (-vv: all of it)"},
    {OPTION_LOG, "--log", 0, VALUE_PATH, "FILE", kEveryMode, 0, false, "the session log (default: firmlift.log)"},
    {OPTION_ARCHIVE_DIR, "--archive-dir", 0, VALUE_PATH, "DIR", kRunModes, 0, false,
     "the calibration archive's folder"},
};

// The modes in the order messages and --help name them, with their names.
struct ModeText {
    CommandMode eMode;
    const char* pszName;   // as a message names it
    char cLetter;          // its column in --help's table
};
// A letter of 0 keeps a mode out of the letters column of --help. The other letters are explained
// in the heading that OptionTableHelp writes out by hand, so a change here needs one there too.
constexpr ModeText kModeTexts[] = {
    {MODE_WIZARD, "the wizard", 'W'},
    {MODE_RUN, "an upgrade (-p PORT)", 'P'},
    {MODE_CHECK, "--check", 'C'},
    {MODE_LIST_PORTS, "--list-ports", 'L'},
    {MODE_ARCHIVE, "--archive", 'A'},
    {MODE_HISTORY, "--history", 'H'},
    {MODE_RESTORE, "--restore", 'R'},
    {MODE_REPORT, "--report", 'S'},
    {MODE_HELP, "--help", 0},
    {MODE_VERSION, "--version", 0},
};

// The longest serial number: a 32-bit number.
constexpr size_t kOptionSerialDigits = 10;
// A SHA-256 digest in hexadecimal: two digits per byte of 32.
constexpr size_t kOptionSha256Digits = 64;
// A word this many edits from an option (or fewer) is taken for a misspelling of it.
constexpr size_t kMaxSuggestionEdits = 2;

// The cut is made at 80 bytes, and the three dots are added only when something was cut, so a
// value of 80 bytes is shown whole.
std::string OptionValueQuoted(const std::string& strText)
{
    // A value is echoed as typed, but a control byte would move the terminal's cursor.
    std::string strShown;
    for (const char c : strText.substr(0, 80)) {
        strShown += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c;
    }
    if (strText.size() > 80) strShown += "...";
    return "\"" + strShown + "\"";
}

// Exact and case-sensitive: "--Port" is not found here and only earns a suggestion. The pointer
// leads into the constant table, so it stays valid for the whole run and can be compared by
// address.
const OptionRow* FindLong(const std::string& strName)
{
    for (const OptionRow& row : kOptionTable) {
        if (strName == row.pszName) return &row;
    }
    return nullptr;
}

const OptionRow* FindShort(char c)
{
    for (const OptionRow& row : kOptionTable) {
        // The test for 0 keeps the rows without a short name from ever matching.
        if (row.cShort != 0 && row.cShort == c) return &row;
    }
    return nullptr;
}

// Whether a value must follow. An optional value counts as no here, so such an option may stand
// without one and still pass.
bool TakesValue(const OptionRow& row) { return row.eValue != VALUE_NONE && row.eValue != VALUE_OPTIONAL; }

// What the value must be, for the messages.
const char* ExpectedValue(OptionValueKind eKind)
{
    switch (eKind) {
    case VALUE_PORT: return "a serial device";
    case VALUE_RATE: return "a rate";
    case VALUE_PARITY: return "none, even, odd, mark or space";
    case VALUE_STOP: return "1 or 2";
    case VALUE_SERIAL: return "the instrument's serial number (digits only)";
    case VALUE_PATH: return "a file or folder name";
    case VALUE_TEXT: return "an entry's name (as --history lists it)";
    case VALUE_SHA256: return "64 hexadecimal digits";
    default: return "a value";
    }
}

// Whether a value is one the option takes; strError says why not.
bool CheckValue(const OptionRow& row, const std::string& strValue, std::string& strError)
{
    // The general tests come first and their order matters: front() and back() below need a value
    // that is not empty. The tests by kind follow, and a kind that breaks out of the switch gets
    // the common message at the end.
    const std::string strName = row.pszName;
    if (strValue.empty()) {
        strError = strName + " needs a value: " + ExpectedValue(row.eValue);
        return false;
    }
    if (strValue.size() > kMaxOptionValueBytes) {
        strError = strName + ": the value is longer than " + std::to_string(kMaxOptionValueBytes) + " bytes";
        return false;
    }
    // Reached by "--port==x" or "-p==x", where one '=' has been taken as the separator and a
    // second is left at the front, and by "--port =x", where the blank splits the word.
    if (strValue.front() == '=') {
        strError = strName + " " + OptionValueQuoted(strValue) + ": a stray \"=\" (write " + strName + "=VALUE or " + strName +
                   " VALUE)";
        return false;
    }
    // The cast is needed because isspace is undefined for a negative char, which a byte above 0x7f
    // may be.
    if (std::isspace(static_cast<unsigned char>(strValue.front())) ||
        std::isspace(static_cast<unsigned char>(strValue.back()))) {
        strError = strName + " " + OptionValueQuoted(strValue) + ": blanks before or after the value";
        return false;
    }
    // Blanks at the ends are refused above, so what this still finds is a control byte such as a
    // tab between other characters.
    for (const char c : strValue) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            strError = strName + " " + OptionValueQuoted(strValue) + ": a control character in the value";
            return false;
        }
    }
    const std::string strBad = strName + " " + OptionValueQuoted(strValue) + ": ";
    switch (row.eValue) {
    case VALUE_RATE:
        if (RateChoiceIndex(strValue) >= 0) return true;
        strError = strBad + "the rate must be one of " + RateListText(-1);
        return false;
    case VALUE_PARITY:
        for (int i = 0; i < kParityEntries; ++i) {
            if (LowerCase(strValue) == LowerCase(kParityNames[i])) return true;
        }
        break;
    case VALUE_STOP:
        if (strValue == "1" || strValue == "2") return true;
        break;
    case VALUE_SERIAL: {
        // At most ten digits are let through to stoull, so it can neither throw nor overflow: the
        // largest, 9999999999, fits in 64 bits. Leading zeros count towards the ten.
        const bool bDigits = strValue.size() <= kOptionSerialDigits &&
                             std::all_of(strValue.begin(), strValue.end(), [](char c) { return c >= '0' && c <= '9'; });
        // The limit is that of a signed 32-bit number: 2147483647 is taken and 2147483648 is
        // refused.
        if (bDigits && std::stoull(strValue) <= INT32_MAX) return true;
        break;
    }
    case VALUE_SHA256:
        // The length is tested before the digits so that a digest cut short in copying is reported
        // with the length it has, for example 63.
        if (strValue.size() != kOptionSha256Digits) {
            strError = strBad + "a SHA-256 is 64 hexadecimal digits, not " + std::to_string(strValue.size());
            return false;
        }
        if (std::all_of(strValue.begin(), strValue.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); })) {
            return true;
        }
        strError = strBad + "a SHA-256 holds hexadecimal digits only (0-9, a-f)";
        return false;
    // A port, a path, an entry's name and an optional value have only the general tests to pass.
    // Whether the device or file exists is not looked at here.
    default: return true;
    }
    strError = strBad + "the value must be " + ExpectedValue(row.eValue);
    return false;
}

// Letters to change, insert, delete or swap with their neighbour to turn one word into the
// other ("prot" is one swap from "port").
size_t EditDistance(const std::string& strA, const std::string& strB)
{
    // Dynamic programming over a table kept row by row in one vector: at(i, j) is the number of
    // edits that turn the first i letters of strA into the first j letters of strB. The extra row
    // and column stand for the empty beginning.
    const size_t nColumns = strB.size() + 1;
    std::vector<size_t> d((strA.size() + 1) * nColumns);
    const auto at = [&d, nColumns](size_t i, size_t j) -> size_t& { return d[i * nColumns + j]; };
    // Against an empty word the distance is the length of the other: each letter is deleted, or in
    // the next loop inserted.
    for (size_t i = 0; i <= strA.size(); ++i) at(i, 0) = i;
    for (size_t j = 0; j <= strB.size(); ++j) at(0, j) = j;
    for (size_t i = 1; i <= strA.size(); ++i) {
        for (size_t j = 1; j <= strB.size(); ++j) {
            const size_t nCost = strA[i - 1] == strB[j - 1] ? 0 : 1;
            // The cheapest of deleting a letter, inserting one, or going on from both shorter
            // beginnings, which costs nothing when the two letters are equal.
            at(i, j) = std::min({at(i - 1, j) + 1, at(i, j - 1) + 1, at(i - 1, j - 1) + nCost});
            // Two crossed letters count as one edit instead of two. For "prot" and "port" at i =
            // 3, j = 3, the 'o' and the 'r' cross, so the cell becomes at(1, 1) + 1 = 1, and the
            // last 't' leaves it at 1. Both indexes must exceed 1, or the look back would leave
            // the words.
            if (i > 1 && j > 1 && strA[i - 1] == strB[j - 2] && strA[i - 2] == strB[j - 1]) {
                at(i, j) = std::min(at(i, j), at(i - 2, j - 2) + 1);
            }
        }
    }
    return at(strA.size(), strB.size());
}

// Made to be appended to a message as it is: it brings its own colon, or is empty when no option
// is close enough.
std::string Suggestion(const std::string& strWord)
{
    const std::string strNearest = NearestOption(strWord);
    return strNearest.empty() ? std::string() : ": did you mean " + strNearest + "?";
}

// The names of the modes an option goes with: "--check, --port (...) or --restore".
std::string ModesText(uint32_t dwModes)
{
    // The names are collected first because the joining word depends on which one is last. For
    // kPortModes this gives "an upgrade (-p PORT), --check or --restore", in the order of
    // kModeTexts. The help and version modes are left out, as they are no use as advice on where
    // an option belongs.
    std::vector<std::string> names;
    for (const ModeText& mode : kModeTexts) {
        if ((dwModes & mode.eMode) != 0 && mode.eMode != MODE_HELP && mode.eMode != MODE_VERSION) {
            names.push_back(mode.pszName);
        }
    }
    std::string strText;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0) strText += i + 1 == names.size() ? " or " : ", ";
        strText += names[i];
    }
    return strText;
}

// Returns false so that a caller can record the error and leave in one statement.
bool LineError(CommandLine& line, const std::string& strText)
{
    line.strError = strText;
    return false;
}

} // namespace

const std::vector<OptionRow>& OptionTable() { return kOptionTable; }

const OptionRow& OptionRowOf(OptionId eId)
{
    for (const OptionRow& row : kOptionTable) {
        if (row.eId == eId) return row;
    }
    // Reached only for an id without a row, such as OPTION_COUNT. The function returns a reference
    // and so must give some row.
    return kOptionTable.front();
}

// Expects a single mode: a combination of bits equals no row and gives an empty name.
std::string ModeName(CommandMode eMode)
{
    for (const ModeText& mode : kModeTexts) {
        if (mode.eMode == eMode) return mode.pszName;
    }
    return std::string();
}

std::string NearestOption(const std::string& strWord)
{
    std::string strBare = LowerCase(strWord);
    // For a word of dashes alone the search finds nothing and returns npos, so the erase empties
    // the word and the next test but one returns. "--Prot=x" is reduced to "prot" by these three
    // lines.
    strBare.erase(0, strBare.find_first_not_of('-'));
    strBare = strBare.substr(0, strBare.find('='));
    if (strBare.empty()) return std::string();
    std::string strBest;
    // Starts one above the largest limit, so the first option within its limit is taken.
    size_t nBest = kMaxSuggestionEdits + 1;
    for (const OptionRow& row : kOptionTable) {
        const std::string strName = std::string(row.pszName).substr(2);
        // A short word is near too many options to name one: one edit from three letters on.
        const size_t nLimit = strBare.size() < 3 ? 0 : strBare.size() < 6 ? 1 : kMaxSuggestionEdits;
        const size_t nEdits = EditDistance(strBare, strName);
        // The strict comparison lets the earlier row win a tie, so the order of the table decides
        // between options equally near. A word of one or two letters must match exactly, one of
        // three to five letters may differ by one edit, and a longer one by two.
        if (nEdits <= nLimit && nEdits < nBest) {
            nBest = nEdits;
            strBest = row.pszName;
        }
    }
    return strBest;
}

std::vector<std::string> CommandLine::Arguments(const std::vector<OptionId>& leftOut) const
{
    std::vector<std::string> args;
    for (const auto& [eId, strValue] : m_given) {
        // Leaves out the option together with its value, and every time it was given.
        if (std::find(leftOut.begin(), leftOut.end(), eId) != leftOut.end()) continue;
        const OptionRow& row = OptionRowOf(eId);
        args.push_back(row.pszName);
        if (row.eValue == VALUE_OPTIONAL && !strValue.empty()) args.back() += "=" + strValue;
        else if (TakesValue(row)) args.push_back(strValue);
    }
    return args;
}

bool ParseCommandLine(int argc, const char* const* argv, CommandLine& line)
{
    // Clears whatever an earlier parse left, since the counts and lists below are only added to.
    line = CommandLine();
    // The one place where an option is recorded. The values, the count and the order given must
    // grow together: Has reads the count, Value the list, and the later steps and Arguments read
    // m_given.
    const auto take = [&line](const OptionRow& row, const std::string& strValue) {
        line.values[row.eId].push_back(strValue);
        ++line.nCount[row.eId];
        line.m_given.emplace_back(row.eId, strValue);
    };
    // A value after its option: the next word, unless that is an option itself.
    const auto nextValue = [argc, argv](int& i, std::string& strValue) {
        // A lone "-" is accepted as a value, but any other word beginning with '-' is left for the
        // main loop as an option. A value of that form can still be given after '='. On success i
        // moves on, so the loop does not read the word a second time.
        if (i + 1 >= argc || (argv[i + 1][0] == '-' && argv[i + 1][1] != '\0')) return false;
        strValue = argv[++i];
        return true;
    };

    // 1. Each word: a long option (with its value after '=' or as the next word), short options
    //    (a flag may be followed by more: "-vv", "-qv"; "-p PORT" or "-pPORT"), or a mistake.
    for (int i = 1; i < argc; ++i) {
        const std::string strArg = argv[i];
        // A bare "--" fails this test and the one for short options, as does a lone "-", so both
        // end as unexpected arguments.
        if (strArg.rfind("--", 0) == 0 && strArg.size() > 2) {
            // Without an '=' the position is npos, and the substr below then yields the whole
            // word.
            const size_t nEquals = strArg.find('=');
            const OptionRow* pSpec = FindLong(strArg.substr(0, nEquals));
            if (pSpec == nullptr) return LineError(line, "unknown option " + OptionValueQuoted(strArg) + Suggestion(strArg));
            std::string strValue;
            if (nEquals != std::string::npos) {
                if (pSpec->eValue == VALUE_NONE) return LineError(line, std::string(pSpec->pszName) + " takes no value");
                strValue = strArg.substr(nEquals + 1);
                // "--report" alone is allowed, but "--report=" promises a name and gives none, so
                // it is refused.
                if (pSpec->eValue == VALUE_OPTIONAL && strValue.empty()) {
                    return LineError(line, std::string(pSpec->pszName) + "= needs a file name after the \"=\"");
                }
            } else if (pSpec->eValue != VALUE_NONE) {
                // The result is not needed: when no value follows, strValue stays empty, and the
                // check below reports that for an option that must have one, while an optional
                // value may be missing.
                nextValue(i, strValue);
            }
            if (TakesValue(*pSpec) || !strValue.empty()) {
                if (!CheckValue(*pSpec, strValue, line.strError)) return false;
            }
            take(*pSpec, strValue);
            continue;
        }
        if (strArg.size() > 1 && strArg[0] == '-' && strArg[1] != '-') {
            // Walks the letters after the dash. "-qv" records two flags, while "-qpCOM3" records
            // the flag and then hands all that follows the 'p' to --port as its value.
            for (size_t k = 1; k < strArg.size(); ++k) {
                const OptionRow* pSpec = FindShort(strArg[k]);
                if (pSpec == nullptr) {
                    // Only a first letter that is unknown brings a suggestion, made from the whole
                    // word: "-check" is then probably "--check". Further on, just the failing
                    // letter is named.
                    return LineError(line, "unknown option " + OptionValueQuoted(k == 1 ? strArg : "-" + strArg.substr(k, 1)) +
                                          (k == 1 ? Suggestion(strArg) : std::string()));
                }
                if (!TakesValue(*pSpec)) {
                    take(*pSpec, std::string());
                    continue;
                }
                // "-pPORT", "-p=PORT" or "-p PORT".
                std::string strValue = strArg.substr(k + 1);
                // After "-p=" the value is empty and the next word is not tried, so CheckValue
                // reports that a value is needed.
                if (!strValue.empty() && strValue.front() == '=') strValue.erase(0, 1);
                else if (strValue.empty()) nextValue(i, strValue);
                if (!CheckValue(*pSpec, strValue, line.strError)) return false;
                take(*pSpec, strValue);
                // The rest of the word was the value and holds no more letters to read.
                break;
            }
            continue;
        }
        // A bare word: perhaps an option without its dashes ("port"), or a second value.
        std::string strText = "unexpected argument " + OptionValueQuoted(strArg);
        const std::string strNearest = NearestOption(strArg);
        // The hints run from the most specific to the most general. Has sees only what stands
        // before this word, so in "-p COM3 COM4" the second name brings the advice to give each
        // port its own --port.
        if (strArg.find('=') == 0) {
            strText += ": a stray \"=\" (write --name=VALUE or --name VALUE)";
        } else if (!strNearest.empty()) {
            strText += ": did you mean " + strNearest + "?";
        } else if (line.Has(OPTION_PORT)) {
            strText += ": each port is given with its own --port";
        } else if (line.Has(OPTION_HELP) || line.Has(OPTION_VERSION)) {
            strText += ": " + std::string(line.Has(OPTION_HELP) ? "--help" : "--version") + " stands alone";
        } else {
            strText += " (a port is given with --port)";
        }
        return LineError(line, strText);
    }

    // 2. The mode: named by its option, else a run without a person when any of its options is
    //    given, else the wizard.
    const OptionRow* pModeRow = nullptr;
    for (const auto& [eId, strValue] : line.m_given) {
        const OptionRow& row = OptionRowOf(eId);
        if (row.dwSelects == 0) continue;
        // Compares rows, not counts: the same mode option given twice passes here and is reported
        // as a repeat in step 3.
        if (pModeRow != nullptr && pModeRow != &row) {
            return LineError(line, std::string(pModeRow->pszName) + " and " + row.pszName + " go one at a time");
        }
        pModeRow = &row;
    }
    if (pModeRow != nullptr) {
        line.eMode = static_cast<CommandMode>(pModeRow->dwSelects);
    } else {
        line.eMode = MODE_WIZARD;
        for (const auto& given : line.m_given) {
            // One option that the wizard does not take is enough. "--entry X" alone therefore
            // counts as a run, and step 3 then refuses it with "--entry goes with --restore, not
            // with an upgrade (-p PORT)".
            if ((OptionRowOf(given.first).dwModes & MODE_WIZARD) == 0) line.eMode = MODE_RUN;
        }
    }

    // 3. Each option once (a port once per instrument in a run), and only in a mode that takes it.
    for (const OptionRow& row : kOptionTable) {
        if (!line.Has(row.eId)) continue;
        // --port is marked repeatable in the table, but in a check or a restore only one is
        // allowed, so the mode has to be known before this test.
        const bool bRepeatable = row.bRepeatable && (row.eId != OPTION_PORT || line.eMode == MODE_RUN);
        if (line.nCount[row.eId] > 1 && !bRepeatable) {
            return LineError(line, std::string(row.pszName) + " is given twice" +
                                  (row.eId == OPTION_PORT ? ": one port only" : ""));
        }
    }
    for (const auto& given : line.m_given) {
        const OptionRow& row = OptionRowOf(given.first);
        if ((row.dwModes & line.eMode) != 0) continue;
        if (line.eMode == MODE_HELP || line.eMode == MODE_VERSION) {
            return LineError(line, ModeName(line.eMode) + " stands alone: give it without " + row.pszName);
        }
        return LineError(line, std::string(row.pszName) + " goes with " + ModesText(row.dwModes) + ", not with " +
                              ModeName(line.eMode));
    }

    // 4. What the check needs together (a run and a restore check their own).
    if (line.eMode == MODE_CHECK) {
        // A check without a port is allowed, but line settings would then apply to nothing.
        const bool bLineSetting = line.Has(OPTION_BAUD) || line.Has(OPTION_PARITY) || line.Has(OPTION_STOP);
        if (bLineSetting && !line.Has(OPTION_PORT)) return LineError(line, "--baud, --parity and --stop need --port");
    }
    return true;
}

std::string OptionTableHelp()
{
    // Each option on a line: its names and value, the modes that take it by letter, its help.
    constexpr size_t kNameColumn = 28;
    // Room for four letters and a blank, which --json fills with "PCLH". The resize below would
    // cut off a fifth letter, so an option taken by more modes needs a wider column.
    constexpr size_t kModesColumn = 5;
    std::string strText = "Options, and the modes that take them (W wizard, P --port, C --check,\n"
                          "L --list-ports, A --archive, H --history, R --restore, S --report):\n";
    for (const OptionRow& row : kOptionTable) {
        std::string strNames = row.cShort != 0 ? std::string("  -") + row.cShort + ", " : std::string("      ");
        strNames += row.pszName;
        if (row.pszValue != nullptr) strNames += std::string(" ") + row.pszValue;
        std::string strModes;
        for (const ModeText& mode : kModeTexts) {
            if (mode.cLetter != 0 && (row.dwModes & mode.eMode) != 0 && (row.dwModes != kEveryMode)) {
                strModes += mode.cLetter;
            }
        }
        // Replaces the letters for the widest sets, and the next line puts "mode" for an option
        // that names a mode itself.
        if (row.dwModes == kEveryMode || row.dwModes == kRunModes) strModes = "all";
        if (row.dwSelects != 0) strModes = "mode";
        // Names that fill the column get a line of their own, and the help text follows on the
        // next line under a blank column. The longest at present, --without-calibration, takes 27
        // of the 28 places and so keeps one blank before the modes.
        if (strNames.size() >= kNameColumn) {
            strText += strNames + "\n";
            strNames.clear();
        }
        strNames.resize(kNameColumn, ' ');
        strModes.resize(kModesColumn, ' ');
        strText += strNames + strModes + row.pszHelp + "\n";
    }
    return strText;
}
