#pragma once
// The break that wakes the instrument, in ms: a line held at space this long makes the
// application firmware (and the boot code) drop what it was doing and answer with its banner
// and prompt. Every wake-up of the program sends this one length.

inline constexpr int kWakeUpBreakMs = 300;
