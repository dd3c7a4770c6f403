#include "sim/server/SimServerOptions.h"

bool ParseSimServerOptions(int argc, const char* const* argv, SimServerOptions& options, std::string& strError)
{
    options = SimServerOptions{};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            options.bHelp = true;
        } else if (arg == "--link") {
            if (i + 1 >= argc || argv[i + 1][0] == '\0') {
                strError = "--link needs a path";
                return false;
            }
            options.strLinkPath = argv[++i];
        } else if (arg.rfind("--link=", 0) == 0) {
            options.strLinkPath = arg.substr(7);
            if (options.strLinkPath.empty()) {
                strError = "--link needs a path";
                return false;
            }
        } else {
            options.modelArgs.push_back(arg);
        }
    }
    return true;
}

std::string SimServerUsage()
{
    return "Usage: firmlift-sim [--link PATH] [scenario options]\n"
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
           "  --link PATH   also make PATH a symbolic link to the device (removed at exit;\n"
           "                an existing symbolic link is replaced, anything else is refused)\n"
           "  --help        show this text\n";
}
