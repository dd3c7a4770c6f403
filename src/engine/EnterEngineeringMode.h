#pragma once
// The prompt of the engineering sub-modes: each answer there ends with it, as the command
// prompt (InstrumentPrompt.h) ends every answer outside them.
inline constexpr char kSubModePrompt = '%';
// Leaves a sub-mode for the engineering command prompt, which answers with the command prompt.
inline constexpr const char* kLeaveSubMode = "X";

// Takes the instrument from its command prompt into a sub-mode of its engineering mode, on
// m_serial, which must be open at the session's rate:
//   1. at the prompt: drain, "\n", wait for ">";
//   2. move it to the session's rate at no parity and one stop bit ("CB%c11\n", up to 5 tries),
//      and reopen the port so;
//   3. find the prompt again ("\n\n", up to 5 tries);
//   4. "ENGRON\r" (":"), the access word and "\r" (">"), "@" + selector + "\r" ("%").
// False when the rate has no serial-parameter code or the instrument answered neither the
// rate command nor the prompt after it (nothing then is sent after the failing step).
bool EnterEngineeringMode(char cSelector);

// The access word and the sub-mode selector, as the engineering prompt takes them:
// "ENGRON\r" (wait ":"), the access word and "\r" (wait ">"), "@%c\r" (wait "%").
// The outcome of the waits is not checked (the caller finds out by what follows).
void SendEngineeringEntry(char cSelector);
