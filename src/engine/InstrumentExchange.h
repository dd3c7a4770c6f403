#pragma once
// The engine's two exchange steps on m_serial: sending a text and waiting for one character
// with the session's "Comm Timeout" between characters.

#include <string>

// Sends a text on m_serial; true when all of it was written.
bool SendToInstrument(const std::string& strText);

// Waits for one character on m_serial; true when it came.
bool WaitForInstrument(char c);
