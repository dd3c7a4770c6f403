#pragma once
// Writing a calibration from the archive back into the instrument it was read from: for an
// instrument whose calibration was lost later, or one whose new firmware was found wanting.
//
// In the current session (TheApp()), with the working directory's setup file (the access word,
// the time-out, the default rate):
//   1. the entry is chosen (the one named, by its name or a unique beginning of it, else the
//      newest known good: a backup read before a download, or a read-back found equal) and
//      read whole; a missing, damaged or foreign entry ends here with no port opened. An entry
//      named that is not known good (a read-back that differed, data set aside) is said to be
//      what it is before anything is written, and so are the newer entries an unnamed restore
//      passes over;
//   2. the instrument is identified in its application firmware as the check identifies it
//      (ReadInstrumentIdentity); one with another serial number than the entry's is refused,
//      both numbers shown, with nothing written;
//   3. the blocks and the matrix go back by the restore an upgrade uses (RestoreCalibration,
//      RestoreTransformMatrix), read from the entry's own files;
//   4. the instrument is found again at the session's rate and the read-back compares what it
//      holds with the entry (VerifyRestoredData); what was read back becomes a new entry (known
//      good only when the entry was), and the instrument's upgrade log gets the run's line.
// A failure in 3. or 4. shows its message and ends the process (EndProcess) as an upgrade's does;
// the entry is never changed.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/CCalibrationArchive.h"

struct ArchiveRestoreOptions {
    int32_t nSerialNumber = -1;
    std::string strEntry;        // empty: the newest entry
    std::string strPort;
    int32_t nBaudRate = 0;       // 0: the setup's "Default Rate"
    int32_t nParity = 0;         // a parity code
    int32_t nStopBits = 0;       // a stop-bits code
};

struct ArchiveRestoreResult {
    int nExitStatus = 0;         // an ExitStatus
    std::string strMessage;      // what happened, for the user
    std::string strEntry;        // the entry restored (or chosen), when one was
};

ArchiveRestoreResult RunArchiveRestore(const ArchiveRestoreOptions& options);

// The entry a --entry value names among the entries checked (oldest first), whatever its
// standing: the one equal to it, else the only one it begins; the newest known good when
// strEntry is empty. Empty when none or several match (strReason says which).
std::string ChooseArchiveEntry(const std::vector<CheckedEntry>& entries, const std::string& strEntry, std::string& strReason);
