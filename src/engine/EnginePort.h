#pragma once
// The engine's use of the session port m_serial: it is closed and opened again at each change
// of rate, always with the line settings the session records for the instrument.

#include <string>

#include "dialogue/InstrumentPrompt.h"
#include "dialogue/WakeUpBreak.h"

// The rate the engine moves the instrument to for the boot code and after it, and where the
// instrument keeps its rate: it always has a rate digit.
inline constexpr int kEngineBaseRate = 9600;

// Closes m_serial and opens it at nBaudRate with the session's parity and stop bits
// (TheApp().m_nParity, m_nStopBits). Returns the result of Open.
int ReopenEnginePort(int nBaudRate);

// The boot code always listens at 9600 baud, no parity, one stop bit: closes m_serial and opens
// it there, without changing what the session records for the application firmware (which
// starts again at its own kept settings when the boot code hands over to it).
int OpenBootCodePort();

// The engine's fixed serial-parameter commands ("CB411", "CB%c11", the boot code's "B%c") put
// the instrument at no parity and one stop bit: the session records it there, so that every
// later open of the port, and the restore after the wizard, find the instrument where it is.
void RecordFixedLineSettings();

// Sends a text on m_serial and waits for the prompt with the command's reply time-out
// (ReplyTimeoutMs); true when it came.
bool SendAndWaitForPrompt(const std::string& strText);
