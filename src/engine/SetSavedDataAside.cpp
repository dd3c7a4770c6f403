#include "engine/SetSavedDataAside.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/SavedDataOwner.h"

namespace {

// Free names are tried with "-2", "-3", ... after the first; a directory that has this many
// is not one to fill further.
constexpr int kMaxNameTries = 100;
// Another instrument's data: the name, this mark and that instrument's serial number.
constexpr const char* kForeignMark = kSetAsideForeignMark;

bool NameIsTaken(const std::string& strPath)
{
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::symlink_status(strPath, error);
    return !error && status.type() != std::filesystem::file_type::not_found;
}

std::string BaseName(const std::string& strDataPath, SetAsideKind eKind, int32_t nSerialNumber)
{
    if (eKind == SET_ASIDE_FOREIGN) return strDataPath + kForeignMark + std::to_string(nSerialNumber);
    return strDataPath + ".kept-" + UtcTimeNow("%Y%m%d-%H%M%S");
}

// Moves the data file and then its owner file; the owner file follows only when it exists.
bool MoveWithOwner(const std::string& strFrom, const std::string& strTo, std::string& strReason)
{
    if (std::rename(strFrom.c_str(), strTo.c_str()) != 0) {
        strReason = std::strerror(errno);
        return false;
    }
    const std::string strOwnerFrom = SavedDataOwnerPath(strFrom);
    if (NameIsTaken(strOwnerFrom)) std::rename(strOwnerFrom.c_str(), SavedDataOwnerPath(strTo).c_str());
    return true;
}

} // namespace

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

bool ClaimSetAsideData(const std::string& strDataPath, int32_t nSerialNumber)
{
    if (nSerialNumber < 0 || NameIsTaken(strDataPath)) return false;
    const std::string strAside = BaseName(strDataPath, SET_ASIDE_FOREIGN, nSerialNumber);
    if (!NameIsTaken(strAside)) return false;
    std::string strReason;
    return MoveWithOwner(strAside, strDataPath, strReason);
}

bool ClaimLatestSetAsideData(const std::string& strDataPath)
{
    if (NameIsTaken(strDataPath)) return false;
    const std::filesystem::path path(strDataPath);
    const std::string strPrefix = path.filename().string() + kForeignMark;
    std::error_code error;
    std::filesystem::directory_iterator it(path.parent_path(), error);
    std::string strLatest;
    std::filesystem::file_time_type tLatest{};
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        const std::string strName = it->path().filename().string();
        if (strName.rfind(strPrefix, 0) != 0 || strName.size() < 3 || strName.compare(strName.size() - 3, 3, ".id") == 0) {
            continue;
        }
        std::error_code timeError;
        if (!it->is_regular_file(timeError) || timeError) continue;
        const std::filesystem::file_time_type t = it->last_write_time(timeError);
        if (timeError || (!strLatest.empty() && t <= tLatest)) continue;
        strLatest = it->path().string();
        tLatest = t;
    }
    if (strLatest.empty()) return false;
    std::string strReason;
    return MoveWithOwner(strLatest, strDataPath, strReason);
}
