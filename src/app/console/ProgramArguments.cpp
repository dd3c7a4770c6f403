/*
 * Maps a checked CommandLine to the action the program takes and to the codes of the port and its
 * line settings. ParseProgramArguments runs the parser first and, only if that succeeds, fills the
 * options and picks the action from a table of modes. The values go through ParseLineOption, which
 * looks up a parser by option name and can also be called on its own. Apart from that path, two
 * functions take --log or --archive-dir straight out of a raw argv, and the last three build the
 * texts for errors, usage and help.
 */
#include "app/console/ProgramArguments.h"

#include <cstring>
#include <vector>

#include "ui/ConnectListTables.h"
#include "ui/RateTable.h"
#include "ui/console/SeveralPortsPlan.h"
#include "ui/console/ConsolePlatform.h"
#include "ui/console/MatchWord.h"
#include "ui/console/RateChoice.h"
#include "app/console/RunSeveralPorts.h"

namespace {

// The options that take a value: the port and its line settings, with the values the connection
// page offers.
struct ValueOption {
    const char* pszName;
    const char* pszExpected;   // what the value must be, for the usage error
    // Stores the value in its own field of the options and returns true, or returns false when the
    // value is not acceptable.
    bool (*parse)(const std::string& strValue, ProgramOptions& options);
};

// Any name that is not empty will do: whether there is such a device is not tested here.
bool ParsePort(const std::string& strValue, ProgramOptions& options)
{
    options.strPort = strValue;
    return !strValue.empty();
}

bool ParseBaud(const std::string& strValue, ProgramOptions& options)
{
    const int nIndex = RateChoiceIndex(strValue);
    // The index must be tested before it is used, as a negative one means that the text is no
    // listed rate.
    if (nIndex < 0) return false;
    options.nBaudRate = kRateTable[nIndex];
    return true;
}

bool ParseParity(const std::string& strValue, ProgramOptions& options)
{
    for (int i = 0; i < kParityEntries; ++i) {
        if (LowerCase(strValue) == LowerCase(kParityNames[i])) {
            // The names and the codes are two tables read with the same index, so their entries
            // must stay in the same order. Case does not matter: "Even" and "EVEN" give the same
            // code.
            options.nParity = kParityCodeOfEntry[i];
            return true;
        }
    }
    return false;
}

bool ParseStopBits(const std::string& strValue, ProgramOptions& options)
{
    if (strValue != "1" && strValue != "2") return false;
    // The argument is the entry's position, not the number of bits: "1" is entry 0 and "2" is
    // entry 1.
    options.nStopBits = StopBitsCodeOfEntry(strValue == "2" ? 1 : 0);
    return true;
}

const ValueOption kLineOptions[] = {
    {"--port", "a serial port (a device path, or COMn on Windows)", ParsePort},
    {"--baud", "one of 115200 57600 38400 19200 9600 4800 2400 1200", ParseBaud},
    {"--parity", "none, even, odd, mark or space", ParseParity},
    {"--stop", "1 or 2", ParseStopBits},
};

const ValueOption* FindValueOption(const std::string& strName)
{
    for (const ValueOption& option : kLineOptions) {
        if (strName == option.pszName) return &option;
    }
    return nullptr;
}

// The action of each mode.
struct ModeAction {
    CommandMode eMode;
    ProgramAction eAction;
};
// The names cross here: MODE_WIZARD becomes ACTION_RUN, while MODE_RUN, the run without a person,
// becomes ACTION_BATCH. Three modes share ACTION_ARCHIVE, so the action alone does not tell them
// apart and line.eMode is still needed for that.
constexpr ModeAction kModeActions[] = {
    {MODE_WIZARD, ACTION_RUN},          {MODE_HELP, ACTION_HELP},        {MODE_VERSION, ACTION_VERSION},
    {MODE_LIST_PORTS, ACTION_LIST_PORTS}, {MODE_CHECK, ACTION_CHECK},    {MODE_RUN, ACTION_BATCH},
    {MODE_ARCHIVE, ACTION_ARCHIVE},     {MODE_HISTORY, ACTION_ARCHIVE},  {MODE_RESTORE, ACTION_ARCHIVE},
    {MODE_REPORT, ACTION_REPORT},
};

} // namespace

// For a caller that wants only the action: the line is parsed and checked in full, and the options
// are dropped.
ProgramAction ParseProgramArguments(int argc, const char* const* argv, std::string& strError)
{
    ProgramOptions options;
    return ParseProgramArguments(argc, argv, options, strError);
}

