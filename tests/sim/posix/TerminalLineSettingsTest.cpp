#include <gtest/gtest.h>

#include <termios.h>

#include "sim/server/TerminalLineSettings.h"

namespace {

// What firmlift-sim makes of the flags a program leaves on the terminal, including what a
// Linux pseudo-terminal leaves of them (no PARENB, always 8 data bits).
TEST(TerminalLineSettings, ParityFromTheFlagsAPseudoTerminalKeeps)
{
    const struct {
        tcflag_t cflag;
        bool bEvenWhenHidden;
        int nParity;
    } cases[] = {
        {0, false, 0},
        {0, true, 2},                        // even parity hidden by the pseudo-terminal
        {PARENB, false, 2},                  // a real terminal shows even parity
        {PARODD, false, 1},                  // odd, PARENB cleared
        {PARENB | PARODD, true, 1},
        {CMSPAR | PARODD, false, 3},         // mark
        {CMSPAR, false, 4},                  // space
        {PARENB | CMSPAR, true, 4},
    };
    for (const auto& c : cases) {
        struct termios tio {};
        cfsetospeed(&tio, B19200);
        cfsetispeed(&tio, B19200);
        tio.c_cflag |= c.cflag | CS8 | CSTOPB;
        const CommLineSettings settings = LineSettingsFromTermios(tio, c.bEvenWhenHidden);
        EXPECT_EQ(settings.nParity, c.nParity) << std::hex << c.cflag << " " << c.bEvenWhenHidden;
        EXPECT_EQ(settings.nBaudRate, 19200);
        EXPECT_EQ(settings.nStopBits, 2);
        EXPECT_EQ(settings.nByteSize, 8);
    }
}

TEST(TerminalLineSettings, RateOutsideTheTableIsNoInstrumentRate)
{
    struct termios tio {};
    cfsetospeed(&tio, B150);
    EXPECT_EQ(LineSettingsFromTermios(tio).nBaudRate, 1);
}

} // namespace
