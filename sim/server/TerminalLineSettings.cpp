#include "sim/server/TerminalLineSettings.h"

#include <cstddef>

namespace {

struct RateEntry {
    speed_t speed;
    int nBaudRate;
};

// Every rate a program may give the line; the instrument talks at some of them.
constexpr RateEntry kRates[] = {
    {B300, 300},       {B600, 600},       {B1200, 1200},     {B2400, 2400},   {B4800, 4800},
    {B9600, 9600},     {B19200, 19200},   {B38400, 38400},   {B57600, 57600}, {B115200, 115200},
    {B230400, 230400},
};

// Stands for a rate outside the table: not a rate the instrument ever uses.
constexpr int kUnknownRate = 1;

int RateOf(speed_t speed)
{
    for (const RateEntry& entry : kRates) {
        if (entry.speed == speed) return entry.nBaudRate;
    }
    return kUnknownRate;
}

int ByteSizeOf(tcflag_t cflag)
{
    switch (cflag & CSIZE) {
    case CS5: return 5;
    case CS6: return 6;
    case CS7: return 7;
    default: return 8;
    }
}

// Parity codes: 0 none, 1 odd, 2 even, 3 mark, 4 space.
int ParityOf(tcflag_t cflag, bool bEvenWhenHidden)
{
    const bool bOdd = (cflag & PARODD) != 0;
#ifdef CMSPAR
    // Stick parity: the parity bit is always 1 (mark) with PARODD, always 0 (space) without.
    if ((cflag & CMSPAR) != 0) return bOdd ? 3 : 4;
#endif
    if (bOdd) return 1;
    if ((cflag & PARENB) != 0) return 2;
    // No parity bit shows: none, or even parity on a pseudo-terminal that hid it.
    return bEvenWhenHidden ? 2 : 0;
}

} // namespace

CommLineSettings LineSettingsFromTermios(const struct termios& tio, bool bEvenWhenHidden)
{
    CommLineSettings settings;
    settings.nBaudRate = RateOf(cfgetospeed(&tio));
    settings.nByteSize = ByteSizeOf(tio.c_cflag);
    settings.nParity = ParityOf(tio.c_cflag, bEvenWhenHidden);
    settings.nStopBits = (tio.c_cflag & CSTOPB) != 0 ? 2 : 0;
    return settings;
}
