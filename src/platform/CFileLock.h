#pragma once
// An exclusive advisory lock on a file, taken without waiting and held through an open handle
// of this process's own: the system drops it when the handle is closed or the process ends in
// any way (a crash, SIGKILL, a power cut), so a lock is never left behind by a run that is
// gone. POSIX: flock(LOCK_EX | LOCK_NB) on a descriptor opened with O_NOFOLLOW and O_CLOEXEC;
// Windows: LockFileEx(LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY) on a handle that does
// not follow a reparse point. Two handles conflict even within one process.
//
// The locked file's content is free to read by anyone (POSIX locks it as a whole, but only
// advisorily; Windows locks one byte far beyond any content): the holder writes a line there
// saying who it is, and a run that is refused reads it.

#include <cstddef>
#include <cstdint>
#include <string>

class CFileLock {
public:
    // How a lock request ended.
    enum LockResult {
        FILE_LOCK_TAKEN,    // this object holds the lock
        FILE_LOCK_BUSY,     // another handle holds it (another run, or another object)
        FILE_LOCK_FAILED,   // the system could not give a lock at all; the reason says why
    };

    CFileLock() = default;
    ~CFileLock() { Unlock(); }
    CFileLock(const CFileLock&) = delete;
    CFileLock& operator=(const CFileLock&) = delete;

    // Opens the file at strPath (created readable and writable by the user alone when missing;
    // never through a symbolic link; a regular file of the user's own) and locks it without
    // waiting. A lock held already by this object is released first. On FILE_LOCK_FAILED,
    // strReason holds the system's reason; the file is never removed.
    LockResult Lock(const std::string& strPath, std::string& strReason);

    // Replaces the locked file's content by strText. False, with the reason, when it cannot be
    // written or no lock is held.
    bool WriteContent(const std::string& strText, std::string& strReason);

    // Closes the handle, which releases the lock. The file stays: removing it would race with a
    // run that has just opened it to lock it.
    void Unlock();

    bool IsHeld() const { return m_nHandle != kNoHandle; }

    // At most nMaxBytes of the file at strPath, read without a lock and never through a
    // symbolic link; empty when there is no such file or it cannot be read.
    static std::string ReadContent(const std::string& strPath, size_t nMaxBytes);

private:
    // A POSIX descriptor or a Windows handle; -1 is neither a valid descriptor nor a valid
    // handle (INVALID_HANDLE_VALUE).
    static constexpr intptr_t kNoHandle = -1;
    intptr_t m_nHandle = kNoHandle;
};
