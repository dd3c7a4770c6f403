#include "engine/SetSavedDataAside.h"

#include <filesystem>
#include <system_error>

#include "engine/SavedDataOwner.h"
#include "platform/Utf8Path.h"

namespace {

// Free names are tried with "-2", "-3", ... after the first; a directory that has this many
// is not one to fill further.
constexpr int kMaxNameTries = 100;
// Another instrument's data: the name, this mark and that instrument's serial number.
constexpr const char* kForeignMark = kSetAsideForeignMark;

bool NameIsTaken(const std::string& strPath)
{
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::symlink_status(PathFromUtf8(strPath), error);
    return !error && status.type() != std::filesystem::file_type::not_found;
}

std::string BaseName(const std::string& strDataPath, SetAsideKind eKind, int32_t nSerialNumber)
{
    if (eKind == SET_ASIDE_FOREIGN) return strDataPath + kForeignMark + std::to_string(nSerialNumber);
    return strDataPath + ".kept-" + UtcTimeNow("%Y%m%d-%H%M%S");
}

// Renames a file, replacing what is at the target (the owner file only ever replaces a stale
// one: its data file is not there).
bool RenameFile(const std::string& strFrom, const std::string& strTo, std::string& strReason)
{
    std::error_code error;
    std::filesystem::rename(PathFromUtf8(strFrom), PathFromUtf8(strTo), error);
    if (!error) return true;
    strReason = error.message();
    return false;
}

// Moves the data file with its owner file; the two always move together. An owner file found
// at the target without its data is stale and is replaced; without an owner file of its own
// the data file leaves none behind at the target either.
bool MoveWithOwner(const std::string& strFrom, const std::string& strTo, std::string& strReason)
{
    const std::string strOwnerFrom = SavedDataOwnerPath(strFrom);
    const std::string strOwnerTo = SavedDataOwnerPath(strTo);
    if (!RenameFile(strFrom, strTo, strReason)) return false;
    const bool bOwner = NameIsTaken(strOwnerFrom);
    std::error_code error;
    if (!bOwner) std::filesystem::remove(PathFromUtf8(strOwnerTo), error);
    if (!bOwner ? !NameIsTaken(strOwnerTo) : RenameFile(strOwnerFrom, strOwnerTo, strReason)) return true;
    // The owner file could not follow: the data go back where they were, so that they never
    // stand under another instrument's name.
    std::string strIgnored;
    RenameFile(strTo, strFrom, strIgnored);
    if (strReason.empty()) strReason = "its owner file cannot be moved";
    return false;
}

bool IsDigits(const std::string& str)
{
    if (str.empty()) return false;
    for (const char c : str) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// The newest data file set aside for the instrument with serial number nSerialNumber.
std::string NewestSetAside(const std::string& strDataPath, int32_t nSerialNumber)
{
    const std::filesystem::path path = PathFromUtf8(strDataPath);
    const std::string strPrefix = Utf8FromPath(path.filename()) + kForeignMark;
    std::error_code error;
    std::filesystem::directory_iterator it(path.parent_path(), error);
    std::string strNewest;
    std::filesystem::file_time_type tNewest{};
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        const std::string strName = Utf8FromPath(it->path().filename());
        if (strName.rfind(strPrefix, 0) != 0) continue;
        if (!IsSetAsideNameOf(strName.substr(strPrefix.size()), nSerialNumber)) continue;
        std::error_code fileError;
        if (it->symlink_status(fileError).type() != std::filesystem::file_type::regular || fileError) continue;
        const std::filesystem::file_time_type t = it->last_write_time(fileError);
        if (fileError || (!strNewest.empty() && t <= tNewest)) continue;
        strNewest = Utf8FromPath(it->path());
        tNewest = t;
    }
    return strNewest;
}

} // namespace

std::string ForeignDataKeptText(const std::string& strWhat, const std::string& strPath, int32_t nOwnerSerial,
                                int32_t nInstrumentSerial, const std::string& strNewPath)
{
    return "The " + strWhat + " " + strPath + " holds the data of the instrument with serial number " +
           std::to_string(nOwnerSerial) + ", not of this one (serial number " + std::to_string(nInstrumentSerial) +
           ").\nIt is not used here and is kept as " + strNewPath + ", where an upgrade of its own instrument finds it.";
}

bool SetSavedDataAside(const std::string& strDataPath, SetAsideKind eKind, int32_t nSerialNumber,
                       std::string& strNewPath, std::string& strReason)
{
    const std::string strBase = BaseName(strDataPath, eKind, nSerialNumber);
    for (int nTry = 1; nTry <= kMaxNameTries; ++nTry) {
        const std::string strCandidate = nTry == 1 ? strBase : strBase + "-" + std::to_string(nTry);
        if (NameIsTaken(strCandidate) || NameIsTaken(SavedDataOwnerPath(strCandidate))) continue;
        if (!MoveWithOwner(strDataPath, strCandidate, strReason)) return false;
        strNewPath = strCandidate;
        return true;
    }
    strReason = "no free name beside it";
    return false;
}

bool IsSetAsideNameOf(const std::string& strRest, int32_t nSerialNumber)
{
    const size_t nDash = strRest.find('-');
    const std::string strSerial = strRest.substr(0, nDash);
    if (!IsDigits(strSerial)) return false;
    if (nDash != std::string::npos && !IsDigits(strRest.substr(nDash + 1))) return false;
    return nSerialNumber < 0 || strSerial == std::to_string(nSerialNumber);
}

std::string NewestSetAsideOf(const std::string& strDataPath, int32_t nSerialNumber)
{
    return nSerialNumber < 0 ? std::string() : NewestSetAside(strDataPath, nSerialNumber);
}

bool ClaimSetAsideData(const std::string& strDataPath, int32_t nSerialNumber)
{
    return ClaimSetAsideDataFrom(strDataPath, strDataPath, nSerialNumber);
}

bool ClaimSetAsideDataFrom(const std::string& strFromDataPath, const std::string& strToDataPath, int32_t nSerialNumber)
{
    if (nSerialNumber < 0 || NameIsTaken(strToDataPath)) return false;
    const std::string strNewest = NewestSetAside(strFromDataPath, nSerialNumber);
    if (strNewest.empty()) return false;
    std::string strReason;
    return MoveWithOwner(strNewest, strToDataPath, strReason);
}

bool MoveSavedData(const std::string& strFrom, const std::string& strTo, std::string& strReason)
{
    if (NameIsTaken(strTo)) {
        strReason = "another file stands under the name " + strTo;
        return false;
    }
    return MoveWithOwner(strFrom, strTo, strReason);
}
