#pragma once
// An engine failure: the message with the error icon, then the end of the process with the
// given exit status (EXIT_FAILED unless told otherwise), without clean-up: the temporary files
// stay for the next run.

#include <string>

#include "ui/CUserInterface.h"

[[noreturn]] void EndWithError(const std::string& strMessage, int nExitStatus = EXIT_FAILED);
