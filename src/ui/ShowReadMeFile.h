#pragma once
// The Read Me buttons: when the named file in the working directory can be opened for reading,
// it is shown in the system's viewer; when it cannot, nothing happens (no message).

#include <string>

// The read-me file that start-up names.
inline constexpr const char* kReadMeFileName = "README.TXT";

// True when the viewer was started.
bool ShowReadMeFile(const std::string& strFileName);
