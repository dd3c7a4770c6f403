#pragma once
// An instrument that ran its boot firmware could not tell its serial number before the
// download; once the new firmware tells it, its own saved data are looked for where an
// interrupted upgrade may have left them, and brought under the usual names of this run's
// folder, where the restore offers them:
//   1. this folder: data set aside for it while another instrument was upgraded;
//   2. the other folders of saved data beside it (each port of a run of several ports keeps
//      its own: the plain temporary folder and "ports/NAME"): files under the usual names
//      whose owner file names it, then data set aside for it;
//   3. the calibration archive: its newest entry known good (a backup taken before a download,
//      or a read-back found equal to what was saved).
// Only data whose owner file names this very serial number are taken. Another instrument's
// data under a usual name are set aside under its serial number first; a file of an unrecorded
// instrument (an earlier version's) gives way, kept, only when the instrument's own are found.

#include <cstdint>
#include <string>
#include <vector>

class CCalibrationArchive;

// The folder under the temporary directory that holds a folder per port.
inline constexpr const char* kPortFoldersName = "ports";

// Brings the instrument's own data under the usual names (m_strCalFilePath, m_strXformFilePath)
// when nothing stands there. Returns, for the user, where they came from (empty when nothing
// was found or something stood there already). Another folder is looked into only while this
// run holds its lock: one that another run holds is passed over, with a line in notes.
std::string BringOwnSavedData(int32_t nSerialNumber, const CCalibrationArchive& archive, std::vector<std::string>& notes);

// Saved data of any instrument that a restore after the download could bring back: files under
// the usual names and data set aside for an instrument, in this folder and the folders beside
// it, in words for the user, one line each; the archive's instruments as one more line.
std::vector<std::string> ListSavedDataOfAnyInstrument(const CCalibrationArchive* pArchive);

// Saved data that a run must have a decision about before it changes the instrument, in words
// for the user: files under the usual names of this run's folder; with bSetAsideToo also the
// data set aside there for an instrument (the configuration run claims those of the instrument
// connected); with bEverywhere (an instrument in its boot firmware, which may be any of them)
// also every folder beside it and the archive. Empty when there are none.
std::vector<std::string> SavedDataNeedingDecision(bool bSetAsideToo, bool bEverywhere, const CCalibrationArchive& archive);

// The other folders of saved data beside the folder of strDataPath.
std::vector<std::string> OtherSavedDataFolders(const std::string& strDataPath);
