#pragma once
// Leaves the application firmware for the boot code (the download and the restore both need it);
// the carriage return after it brings the boot code's prompt.
inline constexpr const char* kEnterBootCode = "@N\r";