ProgramAction ParseProgramArguments(int argc, const char* const* argv, ProgramOptions& options, std::string& strError)
{
    CommandLine line;
    // On a usage error the caller's options are left as they were, and strError is written only in
    // this case.
    if (!ParseCommandLine(argc, argv, line)) {
        strError = line.strError;
        return ACTION_USAGE_ERROR;
    }
    options = ProgramOptionsOf(line);
    return ProgramActionOf(line);
}

ProgramAction ProgramActionOf(const CommandLine& line)
{
    for (const ModeAction& mode : kModeActions) {
        if (mode.eMode == line.eMode) return mode.eAction;
    }
    // A mode without a row in the table ends as a usage error, so a new mode needs a row there.
    return ACTION_USAGE_ERROR;
}

// Expects a line that ParseCommandLine has accepted. Settings that were not given keep the
// defaults of ProgramOptions.
ProgramOptions ProgramOptionsOf(const CommandLine& line)
{
    // The values were checked as the command line was read: each lands on its code here.
    ProgramOptions options;
    std::string strError;
    for (const OptionId eId : {OPTION_PORT, OPTION_BAUD, OPTION_PARITY, OPTION_STOP}) {
        // The result and strError are ignored because a value that passed the parser's check is
        // expected to convert. Value gives the first one, so after "-p A -p B" the options hold
        // port A.
        if (line.Has(eId)) ParseLineOption(OptionRowOf(eId).pszName, line.Value(eId), options, strError);
    }
    return options;
}

namespace {

// Takes "OPTION VALUE" or "OPTION=VALUE" out of the command line (see TakeLogArgument).
ProgramAction TakeValueArgument(int& argc, char** argv, const std::string& strOption, const char* pszWhat,
                                std::string& strValue, std::string& strError)
{
    const std::string strWithValue = strOption + "=";
    bool bFound = false;
    // The next free place in argv. It never runs ahead of i, so moving the kept words forward
    // overwrites none that is still unread. The count starts at 1 because the program's name
    // stays.
    int nKept = 1;
    for (int i = 1; i < argc; ++i) {
        const char* pszValue = nullptr;
        if (argv[i] == strOption) {
            // A missing last word becomes an empty value, which is refused below with the same
            // message as an empty one.
            pszValue = i + 1 < argc ? argv[++i] : "";
        } else if (std::strncmp(argv[i], strWithValue.c_str(), strWithValue.size()) == 0) {
            pszValue = argv[i] + strWithValue.size();
        } else {
            argv[nKept++] = argv[i];
            continue;
        }
        if (bFound) {
            // An error returns before argc is updated, although words may already have been moved,
            // so the argument list should not be used after it.
            strError = strOption + " given twice";
            return ACTION_USAGE_ERROR;
        }
        // A name that begins with '-' is more likely a forgotten name than a file: "./-x" says it is one.
        if (pszValue[0] == '\0' || pszValue[0] == '-') {
            strError = strOption + " needs " + pszWhat;
            return ACTION_USAGE_ERROR;
        }
        strValue = pszValue;
        bFound = true;
    }
    // For "firmlift --log a.log --check" argc falls from 4 to 2 and argv[1] is "--check".
    argc = nKept;
    // Means here only that there was no error, whether the option was found or not. It does not
    // choose the wizard.
    return ACTION_RUN;
}

} // namespace

// When --log is absent, strLogPath keeps what the caller put there, and the same holds for the
// folder in TakeArchiveDirArgument.
ProgramAction TakeLogArgument(int& argc, char** argv, std::string& strLogPath, std::string& strError)
{
    return TakeValueArgument(argc, argv, "--log", "a file name", strLogPath, strError);
}

ProgramAction TakeArchiveDirArgument(int& argc, char** argv, std::string& strFolder, std::string& strError)
{
    return TakeValueArgument(argc, argv, "--archive-dir", "a folder", strFolder, strError);
}

// Has three results: -1 when the name is none of the four line options, with strError untouched; 1
// when the value was stored; 0 when it was refused. For "--stop" with "3" the error reads: --stop
// "3" is not 1 or 2.
int ParseLineOption(const std::string& strName, const std::string& strValue, ProgramOptions& options,
                    std::string& strError)
{
    const ValueOption* pOption = FindValueOption(strName);
    if (pOption == nullptr) return -1;
    if (pOption->parse(strValue, options)) return 1;
    strError = strName + " \"" + strValue + "\" is not " + pOption->pszExpected;
    return 0;
}

