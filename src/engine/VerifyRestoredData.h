#pragma once
// The read-back after an upgrade: what the instrument holds once the new firmware runs and the
// saved data have been written back, compared with what was saved. Only an upgrade whose
// read-back equals what was saved counts as completed; until then every saved file stays.
//
// With the instrument at its command prompt at the session's rate (m_serial open there):
//   1. the firmware version from the system listing ("PS0") against the target version, and,
//      where saved data were written back, the serial number it lists against the instrument
//      the run identified (whose data they are);
//   2. when a matrix was restored, the matrix from "PS3" against the matrix file's lines;
//   3. when parameter blocks were restored, the blocks read by the procedure that saved them:
//      the parameter-memory search (sub-mode "F") for a backup of tagged blocks, the numbered
//      reads (sub-mode "E") for a backup of Feature Data (16 bytes) and Serial Number (6 bytes);
//      each saved block must come back with the same bytes. The instrument is then woken with a
//      break, back at its command prompt.

#include <string>
#include <vector>

#include "engine/CalibrationBackupFormat.h"

inline constexpr const char* kNotReadBackMark = " (it could not be read back)";

// Whether an entry of VerifyRestoredData names something that could not be read back.
bool IsNotReadBack(const std::string& strEntry);

struct RestoredData {
    bool bBlocks = false;                       // parameter blocks were written back
    std::vector<CalibrationRecord> blocks;      // what was written back
    bool bMatrix = false;                       // the matrix was written back
    std::vector<std::string> matrixLines;       // the matrix file's four lines
};

// What the read-back read from the instrument, for the archive.
struct ReadBackData {
    std::string strFirmware;          // the version listed ("16.31"); empty when not read
    bool bBlocks = false;             // blocks were read back: in the calibration backup format
    std::vector<uint8_t> blocks;
    bool bMatrix = false;             // the matrix was read back: in the matrix file's format
    std::string strMatrix;
};

// What differs, one entry per difference in words for the user ("Beam Data", "the
// transformation matrix", "the firmware version (16.03, not 16.31)"); empty when everything
// read back equals what was saved. What could not be read at all is an entry ending with
// kNotReadBackMark ("the transformation matrix (it could not be read back)"): nothing was
// compared there.
// pReadBack, when given, gets what was read.
std::vector<std::string> VerifyRestoredData(const RestoredData& restored, ReadBackData* pReadBack = nullptr);

// Whether a backup was made by the numbered reads (only blocks 15 and 17 at their lengths).
bool IsNumberedBlockBackup(const std::vector<CalibrationRecord>& blocks);
