#pragma once
// Saved calibration data looked for without touching it, for the check before an upgrade: the
// file under its usual name (what the next upgrade offers first) and the files set aside for
// one instrument (what the next upgrade of that instrument takes back), each with its owner
// (SavedDataOwner.h). Nothing is moved, written or deleted.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/SavedDataOwner.h"

struct SavedDataFile {
    std::string strPath;
    SavedDataOwner owner;
};

// The most files set aside that are listed for one name.
inline constexpr size_t kMaxSetAsideListed = 100;

// The regular file at strDataPath with its owner; none when nothing (or something other than a
// regular file, which the upgrade never reads) is there.
std::optional<SavedDataFile> FindWaitingSavedData(const std::string& strDataPath);

// The data files set aside beside strDataPath for the instrument with serial number
// nSerialNumber ("<name>.sn4471", and "<name>.sn4471-2" and on when that name was taken), or for
// any instrument when nSerialNumber is -1 (an instrument in its boot firmware cannot tell its
// own). Owner files are not listed themselves. Sorted by name, at most kMaxSetAsideListed.
std::vector<SavedDataFile> FindSetAsideData(const std::string& strDataPath, int32_t nSerialNumber);
