#pragma once
// The C runtime's descriptors of standard output and standard error.

inline constexpr int kStandardOutputDescriptor = 1;
inline constexpr int kStandardErrorDescriptor = 2;
