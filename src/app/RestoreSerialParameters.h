#pragma once
// The restore after the wizard: when the session has moved the instrument away from the
// settings at which the user connected (the upgrade baud-rate selection does), it is brought
// back to them and sent the session's closing command.

class CInstrumentConnection;

// Runs only when the connection was ever answered and its rate, parity or stop bits differ
// from where the session left the instrument (TheApp().m_nBaudRate, m_nParity, m_nStopBits).
// Then: wake the instrument there with a break (only a banner naming the maker counts), send
// the serial-parameter command for the connection's settings ("B%c\r" when the connection
// found the boot firmware), reopen at the connection's settings and send "CK\n"; when that is
// acknowledged, open m_serial at those settings and send the closing command. Uses a command
// exchange of its own with the default reply time-outs. Reports nothing: a failure skips the
// later steps and leaves the instrument where it is. m_serial is left open at the connection's
// settings when the closing command was sent (the start-up closes it).
void RestoreSerialParameters(const CInstrumentConnection& connection);
