#include "engine/CSavedDataFolderLock.h"

#include "engine/ArchiveEntry.h"
#include "platform/OwnProcessId.h"

namespace {

// The lines of a message after which the user learns what to do.
constexpr const char* kFolderNothingSent = "\n\nNothing has been sent to the instrument.";

// The holder line ends here; what follows it in the file is not shown.
constexpr char kHolderLineEnd = '\n';

bool FolderEndsWithSeparator(const std::string& strFolder)
{
    return !strFolder.empty() && (strFolder.back() == '/' || strFolder.back() == '\\');
}

// The line as it may be shown: printable ASCII only (the file is outside input), bounded.
std::string PrintableHolderLine(const std::string& strText, size_t nMaxChars)
{
    std::string strLine;
    for (const char c : strText) {
        if (c == kHolderLineEnd || strLine.size() >= nMaxChars) break;
        if (c >= ' ' && c <= '~') strLine.push_back(c);
    }
    while (!strLine.empty() && strLine.back() == ' ') strLine.pop_back();
    return strLine;
}

} // namespace

std::string CSavedDataFolderLock::LockFilePath(const std::string& strFolder)
{
    // Windows takes '/' between folders as well as '\\'.
    return FolderEndsWithSeparator(strFolder) ? strFolder + kLockFileName : strFolder + '/' + kLockFileName;
}

std::string CSavedDataFolderLock::HolderLine(uint32_t nProcessId, const std::string& strPort, int64_t nUtcSeconds)
{
    const std::string strWhere = strPort.empty() ? "port not chosen yet" : "port " + strPort;
    return "process " + std::to_string(nProcessId) + ", " + strWhere + ", since " + UtcTimeText(nUtcSeconds);
}

std::string CSavedDataFolderLock::ReadHolder(const std::string& strFolder)
{
    // One byte more than a line is shown, so that a longer file is still cut at the bound.
    return PrintableHolderLine(CFileLock::ReadContent(LockFilePath(strFolder), kMaxHolderChars + 1), kMaxHolderChars);
}

bool CSavedDataFolderLock::Take(const std::string& strFolder, const std::string& strPort, int64_t nUtcSeconds,
                                std::string& strMessage)
{
    const std::string strPath = LockFilePath(strFolder);
    std::string strReason;
    switch (m_lock.Lock(strPath, strReason)) {
    case CFileLock::FILE_LOCK_TAKEN: {
        // Who holds it, for a run that is refused. The lock is what counts: a line that cannot
        // be written only leaves that run without a name to show.
        std::string strIgnored;
        m_lock.WriteContent(HolderLine(OwnProcessId(), strPort, nUtcSeconds) + kHolderLineEnd, strIgnored);
        return true;
    }
    case CFileLock::FILE_LOCK_BUSY: {
        // A holder that has only just taken the lock may not have written its line yet.
        const std::string strHolder = ReadHolder(strFolder);
        strMessage = "The folder for the saved data " + strFolder + " is in use by another run of this program (" +
                     (strHolder.empty() ? std::string("it has not yet said which") : strHolder) +
                     ").\nTwo runs never share a folder of saved data: each would take the other's calibration "
                     "files for its own instrument's. Give each instrument its own folder (--temp-dir DIR), or "
                     "wait until that run has ended and start this one again." +
                     kFolderNothingSent;
        return false;
    }
    case CFileLock::FILE_LOCK_FAILED:
        break;
    }
    // Some systems end their texts with a full stop; the sentence has its own.
    while (!strReason.empty() && strReason.back() == '.') strReason.pop_back();
    strMessage = "The folder for the saved data " + strFolder + " cannot be locked for this run: " + strReason +
                 ".\nAn upgrade holds its folder of saved data alone, so that no other run takes "
                 "its calibration files, and does not start without that. Remove what stands at " + strPath +
                 ", or choose a folder on a disk that takes locks (--temp-dir DIR)." + kFolderNothingSent;
    return false;
}
