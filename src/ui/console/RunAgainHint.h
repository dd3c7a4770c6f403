#pragma once
// Messages that tell the user to run Firmlift again after an upgrade was cut off. The next run
// often finds nothing at the rate the user connected at before: the instrument keeps the
// upgrade rate it was told to keep on the configuration page, or 9600 baud, where the download
// leaves it. On the terminal such a message is followed by a line that says so.

#include <cstdint>
#include <string>

// The line for a text that tells the user to run the program again, with nUpgradeRate the
// session's rate for the upgrade; empty for any other text.
std::string RunAgainHint(const std::string& strText, int32_t nUpgradeRate);
