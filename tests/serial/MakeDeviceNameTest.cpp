/*
 * Checks that CSerial::MakeDeviceName adds the device prefix only to COM followed by a plain
 * number from 10 up, and returns other names, including ones already prefixed, unchanged.
 */
#include <gtest/gtest.h>

#include "serial/CSerial.h"

TEST(MakeDeviceName, PrefixesPortsNumberedTenAndUp)
{
    const struct { const char* pszName; const char* pszPath; } cases[] = {
        {"COM1", "COM1"},
        {"COM9", "COM9"},
        {"COM10", "\\\\.\\COM10"},
        {"COM257", "\\\\.\\COM257"},
        {"\\\\.\\COM12", "\\\\.\\COM12"},
        {"COM", "COM"},
        {"/dev/ttyS0", "/dev/ttyS0"},
        {"/dev/ttyUSB12", "/dev/ttyUSB12"},
        {"COM3x7", "COM3x7"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CSerial::MakeDeviceName(c.pszName), c.pszPath) << c.pszName;
    }
}
