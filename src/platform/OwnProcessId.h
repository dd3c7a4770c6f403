#pragma once
// The identifier of the running process, as the system's process list shows it (getpid on
// POSIX, GetCurrentProcessId on Windows).

#include <cstdint>

uint32_t OwnProcessId();
