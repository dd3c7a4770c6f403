#pragma once
// The line a wizard shows while a stage of the run works, so the user sees it is alive through
// the quiet waits of the serial line: the stage's name and the seconds since it began
// ("Saving the calibration ... 5 s"). The native wizard redraws it every second beside a
// moving bar.

#include <cstdint>
#include <string>

#include "ui/CUserInterface.h"

// The stage's name as the user reads it on a page (not the word a script reads).
const char* StageTitle(RunStage eStage);

// The line for a stage (or any other work, by its name) running for nElapsedMs.
std::string StageLine(const std::string& strName, uint64_t nElapsedMs);

// Why the window cannot be closed during the download, with the seconds it still needs,
// estimated from the bytes sent so far in nElapsedMs (no estimate before the first bytes).
std::string DownloadCannotStopText(uint64_t nElapsedMs, uint32_t nSent, uint32_t nTotal);
