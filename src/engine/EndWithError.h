#pragma once
// An engine failure: the message with the error icon, then the end of the process with exit
// status 0, without clean-up (the temporary files stay for the next run).

#include <string>

[[noreturn]] void EndWithError(const std::string& strMessage);
