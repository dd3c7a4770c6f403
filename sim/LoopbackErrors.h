#pragma once
// The operating-system error codes the loopback device reports, so that callers see the same
// codes as from the real device of the platform they run on.
#include <cstdint>

#ifdef _WIN32
constexpr uint32_t kLoopbackErrNotFound = 2;   // ERROR_FILE_NOT_FOUND
constexpr uint32_t kLoopbackErrBusy = 5;       // ERROR_ACCESS_DENIED: the port is in use
constexpr uint32_t kLoopbackErrNotOpen = 6;    // ERROR_INVALID_HANDLE
constexpr uint32_t kLoopbackErrInvalid = 87;   // ERROR_INVALID_PARAMETER
#else
constexpr uint32_t kLoopbackErrNotFound = 2;   // ENOENT
constexpr uint32_t kLoopbackErrBusy = 16;      // EBUSY
constexpr uint32_t kLoopbackErrNotOpen = 9;    // EBADF
constexpr uint32_t kLoopbackErrInvalid = 22;   // EINVAL
#endif
