#include "engine/SavedDataIdentity.h"

#include <filesystem>
#include <system_error>

#include "engine/NvramBlockTable.h"
#include "engine/TemporaryFileStore.h"
#include "platform/LastSystemReason.h"
#include "platform/SystemError.h"
#include "platform/Utf8Path.h"

namespace {

// The Serial Number block: two bytes that are zero, then the number itself.
constexpr size_t kSerialLeadBytes = 2;

} // namespace

std::optional<int32_t> SerialNumberInBackup(const std::vector<CalibrationRecord>& records)
{
    for (const CalibrationRecord& record : records) {
        if (record.nNumber != kSerialNumberBlock) continue;
        if (record.data.size() != kSerialNumberBytes || record.data[0] != 0 || record.data[1] != 0) return std::nullopt;
        uint32_t nValue = 0;
        for (size_t i = kSerialLeadBytes; i < kSerialNumberBytes; ++i) nValue = (nValue << 8) | record.data[i];
        // A number no owner file could name is not a serial number of this form, and a block of
        // zeros is one a download reset: it names no instrument.
        if (nValue == 0 || nValue > static_cast<uint32_t>(INT32_MAX)) return std::nullopt;
        return static_cast<int32_t>(nValue);
    }
    return std::nullopt;
}

SavedNameState SavedDataNameState(const std::string& strPath, std::string& strReason)
{
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::symlink_status(PathFromUtf8(strPath), error);
    if (status.type() == std::filesystem::file_type::not_found) return SAVED_NAME_FREE;
    if (error) {
        strReason = error.message();
        return SAVED_NAME_BLOCKED;
    }
    if (status.type() == std::filesystem::file_type::symlink) {
        strReason = "it is a symbolic link, which the program never follows";
        return SAVED_NAME_BLOCKED;
    }
    if (status.type() != std::filesystem::file_type::regular) {
        strReason = "it is not a regular file";
        return SAVED_NAME_BLOCKED;
    }
    CQuorvaFile probe;
    SetLastSystemError(0);
    if (TemporaryFileExists(probe, strPath)) return SAVED_NAME_USABLE;
    strReason = LastSystemReason("it cannot be opened (another user's file, or no permission to read it)");
    return SAVED_NAME_BLOCKED;
}
