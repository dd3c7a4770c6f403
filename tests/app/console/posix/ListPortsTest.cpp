// firmlift --list-ports against a scratch folder standing in for /dev (and one for the kernel's
// tty class directory): the ports as the connection page lists them, numbered for "port N",
// with their stable by-id names.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "serial/posix/PosixPortList.h"
#include "support/CScratchDirectory.h"
#include "app/console/ListPortsMode.h"

TEST(ListPorts, PrintsThePortsAsTheConnectionPageListsThem)
{
    namespace fs = std::filesystem;
    CScratchDirectory scratch;
    fs::create_directories(scratch.Path() / "dev" / "serial" / "by-id");
    fs::create_directories(scratch.Path() / "sys" / "ttyS0");
    fs::create_directories(scratch.Path() / "sys" / "ttyS1");
    for (const char* pszName : {"ttyUSB1", "ttyUSB0", "ttyACM0", "ttyS0", "ttyS1", "tty0", "ptmx"}) {
        scratch.WriteFile(std::string("dev/") + pszName, "");
    }
    scratch.WriteFile("sys/ttyS0/type", "0\n");   // a placeholder with no UART behind it
    scratch.WriteFile("sys/ttyS1/type", "4\n");
    fs::create_symlink("../../ttyUSB1", scratch.Path() / "dev" / "serial" / "by-id" / "usb-FTDI_FT232R_A1B2C3-if00-port0");
    const std::string strDev = scratch / "dev";

    EXPECT_EQ(PortListText(ListPosixSerialPorts(strDev, scratch / "sys")),
              "1) " + strDev + "/ttyUSB0\n"
              "2) " + strDev + "/ttyUSB1  (usb-FTDI_FT232R_A1B2C3-if00-port0)\n"
              "3) " + strDev + "/ttyACM0\n"
              "4) " + strDev + "/ttyS1\n");
    EXPECT_EQ(PortListText(ListPosixSerialPorts(scratch / "nothing", scratch / "nothing")), "");
}
