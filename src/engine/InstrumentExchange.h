#pragma once
// The engine's exchange steps on m_serial: sending a text, waiting for one character with the
// session's "Comm Timeout" between characters, and reading a line of a reply.

#include <string>

// Sends a text on m_serial; true when all of it was written.
bool SendToInstrument(const std::string& strText);

// Waits for one character on m_serial; true when it came.
bool WaitForInstrument(char c);

// How long the line may stay quiet within the reply to a command: the session's "Comm Timeout",
// for "CK" (which writes NVRAM before it answers) at least kKeepSettingsReplyMs.
unsigned ReplyTimeoutMs(const std::string& strCommand);

// The longest reply line the engine keeps, and the character that ends a line of a reply.
inline constexpr int kReplyLineMax = 512;
inline constexpr char kReplyLineEnd = '\n';

// Reads the next line of a reply into pBuffer (at most nMax - 1 characters), as
// CSerial::ReadLine does, passing over lines that hold nothing but carriage returns and blanks:
// an instrument may end its lines with more than one line end, and such a line carries no
// data. At most kMaxBlankReplyLines are passed over. Null when a line ends in silence.
constexpr int kMaxBlankReplyLines = 8;
char* ReadReplyLine(char* pBuffer, int nMax);
