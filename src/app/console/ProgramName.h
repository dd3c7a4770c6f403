#pragma once
// The name the program was started by, for its own help: the console program is firmlift on a
// Unix system and firmlift-console.exe on Windows, and its help should show the command the user
// types.

#include <string>

// The base name of argv[0] without its folder and without ".exe" (in any case); "firmlift"
// when it gives none.
std::string ProgramBaseName(const char* pszArgv0);

// strText with each command "firmlift" (a word of its own, as the usage lines write it) named
// strName instead; other words that begin so (firmlift-sim, Firmlift) stay.
std::string WithProgramName(const std::string& strText, const std::string& strName);
