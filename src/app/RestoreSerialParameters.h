#pragma once
// The restore after the wizard: when the instrument last answered at settings other than those
// at which the user connected (the upgrade baud-rate selection and the upgrade move it), it is
// brought back to them and sent the session's closing command.

class CInstrumentConnection;

// Runs only when the connection ended connected at least once and the instrument last answered
// (TheApp().m_answered) on that port at another rate, parity or stop bits; nothing is ever
// sent to a port the user did not connect on, nor to the instrument at settings that were only
// chosen in a list. Then: wake the instrument where it last answered with a break (its banner
// counts, also one with an error line; a reply without the maker's name does not), send the
// serial-parameter command for the connected settings ("B%c\r" when the boot firmware
// answered then), reopen at those settings and send "CK\n"; when that is acknowledged, open
// m_serial there and send the closing command. Uses a command exchange of its own with the
// default reply time-outs. m_serial is left open at the connected settings when the closing
// command was sent (the start-up closes it).
//
// True when the instrument is back at the connected settings, or nothing needed doing. False
// when it stays elsewhere: the user is then told (ShowError) the port, rate, parity and stop
// bits it now has, and nothing more is sent.
bool RestoreSerialParameters(const CInstrumentConnection& connection);
