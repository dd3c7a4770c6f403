#pragma once
// The instrument's command prompt: the application firmware and the boot code end every
// complete reply with it, so a reply is read up to it and a command is answered once it comes.
// The engineering sub-mode has a prompt of its own (EnterEngineeringMode.h).

inline constexpr char kInstrumentPrompt = '>';
// The same prompt as text, for a search inside a line read.
inline constexpr const char* kInstrumentPromptText = ">";
