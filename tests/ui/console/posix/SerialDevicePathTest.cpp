// Device paths typed at the connection page: the program's own terminal is never a serial port.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "support/posix/CTestPseudoTerminal.h"
#include "ui/console/SerialDevicePath.h"

TEST(SerialDevicePath, TheProgramsOwnTerminalIsRefused)
{
    CTestPseudoTerminal own;
    CTestPseudoTerminal instrument;
    ASSERT_TRUE(own.Ready());
    ASSERT_TRUE(instrument.Ready());

    // The wizard's input is the first terminal, as when it runs in it.
    const int fdOwnSlave = open(own.SlavePath().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fdOwnSlave, 0);
    const int fdSavedInput = dup(STDIN_FILENO);
    ASSERT_GE(fdSavedInput, 0);
    ASSERT_EQ(dup2(fdOwnSlave, STDIN_FILENO), STDIN_FILENO);

    std::string strReason;
    const bool bOwn = IsSerialDevicePath(own.SlavePath(), strReason);
    const std::string strOwnReason = strReason;
    strReason.clear();
    const bool bTty = IsSerialDevicePath("/dev/tty", strReason);
    const std::string strTtyReason = strReason;
    strReason.clear();
    const bool bInstrument = IsSerialDevicePath(instrument.SlavePath(), strReason);

    dup2(fdSavedInput, STDIN_FILENO);
    close(fdSavedInput);
    close(fdOwnSlave);

    // Opened as the port, the terminal would be put into raw mode: the wizard could then read
    // no line and Ctrl-C would no longer reach it.
    EXPECT_FALSE(bOwn);
    EXPECT_NE(strOwnReason.find(own.SlavePath()), std::string::npos) << strOwnReason;
    EXPECT_FALSE(bTty);
    EXPECT_FALSE(strTtyReason.empty());
    EXPECT_TRUE(bInstrument) << strReason;
}
