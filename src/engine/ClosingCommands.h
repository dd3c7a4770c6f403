#pragma once
// The commands that close an upgrade once the application firmware runs again: "CR1" puts the
// user parameters at the factory defaults of the new firmware, "CK" keeps them across a power
// cycle. They are sent in this order, each answered with the command prompt, after the
// restore (or after the download where nothing is restored).

inline constexpr const char* kClosingCommands[] = {"CR1\r", "CK\r"};
