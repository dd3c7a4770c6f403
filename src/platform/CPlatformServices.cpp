#include "platform/CPlatformServices.h"

#include <ctime>
#include <filesystem>
#include <system_error>

#include "platform/Utf8Path.h"

namespace fs = std::filesystem;

bool CPlatformServices::OpenPrivateFileForReadingPortable(const std::string& strPath, std::filebuf& file)
{
    if (file.is_open()) file.close();
    // symlink_status looks at the entry itself: a link is refused whatever it points to.
    std::error_code ec;
    if (!fs::is_regular_file(fs::symlink_status(PathFromUtf8(strPath), ec))) return false;
    return file.open(PathFromUtf8(strPath), std::ios::in | std::ios::binary) != nullptr;
}

bool CPlatformServices::CreatePrivateFilePortable(const std::string& strPath, std::filebuf& file)
{
    if (file.is_open()) file.close();
    // Remove the old entry (a link is removed, not followed), then create the file afresh.
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(PathFromUtf8(strPath), ec);
    if (fs::exists(status) || fs::is_symlink(status)) {
        if (fs::is_directory(status) || !fs::remove(PathFromUtf8(strPath), ec)) return false;
    }
    return file.open(PathFromUtf8(strPath), std::ios::out | std::ios::trunc | std::ios::binary) != nullptr;
}

bool CPlatformServices::OpenPrivateFileForAppendingPortable(const std::string& strPath, std::filebuf& file)
{
    if (file.is_open()) file.close();
    // A regular file of its own, or nothing at all: a link is refused whatever it points to.
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(PathFromUtf8(strPath), ec);
    if (fs::is_symlink(status) || (fs::exists(status) && !fs::is_regular_file(status))) return false;
    return file.open(PathFromUtf8(strPath), std::ios::out | std::ios::app | std::ios::binary) != nullptr;
}

bool CPlatformServices::SyncFileToDisk(const std::string& strPath)
{
    std::filebuf file;
    if (file.open(PathFromUtf8(strPath), std::ios::in | std::ios::binary) == nullptr) return false;
    file.close();
    return true;
}

bool CPlatformServices::SyncFolderToDisk(const std::string& strPath)
{
    std::error_code ec;
    return fs::is_directory(fs::symlink_status(PathFromUtf8(strPath), ec));
}

int64_t CPlatformServices::GetUtcSeconds() { return static_cast<int64_t>(std::time(nullptr)); }
