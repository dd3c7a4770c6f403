#pragma once
// Saved calibration data that is not to be used now is moved out of the way, never deleted: a
// file the user declined, a file that cannot be used, or a file of another instrument. The data
// file and its owner file (SavedDataOwner.h) move together to a free name beside them. The
// program looks for saved data only under the two usual names, so a file set aside is offered
// again only when it belongs to the instrument now connected (ClaimSetAsideData).

#include <cstdint>
#include <string>

// What follows the data file's name, before the serial number, in the name of another
// instrument's data set aside.
inline constexpr const char* kSetAsideForeignMark = ".sn";

enum SetAsideKind : int {
    SET_ASIDE_KEPT,      // declined or unusable: "<name>.kept-YYYYMMDD-HHMMSS"
    SET_ASIDE_FOREIGN,   // another instrument's: "<name>.sn<serial>", found again for that instrument
};

// What the user is told of another instrument's data set aside under its serial number:
// strWhat names the file ("calibration backup file"), strPath where it was, strNewPath where it is.
std::string ForeignDataKeptText(const std::string& strWhat, const std::string& strPath, int32_t nOwnerSerial,
                                int32_t nInstrumentSerial, const std::string& strNewPath);

// Moves the data file at strDataPath (and its owner file) to a free name of the kind; for
// SET_ASIDE_FOREIGN nSerialNumber names the instrument. strNewPath gets the new name. False,
// with the reason, when the file could not be moved: it then stays where it is.
bool SetSavedDataAside(const std::string& strDataPath, SetAsideKind eKind, int32_t nSerialNumber,
                       std::string& strNewPath, std::string& strReason);

// Whether what follows "<name>.sn" in a file's name names data set aside for the instrument
// with serial number nSerialNumber: its serial number, optionally followed by "-N" (a free name
// found after the first was taken), and nothing else; any serial number when nSerialNumber is -1.
// The one rule by which set-aside data are listed and claimed back.
bool IsSetAsideNameOf(const std::string& strRest, int32_t nSerialNumber);

// When nothing lies under the usual name and data of this instrument were set aside because
// another instrument was connected, moves the newest of them back under the usual name. True
// when it did. Nothing is claimed for an instrument whose serial number is not known.
bool ClaimSetAsideData(const std::string& strDataPath, int32_t nSerialNumber);

// The newest data file set aside beside strDataPath for the instrument with serial number
// nSerialNumber (not its owner file); empty when there is none.
std::string NewestSetAsideOf(const std::string& strDataPath, int32_t nSerialNumber);

// The same from another folder of saved data: the newest data set aside beside strFromDataPath
// for the instrument come to strToDataPath (the usual name in this run's folder). True when it did.
bool ClaimSetAsideDataFrom(const std::string& strFromDataPath, const std::string& strToDataPath, int32_t nSerialNumber);

// Moves a data file with its owner file to a name where nothing stands (in this folder or
// another of the same disk). False, with the reason, when it could not: it then stays where it is.
bool MoveSavedData(const std::string& strFrom, const std::string& strTo, std::string& strReason);
