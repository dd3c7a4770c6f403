#pragma once
// The boot firmware answers at this rate only, whatever rate the application firmware used: the
// session addresses it there after it answered, and the configuration run and the boot code
// look for it there.

inline constexpr int kBootFirmwareRate = 9600;
