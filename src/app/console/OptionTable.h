#pragma once
// Every option of firmlift's command line, once: its long and short name, the kind of value it
// takes, the modes that take it and its line of --help. The command line is read once, against
// this table, into a CommandLine that every mode reads:
//   - "--name value" and "--name=value" alike, for every option that takes a value; the short
//     forms "-p PORT", "-b RATE", "-h", "-V", "-q" and "-v" (which may be repeated, "-vv");
//   - the mode is named by its option (--check, --archive, ...), by an option of the run
//     without a person (--port ...), or by nothing at all (the wizard);
//   - a word that is no option is named, with the option nearest to it when one is close
//     ("--prot": did you mean --port?); an option given to a mode that does not take it is named
//     with the mode that does; a value is checked before anything is opened.
// A usage error is one line (CommandLine::strError); the caller adds where to read more.

#include <cstdint>
#include <string>
#include <vector>

// The modes of the program; an option names the set of them that takes it.
enum CommandMode : uint32_t {
    MODE_WIZARD = 1u << 0,       // nothing but --log / --archive-dir: the terminal wizard
    MODE_HELP = 1u << 1,         // --help
    MODE_VERSION = 1u << 2,      // --version
    MODE_LIST_PORTS = 1u << 3,   // --list-ports
    MODE_CHECK = 1u << 4,        // --check
    MODE_RUN = 1u << 5,          // --port PORT ...: a run without a person at the keyboard
    MODE_ARCHIVE = 1u << 6,      // --archive: the instruments the archive knows
    MODE_HISTORY = 1u << 7,      // --history SERIAL
    MODE_RESTORE = 1u << 8,      // --restore SERIAL --port PORT
    MODE_REPORT = 1u << 9,       // --report [FILE]: a bundle for support
};

enum OptionId : int {
    OPTION_HELP,
    OPTION_VERSION,
    OPTION_LIST_PORTS,
    OPTION_CHECK,
    OPTION_ARCHIVE,
    OPTION_HISTORY,
    OPTION_RESTORE,
    OPTION_REPORT,
    OPTION_PORT,
    OPTION_BAUD,
    OPTION_PARITY,
    OPTION_STOP,
    OPTION_DETECT,
    OPTION_UPGRADE_RATE,
    OPTION_SETUP,
    OPTION_USE_SAVED,
    OPTION_DISCARD_SAVED,
    OPTION_FORCE,
    OPTION_WITHOUT_CALIBRATION,
    OPTION_EXPECT_SHA256,
    OPTION_ENTRY,
    OPTION_SERIAL,
    OPTION_JSON,
    OPTION_QUIET,
    OPTION_VERBOSE,
    OPTION_TEMP_DIR,
    OPTION_LOG,
    OPTION_ARCHIVE_DIR,
    OPTION_COUNT,
};

// What an option's value must be.
enum OptionValueKind : int {
    VALUE_NONE,       // a flag
    VALUE_OPTIONAL,   // a flag that may carry a value after '=' or as the next word (a file name)
    VALUE_PORT,       // a serial device's name or path
    VALUE_RATE,       // one of the connection page's rates
    VALUE_PARITY,     // none, even, odd, mark or space, in any case
    VALUE_STOP,       // 1 or 2
    VALUE_SERIAL,     // an instrument's serial number: digits only, at most 32 bits
    VALUE_PATH,       // a file or folder name
    VALUE_TEXT,       // a name as a listing shows it (an archive entry)
    VALUE_SHA256,     // 64 hexadecimal digits
};

struct OptionRow {
    OptionId eId;
    const char* pszName;     // "--port"
    char cShort;             // 'p'; 0 for none
    OptionValueKind eValue;
    const char* pszValue;    // the value's name in --help ("PORT"); null for a flag
    uint32_t dwModes;        // the modes that take it (CommandMode bits)
    uint32_t dwSelects;      // the mode it names; 0 for an option of other modes
    bool bRepeatable;        // may be given more than once (in a mode that allows it)
    const char* pszHelp;     // its line of --help
};

// The table, in the order --help lists it.
const std::vector<OptionRow>& OptionTable();
const OptionRow& OptionRowOf(OptionId eId);

// The most bytes a value may hold: more is a mistake, not a name.
inline constexpr size_t kMaxOptionValueBytes = 4096;

struct CommandLine {
    CommandMode eMode = MODE_WIZARD;
    std::vector<std::string> values[OPTION_COUNT];   // each value given, in order ("" for a flag)
    int nCount[OPTION_COUNT] = {};                   // how many times each option was given
    std::string strError;                            // the usage error, one line; empty when none

    bool Has(OptionId eId) const { return nCount[eId] > 0; }
    // The (first) value given; empty when none.
    std::string Value(OptionId eId) const { return values[eId].empty() ? std::string() : values[eId].front(); }
    // The options given, in their long form and the order given ("--port", "/dev/ttyS0", ...;
    // an optional value as "--report=FILE"), but those left out: for the modes that read an
    // argument list of their own.
    std::vector<std::string> Arguments(const std::vector<OptionId>& leftOut) const;

private:
    friend bool ParseCommandLine(int argc, const char* const* argv, CommandLine& line);
    std::vector<std::pair<OptionId, std::string>> m_given;   // in the order given
};

// Reads the command line (argv[0] is the program). False, with strError, on a usage error.
bool ParseCommandLine(int argc, const char* const* argv, CommandLine& line);

// The modes' names as the messages give them ("--check", "an upgrade (-p PORT)").
std::string ModeName(CommandMode eMode);

// The option nearest to a word that is none (by the letters to change, without regard to case
// and to the leading dashes); empty when none is close.
std::string NearestOption(const std::string& strWord);

// The --help table of options by mode, each line at most 80 columns.
std::string OptionTableHelp();
