#include "platform/posix/PosixPrivateFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Owner read and write, nothing for group and others: the backup may hold an instrument's only
// calibration, and nobody else has any business with it.
constexpr mode_t kPrivateFileMode = 0600;

// A regular file that belongs to the user running the program.
bool IsOwnRegularFile(const struct stat& st) { return S_ISREG(st.st_mode) && st.st_uid == geteuid(); }

// Opens file on the file that descriptor fd (checked as st) refers to.
bool OpenOnDescriptor(int fd, const struct stat& st, const std::string& strPath, std::ios::openmode mode,
                      std::filebuf& file)
{
    // 1. The descriptor's own entry names exactly the checked file, whatever the path holds now.
    if (file.open("/dev/fd/" + std::to_string(fd), mode) != nullptr) return true;

    // 2. No /dev/fd: open the path again, then make sure it still is the checked file and no
    //    link (a link swapped in and back would show as another inode or as a link).
    if (file.open(strPath, mode) == nullptr) return false;
    struct stat now {};
    if (lstat(strPath.c_str(), &now) != 0 || !S_ISREG(now.st_mode) || now.st_dev != st.st_dev ||
        now.st_ino != st.st_ino) {
        file.close();
        return false;
    }
    return true;
}

} // namespace

bool PosixOpenPrivateFileForReading(const std::string& strPath, std::filebuf& file)
{
    if (file.is_open()) file.close();
    // O_NONBLOCK keeps a pipe planted at the path from blocking the open; it is refused below.
    const int fd = open(strPath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    const bool bOk = fstat(fd, &st) == 0 && IsOwnRegularFile(st) &&
                     OpenOnDescriptor(fd, st, strPath, std::ios::in | std::ios::binary, file);
    close(fd);
    return bOk;
}

bool PosixCreatePrivateFile(const std::string& strPath, std::filebuf& file)
{
    if (file.is_open()) file.close();
    // 1. Remove what is there: a link goes, its target stays untouched; a directory stays and
    //    makes the create below fail.
    if (unlink(strPath.c_str()) != 0 && errno != ENOENT) return false;

    // 2. A new file, never through a link, never one that appeared meanwhile.
    const int fd = open(strPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC,
                        kPrivateFileMode);
    if (fd < 0) return false;

    // 3. Exactly 0600 whatever the umask took away, so that the stream below may write it.
    struct stat st {};
    const bool bOk = fstat(fd, &st) == 0 && IsOwnRegularFile(st) && fchmod(fd, kPrivateFileMode) == 0 &&
                     OpenOnDescriptor(fd, st, strPath, std::ios::out | std::ios::trunc | std::ios::binary, file);
    close(fd);
    return bOk;
}

bool PosixOpenPrivateFileForAppending(const std::string& strPath, std::filebuf& file)
{
    if (file.is_open()) file.close();
    // 1. The entry itself (O_NOFOLLOW), or a new one of mode 0600; O_NONBLOCK keeps a pipe
    //    planted at the path from blocking the open (it is refused below).
    const int fd = open(strPath.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                        kPrivateFileMode);
    if (fd < 0) return false;

    // 2. A regular file of the user's own, readable by nobody else.
    struct stat st {};
    const bool bOk = fstat(fd, &st) == 0 && IsOwnRegularFile(st) &&
                     ((st.st_mode & 077) == 0 || fchmod(fd, kPrivateFileMode) == 0) &&
                     OpenOnDescriptor(fd, st, strPath, std::ios::out | std::ios::app | std::ios::binary, file);
    close(fd);
    return bOk;
}
