#pragma once
// The line settings a program has given a terminal device, in the codes the session keeps.

#include <termios.h>

#include "serial/CCommDevice.h"

// Rate, data bits, parity and stop bits of the terminal settings. A rate outside the table of
// standard rates is reported as 1, a rate no instrument talks at, so that bytes sent at it
// arrive as garbage.
//
// A Linux pseudo-terminal clears the parity-enable bit (and forces 8 data bits) whenever its
// settings change. Odd, mark and space parity still show through PARODD and CMSPAR, but even
// parity cannot be told from none: with bEvenWhenHidden (the instrument talks at even parity)
// a terminal that shows no parity bits is taken as even, otherwise as none.
CommLineSettings LineSettingsFromTermios(const struct termios& tio, bool bEvenWhenHidden = false);
