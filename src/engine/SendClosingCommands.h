#pragma once
// The closing configuration commands after an upgrade, on m_serial at the session's rate: the
// "AF" sequence (for the families that need it), "&k 0.00" (when the wake-up report named a
// failed temperature-offset test), then "CR1" and "CK" (ClosingCommands.h).
//
// Each command's whole reply is awaited before the next goes out: its echo, its text and its
// prompt, however late within the command's reply time-out (ReplyTimeoutMs). An instrument may
// answer each line of the "AF" sequence, sent in one write, with a prompt of its own: every
// prompt the sequence still owes is awaited once its reply has begun. At the end the line is
// drained, so that the read-back that follows hears only its own replies.
void SendClosingCommands(bool bAfSequence, bool bClearTempOffset);
