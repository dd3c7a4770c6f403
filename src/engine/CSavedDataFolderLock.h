#pragma once
// One run at a time in a folder of saved data (the temporary directory, --temp-dir, or a port's
// own folder in a run of several ports). Two runs in one folder would each take the other's
// backup files for their own instrument's, so a run holds an exclusive lock on a lock file in
// the folder from before it looks at any saved file until it ends. The system drops the lock
// when the process ends in any way: a run that was killed or lost its power blocks nobody.
//
// The lock file holds one line saying who holds it (process, port, since when), written after
// the lock is taken and read by a run that is refused. It is never removed: removing it would
// race with a run that has just opened it to lock it; a file left by a run that ended is simply
// locked again.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/CFileLock.h"

class CSavedDataFolderLock {
public:
    // The lock file's name in the folder.
    static constexpr const char* kLockFileName = "firmlift.lock";
    // Longest holder line taken from another run's lock file: one line of a message.
    static constexpr size_t kMaxHolderChars = 200;

    // Takes the lock on the folder strFolder (with or without its trailing separator) for this
    // process, upgrading on strPort (empty: not chosen yet, as in the wizard) since nUtcSeconds.
    // True when this object holds it until Release or its end. False with the message for the
    // user when another run holds it (who, since when, and what to do) or when the system gives
    // no lock there (a file system without locks, a link or a folder in the lock file's place):
    // neither is a go-ahead.
    bool Take(const std::string& strFolder, const std::string& strPort, int64_t nUtcSeconds, std::string& strMessage);

    // Gives the lock up; the lock file stays.
    void Release() { m_lock.Unlock(); }
    bool IsHeld() const { return m_lock.IsHeld(); }

    // The lock file of a folder.
    static std::string LockFilePath(const std::string& strFolder);

    // The holder line: "process 4711, port /dev/ttyUSB0, since 2026-12-18 05:38:05 UTC".
    static std::string HolderLine(uint32_t nProcessId, const std::string& strPort, int64_t nUtcSeconds);

    // Who holds the folder's lock, as its lock file says: the first line, in printable
    // characters only, at most kMaxHolderChars; empty when it says nothing readable.
    static std::string ReadHolder(const std::string& strFolder);

private:
    CFileLock m_lock;
};
