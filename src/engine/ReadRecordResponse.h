#pragma once
// The boot code's answer to one download record, read from m_serial.

#include <cstddef>

// Room for the longest answer kept (25 characters) and its terminating zero.
inline constexpr size_t kRecordResponseBufferSize = 26;

// Reads characters until a line feed (kept) or 25 characters, allowing twice the session's
// "Comm Timeout" between characters; zero bytes are dropped. With no character at all the
// buffer holds "Response Timeout". True exactly when the answer is a bare line feed, the boot
// code's acceptance; the buffer then holds the text to show in the abort message.
bool ReadRecordResponse(char (&szResponse)[kRecordResponseBufferSize]);
