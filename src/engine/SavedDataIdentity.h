#pragma once
// Whose calibration a saved file holds, as far as the file itself tells, and whether the name
// it stands under can be used at all.
//
// A backup made by the numbered block reads holds the instrument's Serial Number block (block
// 17): two zero bytes, then the serial number in four bytes, most significant first. Where a
// backup holds it in that form, it must name the same instrument as the owner file beside it;
// a backup whose two records of its owner disagree belongs to no instrument for sure and is
// never written into one.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/CalibrationBackupFormat.h"

// The serial number the backup's Serial Number block holds; none when the backup has no such
// block, it is not in the form above, or it holds zeros (a block a download reset).
std::optional<int32_t> SerialNumberInBackup(const std::vector<CalibrationRecord>& records);

enum SavedNameState : int {
    SAVED_NAME_FREE,      // nothing stands under the name
    SAVED_NAME_USABLE,    // a regular file of this user, readable
    SAVED_NAME_BLOCKED,   // something stands there that the program must neither read nor replace
};

// What stands under a saved-data name; for SAVED_NAME_BLOCKED strReason says what (a symbolic
// link, a folder, a file that cannot be opened and why).
SavedNameState SavedDataNameState(const std::string& strPath, std::string& strReason);
