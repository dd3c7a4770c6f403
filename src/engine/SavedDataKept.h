#pragma once
// Where the saved data of this run are kept, for the messages that end an upgrade before its
// read-back found everything equal.

#include <string>

// The line that begins the list.
inline constexpr const char* kSavedDataKeptHeading = "The saved data are kept in:\n";

// "The saved data are kept in:\n    <file>\n..." for each of the two temporary files that is
// there and stays after the run (ending with a line feed); the empty text when neither is. A
// file the run removes before it ends (UnchangedRunFiles.h) is not named.
std::string SavedDataKeptText();
