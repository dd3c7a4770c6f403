#pragma once
// The command line the program was started with, kept for the session log's "options" line at
// the top of each run: a support engineer reading a log sees how the run was asked for. The
// program takes no secret on its command line (the access word comes from setup.ini, and the
// log masks it wherever it appears).

#include <string>

// Keeps the arguments after the program's name (main calls it first thing).
void SetSessionLogCommandLine(int argc, const char* const* argv);

// The kept arguments as one line, each with spaces or quotes in it quoted; "(none)" when there
// were none.
std::string SessionLogCommandLine();
