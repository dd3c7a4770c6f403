// Device paths typed at the connection page: the program's own terminal is never a serial port.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include "ui/console/SerialDevicePath.h"

namespace {

// One pseudo-terminal pair; the path names its far (slave) end.
struct CPseudoTerminal {
    CPseudoTerminal()
    {
        m_fdMaster = posix_openpt(O_RDWR | O_NOCTTY);
        if (m_fdMaster >= 0 && grantpt(m_fdMaster) == 0 && unlockpt(m_fdMaster) == 0) m_strPath = ptsname(m_fdMaster);
        if (!m_strPath.empty()) m_fdSlave = open(m_strPath.c_str(), O_RDWR | O_NOCTTY);
    }
    ~CPseudoTerminal()
    {
        if (m_fdSlave >= 0) close(m_fdSlave);
        if (m_fdMaster >= 0) close(m_fdMaster);
    }
    int m_fdMaster = -1;
    int m_fdSlave = -1;
    std::string m_strPath;
};

} // namespace

TEST(SerialDevicePath, TheProgramsOwnTerminalIsRefused)
{
    CPseudoTerminal own;
    CPseudoTerminal instrument;
    ASSERT_GE(own.m_fdSlave, 0);
    ASSERT_GE(instrument.m_fdSlave, 0);

    // The wizard's input is the first terminal, as when it runs in it.
    const int fdSavedInput = dup(STDIN_FILENO);
    ASSERT_GE(fdSavedInput, 0);
    ASSERT_EQ(dup2(own.m_fdSlave, STDIN_FILENO), STDIN_FILENO);

    std::string strReason;
    const bool bOwn = IsSerialDevicePath(own.m_strPath, strReason);
    const std::string strOwnReason = strReason;
    strReason.clear();
    const bool bTty = IsSerialDevicePath("/dev/tty", strReason);
    const std::string strTtyReason = strReason;
    strReason.clear();
    const bool bInstrument = IsSerialDevicePath(instrument.m_strPath, strReason);

    dup2(fdSavedInput, STDIN_FILENO);
    close(fdSavedInput);

    // Opened as the port, the terminal would be put into raw mode: the wizard could then read
    // no line and Ctrl-C would no longer reach it.
    EXPECT_FALSE(bOwn);
    EXPECT_NE(strOwnReason.find(own.m_strPath), std::string::npos) << strOwnReason;
    EXPECT_FALSE(bTty);
    EXPECT_FALSE(strTtyReason.empty());
    EXPECT_TRUE(bInstrument) << strReason;
}
