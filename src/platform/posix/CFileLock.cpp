// The advisory file lock on a POSIX system: flock on a descriptor of our own.

#include "platform/CFileLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Owner read and write only: the file says which process of the user's runs an upgrade.
constexpr mode_t kLockFileCreateMode = 0600;

std::string LockErrnoText(int nError)
{
    // A link in the file's place shows as ELOOP with O_NOFOLLOW; say what it is.
    if (nError == ELOOP) return "a symbolic link stands in the lock file's place";
    return std::strerror(nError);
}

} // namespace

CFileLock::LockResult CFileLock::Lock(const std::string& strPath, std::string& strReason)
{
    Unlock();

    // 1. The file itself, never through a link; created 0600 when missing. O_NONBLOCK keeps a
    //    pipe planted at the path from blocking the open (it is refused below).
    const int fd = open(strPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                        kLockFileCreateMode);
    if (fd < 0) {
        strReason = LockErrnoText(errno);
        return FILE_LOCK_FAILED;
    }

    // 2. A regular file of the user's own: a lock on anything else would mean nothing.
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        strReason = LockErrnoText(errno);
        close(fd);
        return FILE_LOCK_FAILED;
    }
    if (!S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
        strReason = S_ISREG(st.st_mode) ? "the lock file belongs to another user" : "the lock file is no regular file";
        close(fd);
        return FILE_LOCK_FAILED;
    }

    // 3. The lock, without waiting: "would block" means another holder; any other error is a
    //    system that gives no lock here (a file system without locks), never a go-ahead.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int nError = errno;
        close(fd);
        if (nError == EWOULDBLOCK || nError == EAGAIN) return FILE_LOCK_BUSY;
        strReason = LockErrnoText(nError);
        return FILE_LOCK_FAILED;
    }
    m_nHandle = fd;
    return FILE_LOCK_TAKEN;
}

bool CFileLock::WriteContent(const std::string& strText, std::string& strReason)
{
    if (!IsHeld()) {
        strReason = "no lock is held";
        return false;
    }
    const int fd = static_cast<int>(m_nHandle);
    if (ftruncate(fd, 0) != 0) {
        strReason = LockErrnoText(errno);
        return false;
    }
    size_t nDone = 0;
    while (nDone < strText.size()) {
        const ssize_t n = pwrite(fd, strText.data() + nDone, strText.size() - nDone, static_cast<off_t>(nDone));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            strReason = n < 0 ? LockErrnoText(errno) : "nothing could be written";
            return false;
        }
        nDone += static_cast<size_t>(n);
    }
    return true;
}

void CFileLock::Unlock()
{
    if (!IsHeld()) return;
    close(static_cast<int>(m_nHandle));
    m_nHandle = kNoHandle;
}

std::string CFileLock::ReadContent(const std::string& strPath, size_t nMaxBytes)
{
    const int fd = open(strPath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return std::string();
    struct stat st {};
    std::string strText;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        strText.resize(nMaxBytes);
        size_t nDone = 0;
        while (nDone < nMaxBytes) {
            const ssize_t n = read(fd, strText.data() + nDone, nMaxBytes - nDone);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            nDone += static_cast<size_t>(n);
        }
        strText.resize(nDone);
    }
    close(fd);
    return strText;
}
