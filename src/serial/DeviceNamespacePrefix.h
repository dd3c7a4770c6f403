#pragma once
// The prefix of a name in the Windows device namespace ("\\.\COM10"): ports numbered 10 and up
// can only be opened through it, and a name given with it names the same port as without.

inline constexpr char kDeviceNamespacePrefix[] = "\\\\.\\";