// Both lines carry the program's name and end in a line feed, so the text can be printed as it is.
std::string UsageErrorText(const std::string& strError)
{
    return "firmlift: " + strError + "\nfirmlift: see firmlift --help\n";
}

std::string ProgramUsage()
{
    return "Usage: firmlift [--log FILE]                   the wizard, on this terminal\n"
           "       firmlift -p PORT [OPTIONS]              an upgrade without a person\n"
           "       firmlift -p PORT -p PORT ... [OPTIONS]  several instruments at once\n"
           "       firmlift --check [-p PORT [-b RATE] [--parity P] [--stop N]] [--json]\n"
           "       firmlift --list-ports [--json]\n"
           "       firmlift --archive | --history SERIAL [--json]\n"
           "       firmlift --restore SERIAL -p PORT [--entry WHEN]\n"
           "       firmlift --report [FILE]\n"
           "       firmlift -h | -V\n";
}

std::string ProgramHelp()
{
    // The option table, the port limit and two of the passages are inserted from their sources and
    // follow changes there. The rest is fixed text: the baud rates, the wizard commands and the
    // exit statuses must be edited here by hand when they change.
    return ProgramUsage() +
           "\n"
           "Replaces the firmware of an ADCP over RS-232 and keeps its calibration. Run it\n"
           "in the folder of setup.ini, the image it names and README.TXT (or --setup DIR).\n"
           "\n" +
           OptionTableHelp() +
           "Values: --port PORT or --port=PORT; -p PORT, -b RATE; -vv is -v -v.\n"
           "\n"
           "Examples:\n"
           "  firmlift --check -p /dev/ttyUSB0           identify it, change nothing\n"
           "  firmlift -p /dev/ttyUSB0 --detect -q --json  upgrade; one JSON line out\n"
           "  firmlift -p /dev/ttyUSB0 -p /dev/ttyUSB1 --use-saved   two at once\n"
           "  firmlift --history 4471; firmlift --restore 4471 -p /dev/ttyUSB0\n"
           "\n"
           "Wizard commands (any unique beginning, in any case):\n"
           "  next, back, cancel, finish   the wizard's buttons\n" +
           ReadMeHelpLine() +
           "  port N | port PATH           a port from the list, or any serial device path\n"
           "  baud RATE                    115200 57600 38400 19200 9600 4800 2400 1200\n"
           "  parity none|even|odd|mark|space\n"
           "  data 8, stop 1|2             data bits (always 8); stop bits (with the next)\n"
           "  connect, detect              wake the instrument; find its line settings\n"
           "Messages wait for Enter; questions take y or n. Off a terminal one line is read\n"
           "per prompt; at the end of input a message takes OK, a question No and a page\n"
           "Cancel; a question about saved data left unanswered cancels, every file kept.\n"
           "Ctrl-C cancels (an upgrade under way first ends). Colour only on a terminal,\n"
           "never with NO_COLOR.\n"
           "\n"
           "A run without a person (-p) prints each message with the answer taken, and on\n"
           "standard error \"stage:\", \"progress:\", \"error:\" and \"outcome:\" lines. Several\n"
           "-p: each port is upgraded by a run of its own (at most " +
           std::to_string(kMaxPortsAtOnce) +
           "), its saved data and\n"
           "log in ports/NAME beside the temporary files; a table at the end.\n"
           "\n" +
           TemporaryFilesHelp() +
           "\n"
           "Session log: firmlift.log beside the temporary files (or --log FILE): what was\n"
           "sent and received, shown and answered, never the access word; about 1 MiB kept.\n"
           "Calibration archive: every calibration read from an instrument, kept for good\n"
           "per serial number in the user's data folder (Linux: $XDG_DATA_HOME/firmlift or\n"
           "~/.local/share/firmlift; Windows: %LOCALAPPDATA%\\Firmlift); --archive-dir DIR\n"
           "or the setup key ArchiveFolder names another.\n"
           "\n"
           "Exit status: 0 completed, read back equal   4 the instrument refused\n"
           "             1 failed (saved data kept)     5 setup, image or folder unusable\n"
           "             2 usage error                  6 completed without calibration\n"
           "             3 cancelled, files kept        7 a decision on saved data needed\n"
           "--check: 0 nothing against the upgrade, 1 not read, 4 may not take this image.\n"
           "--restore: 0 restored and equal, 1 failed, 4 another serial number.\n";
}
