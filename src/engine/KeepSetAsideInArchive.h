#pragma once
// Saved data a user declines (No in the wizard, --discard-saved) are set aside beside the
// temporary files and never deleted; so that they also stay found, a copy goes into the
// calibration archive of the instrument their owner file names, as an entry of its own kind
// (kEntryKindSetAside). --history then lists it, and --restore SERIAL --entry NAME writes it back
// into that instrument alone, by the restore and read-back of any archive entry. Data whose
// owner file names no instrument are not archived: no instrument's folder is known to be theirs.

#include <cstdint>
#include <string>

#include "engine/SavedDataOwner.h"

// Copies the data file now at strSetAsidePath (the matrix file when bMatrix, else the
// calibration backup file) into the archive of owner.nSerialNumber. strPort: the port of the run
// that set it aside. The entry's name; empty, with the reason, when it was not archived.
std::string KeepSetAsideInArchive(const std::string& strSetAsidePath, bool bMatrix, const SavedDataOwner& owner,
                                  const std::string& strPort, std::string& strReason);

// What the user is told after data were set aside: where the file is kept now, and either the
// archive entry with the command that writes it back (strEntry given) or why the archive does not
// keep it (strNotArchived). Ends with a line feed.
std::string SetAsideKeptText(const std::string& strWhat, const std::string& strSetAsidePath, int32_t nSerialNumber,
                             const std::string& strEntry, const std::string& strNotArchived);
