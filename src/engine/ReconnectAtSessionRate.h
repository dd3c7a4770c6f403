#pragma once
// Finding the instrument after the download and moving it back to the session's rate.

// Expects m_serial closed. Looks for the instrument at 9600 first (where the download left it
// and made it keep that rate) and moves it to the session's rate, kept there; otherwise wakes it
// at the session's rate. Reports nothing; on return m_serial is open at the session's rate
// (TheApp().m_nBaudRate) with the session's recorded parity and stop bits.
void ReconnectAtSessionRate();
