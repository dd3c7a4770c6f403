/*
 * Splits the command line between the server and the simulated instrument. The parser walks the
 * arguments once, keeps the options it knows and passes the others on unchecked, so a misspelt
 * option is not reported here but lands in modelArgs. The usage text covers only the server's
 * side; main() prints the model's own usage after it.
 */
#include "sim/server/SimServerOptions.h"

bool ParseSimServerOptions(int argc, const char* const* argv, SimServerOptions& options, std::string& strError)
{
    // Starting from defaults means nothing from an earlier parse survives; after a failure the
    // struct holds whatever was read up to the bad option.
    options = SimServerOptions{};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            // Parsing goes on after a help request, so a malformed --link later on the line still
            // makes the whole call fail.
            options.bHelp = true;
        } else if (arg == "--link") {
            if (i + 1 >= argc || argv[i + 1][0] == '\0') {
                strError = "--link needs a path";
                return false;
            }
            // The increment consumes the path, so the loop does not see it as an option of its
            // own.
            options.strLinkPath = argv[++i];
        } else if (arg.rfind("--link=", 0) == 0) {
            // Searching backwards from position 0 can match only at the start, which makes this a
            // prefix test; 7 is the length of "--link=".
            options.strLinkPath = arg.substr(7);
            if (options.strLinkPath.empty()) {
                strError = "--link needs a path";
                return false;
            }
        } else if (arg == "--replay" || arg.rfind("--replay=", 0) == 0) {
            if (arg == "--replay" && i + 1 < argc) {
                options.strReplayPath = argv[++i];
            } else if (arg != "--replay") {
                options.strReplayPath = arg.substr(9);
            }
            // Both "--replay=" and an empty argument after --replay leave the path empty and are
            // refused here.
            if (options.strReplayPath.empty()) {
                strError = "--replay needs the path of a session log";
                return false;
            }
        } else {
            // Order matters because an option and its value arrive as separate elements: "--state
            // FILE" becomes two neighbouring entries.
            options.modelArgs.push_back(arg);
        }
    }
    return true;
}

// The text repeats values defined elsewhere, such as the 300 ms of CSimServer::kBreakMs and the
// exit statuses in main.cpp, so a change there needs one here too.
std::string SimServerUsage()
{
    return "Usage: firmlift-sim [--link PATH] [scenario options]\n"
           "       firmlift-sim [--link PATH] --replay LOG [--fast]\n"
           "\n"
           "Serves the simulated instrument on a pseudo-terminal. The first line printed is the\n"
           "device path to open as the serial port. SIGTERM or SIGINT ends the simulator; it\n"
           "then writes the final state into the files the scenario options name (--state FILE\n"
           "keeps the whole instrument for the next run). SIGUSR1 cycles the instrument's\n"
           "power: off for --power-off ms, then its wake-up report.\n"
           "\n"
           "A pseudo-terminal carries no break: a flush of the program's receive side (which\n"
           "comes right before every break the program sends) is taken as a 300 ms break;\n"
           "further flushes while it runs are part of it. The instrument ignores what arrives\n"
           "before its wake-up report has gone out.\n"
           "\n"
           "Timing is realistic by default: bytes take their wire time at the line's rate, the\n"
           "wake-up report comes after 400 ms, \"CK\", NVRAM writes and the loader's flash erase\n"
           "take their time. --fast makes everything near-instant.\n"
           "\n"
           "--replay LOG answers as the instrument recorded in the session log LOG did (its\n"
           "last run): what the program sends, its breaks and settings are matched in order\n"
           "with the log, the recorded answers given back at the recorded pace (at once with\n"
           "--fast); records the log left out of a download are answered as the boot code\n"
           "does. It ends by itself: exit status 0 when every step matched, 3 at the first\n"
           "divergence (expected and got, exchange number, log line and time), 4 for a log\n"
           "that cannot be replayed; a program silent past the recorded time plus 10 s\n"
           "diverges there.\n"
           "\n"
           "  --link PATH   also make PATH a symbolic link to the device (removed at exit;\n"
           "                an existing symbolic link is replaced, anything else is refused)\n"
           "  --replay LOG  play the recorded instrument of a session log\n"
           "  --help        show this text\n";
}
