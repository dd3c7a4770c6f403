#pragma once
// The serial port's own error codes and their texts. CSerialNRSC sets them as the thread's
// last system error, so the device layer records them like the operating system's codes.

#include <cstdint>

#include "serial/DeviceErrors.h"
#include "serial/ErrorTextEntry.h"

enum SerialErrorCode : uint32_t {
    SERIAL_ERR_INVALID_HANDLE = 0x20000001,   // read, write or configuration on a closed port
    SERIAL_WARN_READ_ZERO = 0x20000002,       // a read of 0 bytes
    SERIAL_WARN_WRITE_ZERO = 0x20000003,      // a write of 0 bytes
    SERIAL_ERR_BUFFER_FULL = 0x20000004,      // the transmit buffer has no room for the whole write
    SERIAL_ERR_SHORT_WRITE = 0x20000005,      // the driver took fewer bytes and reported no error
    SERIAL_ERR_FIRST = SERIAL_ERR_INVALID_HANDLE,
    SERIAL_ERR_LAST = SERIAL_ERR_SHORT_WRITE,
};

inline constexpr ErrorTextEntry kSerialErrorTable[] = {
    {SERIAL_ERR_INVALID_HANDLE, "An I/O operation was attempted with an invalid handle."},
    {SERIAL_WARN_READ_ZERO, "Warning - A request to read 0 bytes was made."},
    {SERIAL_WARN_WRITE_ZERO, "Warning - A request to write 0 bytes was made."},
    {SERIAL_ERR_BUFFER_FULL, "The write buffer could not hold all the data. No data was written."},
    {SERIAL_ERR_SHORT_WRITE, "The number of bytes written does not match the number requested."},
    {IO_TABLE_END, ""},
};
