#pragma once
// The engine's use of the session's port m_serial: (re)opening it at a rate with the session's
// port name, parity and stop bits, and the one rule for the engine's fixed serial-parameter
// commands. Every engine step that opens the port goes through OpenEnginePortAt, so a change
// of line settings made by an engine command is followed by every later open.

#include <cstdint>
#include <string>

// Closes m_serial, gives it the session's port name, parity and stop bits and the given rate,
// and opens it. True when the port is open.
bool OpenEnginePortAt(int32_t nBaudRate);

// The engine's fixed serial-parameter commands ("CB411", "CB%c11", the boot code's "B%c") put
// the instrument at no parity and one stop bit, whatever the session had: from now on the
// session's parity and stop bits are those, so the port is opened at them and the restore
// after the wizard knows where the instrument was left. Call it whenever such a command is sent.
void NoteInstrumentAtNoParityOneStop();

// Sends a text on m_serial; true when all of it was written.
bool SendToInstrument(const std::string& strText);

// Waits for one character on m_serial, allowing the session's "Comm Timeout" between
// characters; true when it came.
bool WaitForInstrument(char c);

// Shows the message with the error icon and ends the process (exit status 0). The temporary
// files stay on disk for the next run.
[[noreturn]] void EndUpgradeWithError(const std::string& strMessage);
