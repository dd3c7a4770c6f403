#pragma once
// Saved data left by an upgrade that did not finish, offered for use. Nothing is offered to an
// instrument whose serial number is not known (its boot firmware, before the download): the
// files stay where they are until it can tell it. Before a left-over file is offered it is
// checked:
//   0. something under the name that cannot be read or replaced (a link, another user's file,
//      a file without read permission) ends the run before anything is changed, naming it;
//   1. a file of another instrument (its owner file names another serial number than the
//      instrument now connected) is never offered: it is set aside under that instrument's
//      name, where a run with that instrument finds it again, and the user is told;
//   2. a file that cannot be used (empty, cut short, not of this program), or a backup whose
//      Serial Number block names another instrument than its owner file, is reported once with
//      its path and set aside;
//   3. a file whose instrument was not recorded (an earlier version wrote it) is offered only
//      to a person, and only when this run cannot take a backup of its own: otherwise it is
//      set aside with a note;
//   4. otherwise the question names the instrument and the time the data were saved. Yes uses
//      the file; No sets it aside (it is never deleted); no answer at all (end of input, Ctrl-C,
//      a closed terminal) ends the run as cancelled, and a run without a person given no option
//      ends as needing a decision, with every file kept.
// After 1., 2., 3. and No the run goes on as if there were no file.

#include <string>

#include "ui/CUserInterface.h"

enum SavedDataOffer : int {
    SAVED_DATA_NONE,   // no file to use (none there, or it was set aside)
    SAVED_DATA_USE,    // the user takes the file
};

// Whether this run reads the instrument's own data itself when nothing is taken from a file
// (then data of an unrecorded instrument are never taken in its place).
enum OwnBackup : bool {
    OWN_BACKUP_NONE = false,       // only a saved file can bring the data back
    OWN_BACKUP_POSSIBLE = true,    // the run reads them from the instrument
};

// The calibration backup at m_strCalFilePath, with the question of the calibration file.
SavedDataOffer OfferLeftOverCalibration(OwnBackup eOwnBackup);

// The matrix file at m_strXformFilePath, with the question of the matrix file.
SavedDataOffer OfferLeftOverMatrix(OwnBackup eOwnBackup);

// The question texts, completed by the line that names the owner.
std::string LeftOverCalibrationQuestion(const std::string& strOwnerLine);
std::string LeftOverMatrixQuestion(const std::string& strOwnerLine);

// Ends the run without an answer about saved data: tells where the saved data are kept and
// ends the process with EXIT_CANCELLED (the user gave no answer) or EXIT_DECISION_NEEDED
// (nobody could), every file left as it is.
[[noreturn]] void EndRunKeepingSavedData(int nExitStatus = EXIT_CANCELLED);
