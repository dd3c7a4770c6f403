#pragma once
// The device layer's own error codes and their texts. Codes below IO_ERR_FIRST are the
// operating system's; codes from there on belong to the device layer.

#include <cstdint>

#include "serial/ErrorTextEntry.h"

enum IoErrorCode : uint32_t {
    IO_OK = 0,
    IO_ERR_FIRST = 0x7F000000,   // first code of the device layer's range
    IO_ERR_UNIMPLEMENTED = 0x7F000000,
    IO_ERR_BAD_DEVICE = 0x7F000001,
    IO_ERR_BAD_CODE = 0x7F000002,
    IO_ERR_NEGATIVE_READ = 0x7F000003,
    IO_ERR_UNREAD_OVERFLOW = 0x7F000004,
    IO_ERR_NOT_OPEN = 0x7F000005,
    IO_TABLE_END = 0x7F00FFFF,   // closes every error table
};

// The text of a device-range code that has no row in its table.
inline constexpr const char kUnrecognizedErrorText[] = "Unrecognized error code";

inline constexpr ErrorTextEntry kDeviceErrorTable[] = {
    {IO_OK, "No error. Normal operation."},
    {IO_ERR_UNIMPLEMENTED, "Bug alert! An unimplemented base class function was called."},
    {IO_ERR_BAD_DEVICE, "Bug alert! The device ptr contains a bad address."},
    {IO_ERR_BAD_CODE, "Bug alert! Unrecognized error code."},
    {IO_ERR_NEGATIVE_READ, "An attempt was made to read a negative number of bytes."},
    {IO_ERR_UNREAD_OVERFLOW, "An attempt was made to UnRead too much data."},
    {IO_ERR_NOT_OPEN, "An attempt was made to use the device when is was not open."},
    {IO_TABLE_END, ""},
};
