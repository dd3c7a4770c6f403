#pragma once
// The line settings a program has given a terminal device, in the codes the session keeps.

#include <termios.h>

#include "serial/CCommDevice.h"

// Rate, data bits, parity and stop bits of the terminal settings. A rate outside the table of
// standard rates is reported as 1, a rate no instrument talks at, so that bytes sent at it
// arrive as garbage.
CommLineSettings LineSettingsFromTermios(const struct termios& tio);
