#include "app/SessionLogBound.h"

#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "engine/TemporaryFileStore.h"
#include "platform/CPlatformServices.h"
#include "platform/LastSystemReason.h"
#include "session/CRuntime.h"
#include "platform/SystemError.h"
#include "platform/Utf8Path.h"

namespace {

namespace fs = std::filesystem;

// The first line of a log whose oldest run had to be cut inside.
constexpr const char* kCutNote = "(the start of this run was left out: the log is kept short)\n";

// Writes the kept part whole under the partial name and pushes it to the disk.
bool WritePartial(const std::string& strPartial, const std::string& strBytes, std::string& strReason)
{
    CPlatformServices& platform = CRuntime::Platform();
    std::filebuf out;
    SetLastSystemError(0);
    if (!platform.CreatePrivateFile(strPartial, out)) {
        strReason = LastSystemReason("a new log cannot be created beside it");
        return false;
    }
    const bool bWritten = out.sputn(strBytes.data(), static_cast<std::streamsize>(strBytes.size())) ==
                              static_cast<std::streamsize>(strBytes.size()) &&
                          out.pubsync() == 0;
    const bool bClosed = out.close() != nullptr;
    if (!bWritten || !bClosed || !platform.SyncFileToDisk(strPartial)) {
        strReason = LastSystemReason("the shortened log cannot be written");
        return false;
    }
    return true;
}

// The partial file under the log's name.
bool ReplaceLog(const std::string& strPartial, const std::string& strPath, std::string& strReason)
{
    std::error_code ec;
    fs::rename(PathFromUtf8(strPartial), PathFromUtf8(strPath), ec);
    if (ec) {
        // A system that renames over no existing file: the old log goes first.
        std::error_code ecRemove;
        fs::remove(PathFromUtf8(strPath), ecRemove);
        fs::rename(PathFromUtf8(strPartial), PathFromUtf8(strPath), ec);
    }
    if (!ec) return true;
    strReason = ec.message();
    return false;
}

} // namespace

size_t SessionLogKeptStart(std::string_view tail)
{
    const std::string strHeader = std::string("\n") + kSessionLogRunMark;
    const size_t nHeader = tail.find(strHeader);
    if (nHeader != std::string_view::npos) return nHeader + 1;
    const size_t nLineEnd = tail.find('\n');
    if (nLineEnd == std::string_view::npos || nLineEnd + 1 >= tail.size()) return std::string_view::npos;
    return nLineEnd + 1;
}

bool BoundSessionLog(const std::string& strPath, size_t nMaxBytes, std::string& strReason)
{
    // 1. The log's length; a log that is not the user's own is never read (nor shortened).
    CPlatformServices& platform = CRuntime::Platform();
    std::filebuf in;
    if (!platform.OpenPrivateFileForReading(strPath, in)) return true;
    const std::streamoff nLength = in.pubseekoff(0, std::ios::end, std::ios::in);
    if (nLength < 0 || static_cast<size_t>(nLength) <= nMaxBytes) return true;

    // 2. Its last half bound of bytes and the byte before them.
    const size_t nTail = nMaxBytes / 2 + 1;
    std::string strTail(nTail, '\0');
    const bool bRead = in.pubseekoff(nLength - static_cast<std::streamoff>(nTail), std::ios::beg, std::ios::in) >= 0 &&
                       in.sgetn(strTail.data(), static_cast<std::streamsize>(nTail)) ==
                           static_cast<std::streamsize>(nTail);
    in.close();
    if (!bRead) {
        strReason = "its end cannot be read";
        return false;
    }

    // 3. The whole runs in it, or the end of the one run it holds.
    const size_t nStart = SessionLogKeptStart(strTail);
    std::string strKept;
    if (nStart == std::string::npos) {
        strKept = kCutNote;
    } else {
        if (strTail.compare(nStart, std::char_traits<char>::length(kSessionLogRunMark), kSessionLogRunMark) != 0) {
            strKept = kCutNote;
        }
        strKept.append(strTail, nStart, std::string::npos);
    }

    // 4. Written whole beside the log, then in its place.
    //    The partial file goes again only while the old log still stands.
    const std::string strPartial = PartialFilePath(strPath);
    if (WritePartial(strPartial, strKept, strReason) && ReplaceLog(strPartial, strPath, strReason)) return true;
    std::error_code ec;
    if (fs::exists(fs::symlink_status(PathFromUtf8(strPath), ec))) fs::remove(PathFromUtf8(strPartial), ec);
    return false;
}
