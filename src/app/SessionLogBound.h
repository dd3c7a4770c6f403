#pragma once
// The size bound of the session log. A run begins with a header line that starts with
// kSessionLogRunMark. When the log has grown beyond its bound at the start of a run, only the
// last whole runs that fit in half of it are kept: they are written to a new file beside it,
// which then takes the log's name, so that a crash or a full disk meanwhile leaves the old log
// whole (on Windows, where a file cannot be renamed over another, the new file stands under
// the partial name for the moment between the two).

#include <cstddef>
#include <string>
#include <string_view>

// How every run's header line begins.
inline constexpr const char* kSessionLogRunMark = "=== ";

// Given the last bytes of a log and the byte before them (so that a header at the very start
// is seen to begin a line): the offset at which the kept part begins. That is the first run
// header in it; when there is none (one run longer than the part), the first line begun in it.
// npos when no line begins in it at all.
size_t SessionLogKeptStart(std::string_view tail);

// Shortens the log at strPath as described above when it holds more than nMaxBytes. True when
// nothing had to be done (also when there is no log, or none of the user's own to read) or the
// shorter log is in place; false with the reason otherwise, the log then left as it was.
bool BoundSessionLog(const std::string& strPath, size_t nMaxBytes, std::string& strReason);
