#pragma once
// Reading and writing the engine's two temporary files (the calibration backup and the matrix
// file) as whole byte images. A backup file may be an instrument's only calibration, so a
// written file is on the disk itself (file and directory entry) before the call returns. Both
// files are opened by the private-file rules: never through a symbolic link or another user's
// file (such an entry reads as no file at all), created readable by the user alone. A read is
// bounded.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "session/CQuorvaFile.h"

// Creates the file (an existing one is truncated) and keeps it open for writing in file.
// False, with the system's reason, when it cannot be created.
bool CreateTemporaryFile(CQuorvaFile& file, const std::string& strPath, std::string& strReason);

// Writes the bytes into the file created by CreateTemporaryFile at strPath, closes it and
// pushes it to the disk. False, with the system's reason, when any of that failed (the file is
// closed).
bool CommitTemporaryFile(CQuorvaFile& file, const std::string& strPath, const std::vector<uint8_t>& bytes,
                         std::string& strReason);

// The name a file is written under before it is renamed to its own: a file cut off while it
// is written (the program ended, the disk full) never stands under the name that is offered.
std::string PartialFilePath(const std::string& strPath);

// Writes the bytes whole into the file created by CreateTemporaryFile at PartialFilePath
// (strPath), pushes it to the disk, renames it to strPath and pushes that too. False, with the
// reason, when any of that failed (the partial file is then removed).
bool CommitTemporaryFileAs(CQuorvaFile& file, const std::string& strPath, const std::vector<uint8_t>& bytes,
                           std::string& strReason);

// Pushes a file that is already written and closed to the disk; false with the reason when the
// system could not confirm it.
bool SyncTemporaryFile(const std::string& strPath, std::string& strReason);

// Opens the file for reading in file and reads all of it (at most nMaxBytes), then closes it.
// False, with the reason, when it cannot be opened or read or is longer than nMaxBytes.
bool ReadTemporaryFile(CQuorvaFile& file, const std::string& strPath, size_t nMaxBytes,
                       std::vector<uint8_t>& bytes, std::string& strReason);

// True when a file is there to be read.
bool TemporaryFileExists(CQuorvaFile& file, const std::string& strPath);

// Deletes the file; false, with the system's reason, when it is still there.
bool DeleteTemporaryFile(const std::string& strPath, std::string& strReason);
