// The port listing against a scratch directory standing in for /dev, and another standing in
// for the kernel's tty class directory.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "serial/EnumeratePorts.h"
#include "serial/posix/PosixPortList.h"
#include "support/CScratchDirectory.h"

namespace {

namespace fs = std::filesystem;

// The order goes by kind first and by number within a kind, which plain text sorting would not
// give: ttyUSB10 comes after ttyUSB2, and ttyACM0 follows the ttyUSB ports.
TEST(PosixPortListTest, ListsAdaptersAndRealUartsInAStableOrderWithTheirStableNames)
{
    CScratchDirectory scratch;
    const fs::path dev = scratch.Path() / "dev";
    const fs::path sys = scratch.Path() / "sys";
    fs::create_directories(dev / "serial" / "by-id");
    fs::create_directories(sys);

    auto device = [&](const std::string& strName) { scratch.WriteFile("dev/" + strName, ""); };
    // Only ttyS names get a type file here. ttyAMA0 has none and is still expected below, so a
    // missing type must not hide a port of another kind.
    auto uartType = [&](const std::string& strName, const std::string& strType) {
        fs::create_directories(sys / strName);
        scratch.WriteFile("sys/" + strName + "/type", strType);
    };

    // The 32 placeholders a PC always has; the kernel found a UART behind ttyS1 and ttyS4 only.
    for (int i = 0; i < 32; ++i) {
        device("ttyS" + std::to_string(i));
        uartType("ttyS" + std::to_string(i), i == 1 || i == 4 ? "4\n" : "0\n");
    }
    // Mixed in with the usable ports are near misses: a prefix with no number, with a letter or
    // with seven digits after it, and terminals that are no serial line.
    for (const char* pszName : {"ttyUSB10", "ttyUSB2", "ttyUSB0", "ttyACM0", "ttyAMA0", "tty0", "tty", "console",
                                "ttyUSB", "ttyUSBx", "ttyUSB1234567", "ttyprintk", "ttyS99"}) {
        device(pszName);
    }
    // Text that is no number must count as no UART, so ttyS99 stays out of the list.
    uartType("ttyS99", "garbage");
    fs::create_directories(dev / "ttyUSB3");   // a directory is no port
    // Link targets are relative to by-id, so ../../ttyUSB0 leads to dev/ttyUSB0. The link's own
    // name becomes the second field of the entry.
    fs::create_symlink("../../ttyUSB0", dev / "serial" / "by-id" / "usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0");
    fs::create_symlink("../../ttyACM0", dev / "serial" / "by-id" / "usb-Nautrec_Modem_0042-if00");
    fs::create_symlink("../../ttyUSB9", dev / "serial" / "by-id" / "usb-gone-if00-port0");   // dangling

    const std::string strDev = dev.string();
    const std::vector<SerialPortEntry> expected = {
        {strDev + "/ttyUSB0", "usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0"},
        {strDev + "/ttyUSB2", ""},
        {strDev + "/ttyUSB10", ""},
        {strDev + "/ttyACM0", "usb-Nautrec_Modem_0042-if00"},
        {strDev + "/ttyS1", ""},
        {strDev + "/ttyS4", ""},
        {strDev + "/ttyAMA0", ""},
    };
    EXPECT_EQ(ListPosixSerialPorts(strDev, sys.string()), expected);
}

TEST(PosixPortListTest, MissingDirectoriesGiveNoPortsAndTheListIsBounded)
{
    CScratchDirectory scratch;
    EXPECT_TRUE(ListPosixSerialPorts(scratch / "nothing", scratch / "nothing").empty());

    fs::create_directories(scratch.Path() / "dev");
    // Directory order is unspecified, so the list has to be sorted before it is cut, or the last
    // entry could vary. No sys directory exists here, and ttyUSB ports are listed without it.
    for (int i = 0; i < 300; ++i) scratch.WriteFile("dev/ttyUSB" + std::to_string(i), "");
    const std::vector<SerialPortEntry> ports = ListPosixSerialPorts(scratch / "dev", scratch / "sys");
    ASSERT_EQ(ports.size(), kMaxSerialPorts);
    EXPECT_EQ(ports.back().strName, scratch / "dev" + "/ttyUSB256");
}

} // namespace
