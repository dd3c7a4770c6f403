#pragma once
// Reads a session log (or a part of one cut out by hand, from a run's header on) into the steps
// a replay plays: the last run in the text, whose format version must be the one this program
// writes, and which must have talked to an instrument on one port. Anything else is refused with
// a reason that names the line: a log cut in the middle of a line, another version's log, a run
// that never opened a port, a line edited out of the format, a text far larger than a log grows.

#include <string>
#include <string_view>

#include "sim/ReplayScript.h"

// The largest text taken: a session log is kept to 1 MiB; four times that is no log of ours.
inline constexpr size_t kMaxReplayLogBytes = 4u * 1024u * 1024u;

// The text of a log into script. False with the reason in strError.
bool ReadReplayScript(std::string_view text, ReplayScript& script, std::string& strError);

// The file at strPath, bounded by kMaxReplayLogBytes, into script. False with the reason.
bool ReadReplayScriptFile(const std::string& strPath, ReplayScript& script, std::string& strError);

// Bytes as the session log shows them (printable ASCII, \\ \r \n \t, \xHH), for messages.
std::string ReplayEscape(std::string_view bytes);
