#pragma once
// Waking the instrument on the session port and telling which firmware answers: the wake-up
// report read up to its prompt, and the probe that only the boot firmware answers. Used by the
// configuration run and by the check that reads the instrument without changing it.

#include <cstdint>

#include "dialogue/WakeUpBreak.h"

class CSerial;

// The pause after the wake-up break (kWakeUpBreakMs) in which the instrument begins its report.
inline constexpr uint32_t kAfterBreakPauseMs = 300;

// Reads the wake-up report up to its prompt. False when no prompt came within the limits (an
// instrument that sends more than a handful of lines, or nothing for 10 s, is not one that can
// be upgraded). bMaker tells whether a line named the maker in either spelling: the
// application firmware's banner.
bool ReadWakeUpReport(CSerial& serial, bool& bMaker);

// Probes for the boot firmware, at most three times: a carriage return and a zero byte, which
// the boot firmware answers with an "X" with nothing around it but line ends and prompts.
// Each character of an answer up to the "X" may take nTimeoutMs. True at the first such
// answer; false when none came or the user asked to quit.
bool ProbeBootFirmware(CSerial& serial, unsigned nTimeoutMs);
