#include "app/console/ProgramArguments.h"

#include <cstring>
#include <vector>

#include "ui/ConnectListTables.h"
#include "ui/RateTable.h"
#include "app/console/ArchiveMode.h"
#include "ui/console/BatchOptions.h"
#include "ui/console/ConsolePlatform.h"
#include "ui/console/MatchWord.h"
#include "ui/console/RateChoice.h"
#include "app/console/RunSeveralPorts.h"

namespace {

// ---- The check mode and the port list --------------------------------------------------------
constexpr const char* kCheckOption = "--check";
constexpr const char* kListPortsOption = "--list-ports";

// The options that take a value: the port and its line settings, with the values the connection
// page offers.
struct ValueOption {
    const char* pszName;
    const char* pszExpected;   // what the value must be, for the usage error
    bool (*parse)(const std::string& strValue, ProgramOptions& options);
    bool bNeedsPort;           // a line setting: it means nothing without a port
};

bool ParsePort(const std::string& strValue, ProgramOptions& options)
{
    options.strPort = strValue;
    return !strValue.empty();
}

bool ParseBaud(const std::string& strValue, ProgramOptions& options)
{
    const int nIndex = RateChoiceIndex(strValue);
    if (nIndex < 0) return false;
    options.nBaudRate = kRateTable[nIndex];
    return true;
}

bool ParseParity(const std::string& strValue, ProgramOptions& options)
{
    for (int i = 0; i < kParityEntries; ++i) {
        if (LowerCase(strValue) == LowerCase(kParityNames[i])) {
            options.nParity = kParityCodeOfEntry[i];
            return true;
        }
    }
    return false;
}

bool ParseStopBits(const std::string& strValue, ProgramOptions& options)
{
    if (strValue != "1" && strValue != "2") return false;
    options.nStopBits = StopBitsCodeOfEntry(strValue == "2" ? 1 : 0);
    return true;
}

const ValueOption kLineOptions[] = {
    {"--port", "a serial port (a device path, or COMn on Windows)", ParsePort, false},
    {"--baud", "one of 115200 57600 38400 19200 9600 4800 2400 1200", ParseBaud, true},
    {"--parity", "none, even, odd, mark or space", ParseParity, true},
    {"--stop", "1 or 2", ParseStopBits, true},
};

const ValueOption* FindValueOption(const std::string& strName)
{
    for (const ValueOption& option : kLineOptions) {
        if (strName == option.pszName) return &option;
    }
    return nullptr;
}

ProgramAction UsageError(std::string& strError, const std::string& strText)
{
    strError = strText;
    return ACTION_USAGE_ERROR;
}

// The command line holds --check or --list-ports (and perhaps more): the mode, or the usage error.
ProgramAction ParseModeArguments(int argc, const char* const* argv, ProgramOptions& options, std::string& strError)
{
    bool bCheck = false;
    bool bListPorts = false;
    bool bLineSetting = false;   // --baud, --parity or --stop
    std::vector<std::string> given;
    for (int i = 1; i < argc; ++i) {
        const std::string strArg = argv[i];
        if (strArg == kCheckOption || strArg == kListPortsOption) {
            bool& bMode = strArg == kCheckOption ? bCheck : bListPorts;
            if (bMode) return UsageError(strError, strArg + " is given twice");
            bMode = true;
            continue;
        }
        const ValueOption* pOption = FindValueOption(strArg);
        if (pOption == nullptr) return UsageError(strError, "unknown argument \"" + strArg + "\"");
        for (const std::string& strGiven : given) {
            if (strGiven == strArg) return UsageError(strError, strArg + " is given twice");
        }
        given.push_back(strArg);
        // A value never begins with "--": that is the next option, and this one has none.
        if (i + 1 >= argc || std::strncmp(argv[i + 1], "--", 2) == 0) {
            return UsageError(strError, strArg + " needs a value: " + pOption->pszExpected);
        }
        const std::string strValue = argv[++i];
        if (!pOption->parse(strValue, options)) {
            return UsageError(strError, strArg + " \"" + strValue + "\" is not " + pOption->pszExpected);
        }
        bLineSetting |= pOption->bNeedsPort;
    }
    if (bListPorts) {
        if (argc != 2) return UsageError(strError, std::string(kListPortsOption) + " goes alone");
        return ACTION_LIST_PORTS;
    }
    if (!bCheck) return UsageError(strError, "--port, --baud, --parity and --stop go with --check");
    if (bLineSetting && options.strPort.empty()) return UsageError(strError, "--baud, --parity and --stop need --port");
    return ACTION_CHECK;
}

} // namespace

