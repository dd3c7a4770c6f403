#pragma once
// The commands that close an upgrade once the application firmware runs again: "CR1" puts the
// user parameters at the factory defaults of the new firmware, "CK" keeps them across a power
// cycle. They are sent in this order, each answered with the command prompt, after the
// restore (or after the download where nothing is restored).

// Makes the instrument keep its present parameters, line settings included, across a power cycle.
inline constexpr const char* kKeepSettings = "CK\r";

inline constexpr const char* kClosingCommands[] = {"CR1\r", kKeepSettings};

// "CK" writes the settings to NVRAM before its text and prompt: its reply may pause this long
// after its echo, far longer than a reply that only talks.
inline constexpr unsigned kKeepSettingsReplyMs = 10000;
