/*
 * Carries whole byte vectors to and from disk through a CQuorvaFile the caller supplies. Writing
 * takes two calls: CreateTemporaryFile leaves the file open, then a commit call writes, closes and
 * syncs it by its path. CommitTemporaryFileAs runs CommitTemporaryFile on the partial name and
 * renames only after that succeeded. Functions that take strReason set it on failure, mostly from
 * the last system error, which they clear beforehand so that an older error is not reported.
 */
#include "engine/TemporaryFileStore.h"

#include <filesystem>
#include <system_error>

#include "platform/CPlatformServices.h"
#include "platform/LastSystemReason.h"
#include "session/CRuntime.h"
#include "platform/SystemError.h"
#include "platform/Utf8Path.h"

namespace {

constexpr const char* kPartialSuffix = ".part";

} // namespace

bool CreateTemporaryFile(CQuorvaFile& file, const std::string& strPath, std::string& strReason)
{
    SetLastSystemError(0);
    if (file.Open(strPath, CQuorvaFile::kOpenPrivateCreateWrite)) return true;
    strReason = LastSystemReason("the file cannot be created");
    return false;
}

bool CommitTemporaryFile(CQuorvaFile& file, const std::string& strPath, const std::vector<uint8_t>& bytes,
                         std::string& strReason)
{
    SetLastSystemError(0);
    // A file that is not open counts as a failed write.
    const bool bWritten = file.IsOpen() && file.Write(bytes.data(), bytes.size());
    // Taken before Close, which could change the last system error.
    if (!bWritten) strReason = LastSystemReason("the file cannot be written");
    file.Close();
    return bWritten && SyncTemporaryFile(strPath, strReason);
}

std::string PartialFilePath(const std::string& strPath) { return strPath + kPartialSuffix; }

bool CommitTemporaryFileAs(CQuorvaFile& file, const std::string& strPath, const std::vector<uint8_t>& bytes,
                           std::string& strReason)
{
    const std::string strPartial = PartialFilePath(strPath);
    if (!CommitTemporaryFile(file, strPartial, bytes, strReason)) {
        // The file is already closed here, whichever step failed, and strReason is set.
        CQuorvaFile::Remove(strPartial);
        return false;
    }
    // Replaces what is under the name (on every system: a plain rename does not on Windows).
    std::error_code error;
    std::filesystem::rename(PathFromUtf8(strPartial), PathFromUtf8(strPath), error);
    if (error) {
        strReason = error.message();
        CQuorvaFile::Remove(strPartial);
        return false;
    }
    // If this fails, the rename has already happened: the new bytes stand under strPath although
    // the result is false.
    return SyncTemporaryFile(strPath, strReason);
}

bool SyncTemporaryFile(const std::string& strPath, std::string& strReason)
{
    // Without platform services the push is skipped and counts as success.
    if (!CRuntime::HasPlatform()) return true;
    SetLastSystemError(0);
    if (CRuntime::Platform().SyncFileToDisk(strPath)) return true;
    strReason = LastSystemReason("the file cannot be pushed to the disk");
    return false;
}

bool ReadTemporaryFile(CQuorvaFile& file, const std::string& strPath, size_t nMaxBytes,
                       std::vector<uint8_t>& bytes, std::string& strReason)
{
    bytes.clear();
    SetLastSystemError(0);
    if (!file.Open(strPath, CQuorvaFile::kOpenPrivateReadExclusive)) {
        strReason = LastSystemReason("the file cannot be opened");
        return false;
    }
    // Checked before the resize, so the limit also bounds the allocation; with nMaxBytes 100, 100
    // bytes pass and 101 are refused.
    if (file.GetLength() > nMaxBytes) {
        file.Close();
        strReason = "the file is longer (" + std::to_string(file.GetLength()) + " bytes) than any such file";
        return false;
    }
    bytes.resize(static_cast<size_t>(file.GetLength()));
    // An empty file skips the read and succeeds with empty bytes.
    const size_t nRead = bytes.empty() ? 0 : file.Read(bytes.data(), bytes.size());
    file.Close();
    if (nRead != bytes.size()) {
        strReason = "the file cannot be read to its end";
        return false;
    }
    return true;
}

bool TemporaryFileExists(CQuorvaFile& file, const std::string& strPath)
{
    // A file that exists but cannot be opened also gives false.
    const bool bThere = file.Open(strPath, CQuorvaFile::kOpenPrivateReadShared);
    file.Close();
    return bThere;
}

bool DeleteTemporaryFile(const std::string& strPath, std::string& strReason)
{
    SetLastSystemError(0);
    if (CQuorvaFile::Remove(strPath)) return true;
    strReason = LastSystemReason("the file cannot be deleted");
    return false;
}
