#pragma once
// The name and version of the system the program runs on, for a support report: uname's
// system, release, version and machine on POSIX; the Windows version, build and processor on
// Windows. Never empty: a system that does not tell is said to be unknown.

#include <string>

std::string SystemName();
