/*
 * Turns the command line into the action to take and builds the usage and help texts. The tests
 * run in order and the first that fits decides, with the usage error as what remains. The help
 * begins with the usage text, and both take their batch part from BatchOptions.h, while the
 * platform supplies the lines that differ between systems.
 */
#include "ui/console/ProgramArguments.h"

#include <cstring>

#include "ui/console/BatchOptions.h"
#include "ui/console/ConsolePlatform.h"

ProgramAction ParseProgramArguments(int argc, const char* const* argv, std::string& strError)
{
    // Also covers an argc of 0, so argv[1] exists in all the tests below.
    if (argc <= 1) return ACTION_RUN;
    // Asked before the tests on the count, since a batch command line may hold more than one
    // argument.
    if (IsBatchCommandLine(argc, argv)) return ACTION_BATCH;
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) return ACTION_HELP;
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) return ACTION_VERSION;
    // strError is written on this path alone. One unknown argument is quoted back; with two or
    // more, as in "--help --version" when it is no batch command line, the count is reported
    // instead.
    strError = argc == 2 ? std::string("unknown argument \"") + argv[1] + "\""
                         : std::string("too many arguments");
    return ACTION_USAGE_ERROR;
}

std::string ProgramUsage() { return "Usage: firmlift [--help | --version]\n" + BatchUsage(); }

std::string ProgramHelp()
{
    // ProgramUsage() comes first because it is a std::string: the literals and the platform's
    // const char* texts can then be appended with +. The texts put in between must bring their own
    // line ends, or the next heading would run on in the same line. The rates and exit statuses
    // are written out by hand here, so a change to either in the code needs the same change in
    // this text.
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
           "\n" + BatchHelp() +
           "\n" + TemporaryFilesHelp() +
           "\n"
           "Exit status: 0 upgrade completed and read back equal to what was saved,\n"
           "1 failed (the message says where the saved calibration is kept), 2 usage error,\n"
           "3 cancelled (every saved file kept), 4 instrument refused, 5 setup.ini or the\n"
           "firmware image cannot be used (nothing sent).\n";
}
