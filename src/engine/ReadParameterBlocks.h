#pragma once
// The two ways of reading the parameter blocks out of the instrument's NVRAM, in its
// engineering mode: by searching the parameter memory for the blocks' tags (sub-mode "F"), and
// by reading blocks 15 and 17 by number (sub-mode "E"). Both append the blocks as records of the
// calibration backup file (CalibrationBackupFormat.h). The backup uses them before the
// download, the verification after the restore.

#include <cstdint>
#include <vector>

// The engineering sub-modes the reads run in.
inline constexpr char kParameterMemorySelector = 'F';
inline constexpr char kNumberedBlockSelector = 'E';

// Reads the four parameter pages in search order (0x0000, 0x1000, 0x0100, 0x1100) and appends
// the record of each block found, at the page's base plus its offset; then leaves the sub-mode
// ("X", wait ">"). With bShowProgress the activity text names each page and the required
// blocks not found. False when a page or a block did not come whole.
bool SearchParameterBlocks(std::vector<uint8_t>& file, bool bShowProgress);

// Reads block 15 (Feature Data, 16 bytes) and block 17 (Serial Number, 6 bytes, which some
// instruments lack) by number and appends their records. False when block 15 is absent or a
// block did not come whole.
bool ReadNumberedBlocks(std::vector<uint8_t>& file);
