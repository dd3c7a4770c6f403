/*
 * Both searches accept a path only if a regular file stands there, and pair it with the owner that
 * ReadSavedDataOwner gives. The set-aside search picks by name first and reads owners only for the
 * paths left after sorting and cutting.
 */
#include "engine/FindSavedData.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "dialogue/EndsWith.h"
#include "engine/SavedDataOwner.h"
#include "engine/SetSavedDataAside.h"
#include "platform/Utf8Path.h"

namespace {

// A directory is read up to this many entries: the temporary directory holds a handful.
constexpr size_t kMaxDirectoryEntries = 65536;

bool IsRegularFile(const std::filesystem::path& path)
{
    std::error_code error;
    // Links are not followed, so a symbolic link is refused even when it points to a regular file.
    return std::filesystem::symlink_status(path, error).type() == std::filesystem::file_type::regular;
}

} // namespace

std::optional<SavedDataFile> FindWaitingSavedData(const std::string& strDataPath)
{
    if (!IsRegularFile(PathFromUtf8(strDataPath))) return std::nullopt;
    return SavedDataFile{strDataPath, ReadSavedDataOwner(strDataPath)};
}

std::vector<SavedDataFile> FindSetAsideData(const std::string& strDataPath, int32_t nSerialNumber)
{
    const std::filesystem::path path = PathFromUtf8(strDataPath);
    const std::string strPrefix = Utf8FromPath(path.filename()) + kSetAsideForeignMark;
    std::vector<std::string> names;
    std::error_code error;
    std::filesystem::directory_iterator it(path.parent_path(), error);
    // A folder that cannot be opened gives an empty list; an error on the way ends the loop and
    // keeps the names found so far.
    for (size_t nSeen = 0; !error && it != std::filesystem::directory_iterator() && nSeen < kMaxDirectoryEntries;
         it.increment(error), ++nSeen) {
        const std::string strName = Utf8FromPath(it->path().filename());
        if (strName.rfind(strPrefix, 0) != 0 || EndsWith(strName, kOwnerFileSuffix)) continue;
        if (!IsSetAsideNameOf(strName.substr(strPrefix.size()), nSerialNumber)) continue;
        if (IsRegularFile(it->path())) names.push_back(Utf8FromPath(it->path()));
    }
    // Directory order is unspecified, so sorting comes before the cut. The order is by text: "-10"
    // stands before "-2".
    std::sort(names.begin(), names.end());
    if (names.size() > kMaxSetAsideListed) names.resize(kMaxSetAsideListed);

    std::vector<SavedDataFile> found;
    for (const std::string& strPath : names) found.push_back({strPath, ReadSavedDataOwner(strPath)});
    return found;
}
