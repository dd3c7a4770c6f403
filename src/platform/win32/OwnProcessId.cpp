/*
 * Returns the calling process's Windows id, its 32 bits unchanged.
 */
#include "platform/OwnProcessId.h"

#include <windows.h>

uint32_t OwnProcessId() { return static_cast<uint32_t>(::GetCurrentProcessId()); }
