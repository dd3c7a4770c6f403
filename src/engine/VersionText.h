#pragma once
// A firmware or boot code version as the instrument and setup.ini write it: "16.05".

#include <string>

std::string VersionText(unsigned nMajor, unsigned nMinor);
