#pragma once
// The saved data's paths as a message shows them. On Windows the temporary folder ends with a
// backslash and the session puts another before each file name, so the paths the files are
// written and read by hold two in a row ("C:\users\me\Temp\\quorva_flash.tmp"). Windows takes
// such a path as it is, and the files keep it; the user reads the folder as Windows writes it,
// with one. Only the folder of the session's own paths changes in a text: any other backslash
// (an instrument's reply, a path the user typed) stays as it is.

#include <string>

// strText with each use of strPath's folder followed by a doubled backslash written with one;
// strText unchanged when strPath has no doubled backslash after its start (a network path's
// leading pair stays).
std::string WithPathShown(const std::string& strText, const std::string& strPath);

// strText with the folder of the session's backup files shown so (see above); unchanged when no
// session is running or its paths are not set yet.
std::string WithSavedDataPathsShown(const std::string& strText);
