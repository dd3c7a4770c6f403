/*
 * Checks which text belongs to a recorded error code and how long the code stays recorded. Where
 * the text comes from depends on both the code and the class: CIODevice has a table for its own
 * codes and asks the system about others, and CIOSerial adds the serial port's table in front of
 * that. The recording calls differ in whether they replace a code already held, which decides
 * whether a caller sees the first failure or the latest.
 */
#include <gtest/gtest.h>

#include "platform/SystemError.h"
#include "serial/CIODevice.h"
#include "serial/CIOSerial.h"
#include "serial/DeviceErrors.h"
#include "serial/SerialErrors.h"

namespace {

std::string TextFor(CIODevice& device, uint32_t dwCode)
{
    // SetError replaces any code already held, so one device can serve a whole table of cases. The
    // preset text shows that GetErrorText really overwrites the string, even when the result is
    // empty.
    device.SetError(dwCode);
    std::string strText = "unchanged";
    device.GetErrorText(strText);
    return strText;
}

TEST(DeviceErrorText, DeviceCodesTakeTheDeviceTable)
{
    CIODevice device;
    const struct {
        uint32_t dwCode;
        const char* pszText;
    } cases[] = {
        {IO_ERR_NOT_OPEN, "An attempt was made to use the device when is was not open."},
        {IO_ERR_UNREAD_OVERFLOW, "An attempt was made to UnRead too much data."},
        {IO_ERR_UNIMPLEMENTED, "Bug alert! An unimplemented base class function was called."},
        {0x7F000006, "Unrecognized error code"},
        {0x7F001234, "Unrecognized error code"},
        {IO_TABLE_END, "Unrecognized error code"},
        {0xFFFFFFFF, "Unrecognized error code"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextFor(device, c.dwCode), c.pszText) << std::hex << c.dwCode;
    }
}

TEST(DeviceErrorText, SystemCodesTakeTheSystemsText)
{
    CIODevice device;
    EXPECT_EQ(TextFor(device, 2), SystemErrorText(2));
    // Guards the comparison above, which would also hold if both texts were empty.
    EXPECT_FALSE(TextFor(device, 2).empty());
    // Code 0 is the system's text for success, not the table's "No error" row.
    EXPECT_EQ(TextFor(device, 0), SystemErrorText(0));
    // The plain device does not know the serial port's codes: the system has no text for them.
    EXPECT_EQ(TextFor(device, SERIAL_ERR_BUFFER_FULL), "");
}

TEST(DeviceErrorText, SerialDeviceTakesTheSerialTableForThePortsCodes)
{
    CIOSerial device;
    const struct {
        uint32_t dwCode;
        const char* pszText;
    } cases[] = {
        {SERIAL_ERR_INVALID_HANDLE, "An I/O operation was attempted with an invalid handle."},
        {SERIAL_WARN_READ_ZERO, "Warning - A request to read 0 bytes was made."},
        {SERIAL_WARN_WRITE_ZERO, "Warning - A request to write 0 bytes was made."},
        {SERIAL_ERR_BUFFER_FULL, "The write buffer could not hold all the data. No data was written."},
        {SERIAL_ERR_SHORT_WRITE, "The number of bytes written does not match the number requested."},
        {IO_ERR_NOT_OPEN, "An attempt was made to use the device when is was not open."},
        {0x7F000042, "Unrecognized error code"},
        {0x20000006, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextFor(device, c.dwCode), c.pszText) << std::hex << c.dwCode;
    }
    // A system code still reaches the system's text through the derived class.
    EXPECT_EQ(TextFor(device, 2), SystemErrorText(2));
}

TEST(DeviceErrorText, RecordedCodeIsKeptUntilTaken)
{
    CIODevice device;
    EXPECT_EQ(device.GetError(), 0u);

    // SetErrorIfClear records only on a clear device and keeps the old code otherwise.
    EXPECT_EQ(device.SetErrorIfClear(IO_ERR_NOT_OPEN), 1);
    // The first failure wins: the second code is dropped, and the 0 returned tells the caller so.
    EXPECT_EQ(device.SetErrorIfClear(IO_ERR_BAD_DEVICE), 0);
    EXPECT_EQ(device.GetError(), IO_ERR_NOT_OPEN);

    EXPECT_EQ(device.TakeError(), IO_ERR_NOT_OPEN);
    EXPECT_EQ(device.GetError(), 0u);

    device.SetError(IO_ERR_BAD_CODE);
    EXPECT_EQ(device.GetAndClearError(), IO_ERR_BAD_CODE);
    EXPECT_EQ(device.GetError(), 0u);
}

TEST(DeviceErrorText, SystemErrorIsRecordedOnlyWhenNotZero)
{
    CIODevice device;
    device.SetError(IO_ERR_BAD_CODE);
    // A system error of 0 must not wipe the code already held.
    SetLastSystemError(0);
    device.SetErrorFromSystem();
    EXPECT_EQ(device.GetError(), IO_ERR_BAD_CODE);
    // A system error other than 0 replaces the held code, unlike SetErrorIfClear, which would have
    // kept IO_ERR_BAD_CODE.
    SetLastSystemError(SERIAL_ERR_SHORT_WRITE);
    device.SetErrorFromSystem();
    EXPECT_EQ(device.GetError(), SERIAL_ERR_SHORT_WRITE);
    // The last system error outlives this device, so it is put back to 0 for the tests that
    // follow.
    SetLastSystemError(0);
}

TEST(DeviceErrorText, PlainDeviceIsNeverOpen)
{
    CIODevice device;
    uint8_t byValue = 0;
    EXPECT_EQ(device.PushBack('x'), 0);
    EXPECT_EQ(device.GetError(), IO_ERR_NOT_OPEN);
    // Emptied so that the same code found after ReadByte must have been recorded by ReadByte.
    device.TakeError();
    EXPECT_EQ(device.ReadByte(&byValue), 0);
    EXPECT_EQ(device.GetError(), IO_ERR_NOT_OPEN);
    EXPECT_EQ(device.Open(nullptr), 0);
    EXPECT_EQ(device.WriteByte(&byValue), 0);
}

} // namespace