ProgramAction ParseProgramArguments(int argc, const char* const* argv, std::string& strError)
{
    ProgramOptions options;
    return ParseProgramArguments(argc, argv, options, strError);
}

ProgramAction ParseProgramArguments(int argc, const char* const* argv, ProgramOptions& options, std::string& strError)
{
    if (argc <= 1) return ACTION_RUN;
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) return ACTION_HELP;
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) return ACTION_VERSION;
    if (IsArchiveCommandLine(argc, argv)) return ACTION_ARCHIVE;
    // --check and --list-ports name their mode; any other option of a run names the run without
    // the wizard, which reads its own arguments.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], kCheckOption) == 0 || std::strcmp(argv[i], kListPortsOption) == 0) {
            return ParseModeArguments(argc, argv, options, strError);
        }
    }
    if (IsBatchCommandLine(argc, argv)) return ACTION_BATCH;
    for (int i = 1; i < argc; ++i) {
        if (FindValueOption(argv[i]) != nullptr) return ParseModeArguments(argc, argv, options, strError);
    }
    strError = argc == 2 ? std::string("unknown argument \"") + argv[1] + "\""
                         : std::string("too many arguments");
    return ACTION_USAGE_ERROR;
}

namespace {

// Takes "OPTION VALUE" or "OPTION=VALUE" out of the command line (see TakeLogArgument).
ProgramAction TakeValueArgument(int& argc, char** argv, const std::string& strOption, const char* pszWhat,
                                std::string& strValue, std::string& strError)
{
    const std::string strWithValue = strOption + "=";
    bool bFound = false;
    int nKept = 1;
    for (int i = 1; i < argc; ++i) {
        const char* pszValue = nullptr;
        if (argv[i] == strOption) {
            pszValue = i + 1 < argc ? argv[++i] : "";
        } else if (std::strncmp(argv[i], strWithValue.c_str(), strWithValue.size()) == 0) {
            pszValue = argv[i] + strWithValue.size();
        } else {
            argv[nKept++] = argv[i];
            continue;
        }
        if (bFound) {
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
    argc = nKept;
    return ACTION_RUN;
}

} // namespace

ProgramAction TakeLogArgument(int& argc, char** argv, std::string& strLogPath, std::string& strError)
{
    return TakeValueArgument(argc, argv, "--log", "a file name", strLogPath, strError);
}

ProgramAction TakeArchiveDirArgument(int& argc, char** argv, std::string& strFolder, std::string& strError)
{
    return TakeValueArgument(argc, argv, "--archive-dir", "a folder", strFolder, strError);
}

int ParseLineOption(const std::string& strName, const std::string& strValue, ProgramOptions& options,
                    std::string& strError)
{
    const ValueOption* pOption = FindValueOption(strName);
    if (pOption == nullptr) return -1;
    if (pOption->parse(strValue, options)) return 1;
    strError = strName + " \"" + strValue + "\" is not " + pOption->pszExpected;
    return 0;
}

std::string ProgramUsage()
{
    return "Usage: firmlift [--log FILE] [--help | --version]\n"
           "       firmlift --list-ports\n"
           "       firmlift --check [--port PORT [--baud RATE] [--parity NAME] [--stop 1|2]]\n" +
           BatchUsage() + ArchiveUsage() + "       (each with [--archive-dir DIR])\n";
}

std::string ProgramHelp()
{
    return ProgramUsage() +
           "\n"
           "Replaces the firmware of an ADCP over an RS-232 line and keeps its calibration.\n"
           "Run it in the folder that holds setup.ini, the firmware image it names and\n"
           "README.TXT. The wizard goes through its pages: welcome, export notice (for some\n"
           "firmware), connection, system configuration, upgrade, finish.\n"
           "\n"
           "On every page (where the page allows them):\n"
           "  next, back, cancel, finish   the wizard's buttons\n" +
           ReadMeHelpLine() +
           "Connection page:\n"
           "  port N | port PATH           a port from the list, or any serial device path\n"
           "  baud RATE                    115200 57600 38400 19200 9600 4800 2400 1200\n"
           "  parity none|even|odd|mark|space\n"
           "  data 8                       data bits (always 8)\n"
           "  stop 1|2                     stop bits (taken along with the next other change)\n"
           "  connect                      wake the instrument at these settings\n"
           "  detect                       find the settings the instrument answers at\n"
           "System configuration page:\n"
           "  baud RATE                    the rate for the upgrade; next starts the identification\n"
           "Messages wait for Enter; questions for y, yes, n or no. Words may be shortened to\n"
           "any unique beginning and are not case-sensitive.\n"
           "\n"
           "Scripted use: when standard input is not a terminal, one line is taken per prompt.\n"
           "At the end of input a message takes OK, a question No and a page Cancel; a\n"
           "question about saved calibration data left unanswered ends the run as cancelled,\n"
           "every file kept. Ctrl-C ends the wizard as if cancelled; during the upgrade it\n"
           "ends after the upgrade.\n"
           "Colour only on a terminal and never when NO_COLOR is set.\n"
           "\n"
           "--list-ports   the serial ports the connection page lists, each with its stable\n"
           "               name where the system gives one.\n"
           "--check        reads setup.ini and the whole image and prints what an upgrade would\n"
           "               load (records, address range, data bytes, SHA-256), one \"key: value\"\n"
           "               a line. With --port PORT it also identifies the instrument at\n"
           "               --baud RATE (default: setup.ini's Default Rate), --parity NAME\n"
           "               (default none) and --stop 1|2 (default 1): serial number, family,\n"
           "               versions, the backup the upgrade would make, whether it may take\n"
           "               this firmware, and saved data of it. Nothing is changed in the\n"
           "               instrument: a break, \"PS0\" and at most a boot-firmware probe.\n"
           "\n" + BatchHelp() + "\n" + SeveralPortsHelp() + "\n" + ArchiveHelp() +
           "\n" + TemporaryFilesHelp() +
           "\n"
           "Session log: every run appends what it sent and received, what it showed and\n"
           "asked and its outcome to firmlift.log beside the temporary files (--log FILE\n"
           "names another file). The access word never appears in it; it keeps only the\n"
           "last runs (about 1 MiB). A log that cannot be written is reported on standard\n"
           "error and the run goes on without it. --log without a file name is a usage\n"
           "error (exit status 2).\n" +
           "\n"
           "Exit status: 0 upgrade completed and read back equal to what was saved,\n"
           "1 failed (the message says where the saved calibration is kept), 2 usage error,\n"
           "3 cancelled (every saved file kept), 4 instrument refused, 5 setup.ini, the\n"
           "firmware image or the folder of saved data cannot be used, or another run holds\n"
           "that folder (nothing sent), 6 completed without calibration (an instrument in\n"
           "its boot firmware whose own saved data were not found or not taken: its NVRAM\n"
           "calibration is reset), 7 a decision about saved data is needed (a run without a\n"
           "person given neither --use-saved nor --discard-saved; nothing changed).\n"
           "--check: 0 nothing against the upgrade, 1 the instrument could not be read,\n"
           "2, 3 and 5 as above, 4 the instrument may not take this firmware.\n";
}
