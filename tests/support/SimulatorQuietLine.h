#pragma once
// The quiet-line time the tests give a program run against firmlift-sim --fast (see
// serial/QuietLine.h): the simulator sends each reply whole, prompt last, so its line is quiet
// at once. A quarter of a second still covers a reply held up between two reads of a machine
// busy with the other runs of the suite. tests/wine/simulator.sh gives the Windows runs the same.

#include "serial/QuietLine.h"

inline constexpr const char* kSimulatorQuietLineMs = "250";
