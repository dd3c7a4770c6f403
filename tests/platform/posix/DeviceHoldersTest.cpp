// The processes that hold a serial device open, as the next step of a failed connection names
// them: another process holding the slave side of a pseudo-terminal is found by the device,
// under its command name, and the test process itself never is.

#include <gtest/gtest.h>

#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "platform/DeviceHolders.h"
#include "support/posix/CHoldingChild.h"
#include "support/posix/CTestPseudoTerminal.h"


TEST(DeviceHoldersTest, AnotherProcessHoldingThePortIsNamedAndThisOneIsNot)
{
    CTestPseudoTerminal terminal;
    ASSERT_TRUE(terminal.Ready());
    // This process holds only the master side; the slave is held by nobody yet.
    EXPECT_TRUE(DeviceHolders(terminal.SlavePath()).empty());
    {
        CHoldingChild child(terminal.SlavePath(), terminal.Master());
        ASSERT_TRUE(child.Holding());
        // This process opens the slave too: it is never counted as a holder.
        const int fdOwn = open(terminal.SlavePath().c_str(), O_RDWR | O_NOCTTY);
        ASSERT_GE(fdOwn, 0);
        const std::vector<DeviceHolder> holders = DeviceHolders(terminal.SlavePath());
        close(fdOwn);
        ASSERT_EQ(holders.size(), 1u);
        EXPECT_EQ(holders[0].nProcessId, child.ProcessId());
        EXPECT_FALSE(holders[0].strProgram.empty());
        EXPECT_EQ(DeviceHoldersText(holders),
                  holders[0].strProgram + " (process " + std::to_string(child.ProcessId()) + ")");
    }
    // The child has let go.
    EXPECT_TRUE(DeviceHolders(terminal.SlavePath()).empty());

    // A process that holds the master side as well is the line's far end (a terminal
    // emulator, a simulated instrument), not a program that competes for the replies.
    {
        CHoldingChild farEnd(terminal.SlavePath(), -1);
        ASSERT_TRUE(farEnd.Holding());
        EXPECT_TRUE(DeviceHolders(terminal.SlavePath()).empty());
    }
}

TEST(DeviceHoldersTest, WhatIsNoDeviceHasNoHolders)
{
    for (const char* pszPath : {"/no/such/tty", "/etc/hostname", "ttyNoSuchPort", ""}) {
        EXPECT_TRUE(DeviceHolders(pszPath).empty()) << pszPath;
    }
}
