#pragma once
// A firmware or boot code version as the instrument and setup.ini write it: "16.05".

#include <string>

std::string VersionText(unsigned nMajor, unsigned nMinor);

class CFirmliftApp;
// The application firmware's version the instrument reported in this run ("16.05"); empty when
// it reported none (boot firmware, or not identified yet).
std::string FirmwareOfThisRun(const CFirmliftApp& app);
