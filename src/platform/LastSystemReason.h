#pragma once
// The reason a file operation failed, for a message: the system's text for the thread's last
// error, or the fallback when the system gives none.

#include <string>

std::string LastSystemReason(const char* pszFallback);
