/*
 * Returns getpid's result unsigned; getpid cannot fail, so no error value is cast.
 */
#include "platform/OwnProcessId.h"

#include <unistd.h>

uint32_t OwnProcessId() { return static_cast<uint32_t>(getpid()); }
