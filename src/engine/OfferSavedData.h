#pragma once
// Saved data left by an upgrade that did not finish, offered for use. Before a left-over file
// is offered it is checked:
//   1. a file of another instrument (its owner file names another serial number than the
//      instrument now connected) is never offered: it is set aside under that instrument's
//      name, where a run with that instrument finds it again, and the user is told;
//   2. a file that cannot be used (empty, cut short, not of this program) is reported once with
//      its path and set aside;
//   3. otherwise the question names the instrument and the time the data were saved. Yes uses
//      the file; No sets it aside (it is never deleted); no answer at all (end of input, Ctrl-C,
//      a closed terminal) ends the run as cancelled with every file kept.
// After 1., 2. and No the run goes on as if there were no file.

#include <string>

enum SavedDataOffer : int {
    SAVED_DATA_NONE,   // no file to use (none there, or it was set aside)
    SAVED_DATA_USE,    // the user takes the file
};

// The calibration backup at m_strCalFilePath, with the question of the calibration file.
SavedDataOffer OfferLeftOverCalibration();

// The matrix file at m_strXformFilePath, with the question of the matrix file.
SavedDataOffer OfferLeftOverMatrix();

// The question texts, completed by the line that names the owner.
std::string LeftOverCalibrationQuestion(const std::string& strOwnerLine);
std::string LeftOverMatrixQuestion(const std::string& strOwnerLine);

// Ends the run as cancelled by the user: tells where the saved data are kept and ends the
// process with EXIT_CANCELLED, every file left as it is.
[[noreturn]] void EndRunKeepingSavedData();
