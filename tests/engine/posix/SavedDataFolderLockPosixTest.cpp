// The folder lock where POSIX processes and files decide: a holder in another process refuses
// this one until it is killed (the system drops its lock, nothing is left to clean up), the lock
// file is the user's alone, and a symbolic link in its place is never followed.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/CSavedDataFolderLock.h"
#include "support/CScratchDirectory.h"
#include "support/ReadWholeFile.h"
#include "support/posix/FileMode.h"

namespace {

constexpr int64_t kHolderStartedAt = 1797572285;

// A child process that takes the folder's lock, says so on a pipe and then waits to be killed
// (it blocks reading a pipe nobody writes to). Killed with SIGKILL when the object ends.
class CLockHoldingChild {
public:
    // True when the child holds the lock.
    bool Start(const std::string& strFolder)
    {
        int ready[2];
        if (pipe(ready) != 0 || pipe(m_wait) != 0) return false;
        m_pid = fork();
        if (m_pid < 0) return false;
        if (m_pid == 0) {
            close(ready[0]);
            close(m_wait[1]);
            CSavedDataFolderLock lock;
            std::string strMessage;
            const char cTaken = lock.Take(strFolder, "/dev/ttyHELD", kHolderStartedAt, strMessage) ? '1' : '0';
            if (write(ready[1], &cTaken, 1) != 1) _exit(2);
            char c = 0;
            while (read(m_wait[0], &c, 1) != 0) {
            }
            _exit(0);
        }
        close(ready[1]);
        close(m_wait[0]);
        char cTaken = 0;
        const bool bTaken = read(ready[0], &cTaken, 1) == 1 && cTaken == '1';
        close(ready[0]);
        return bTaken;
    }

    // Kills the child as a power cut or `kill -9` would end a run: no code of its own runs.
    void Kill()
    {
        if (m_pid <= 0) return;
        kill(m_pid, SIGKILL);
        int nStatus = 0;
        waitpid(m_pid, &nStatus, 0);
        close(m_wait[1]);
        m_pid = -1;
    }

    ~CLockHoldingChild() { Kill(); }

    pid_t Pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
    int m_wait[2] = {-1, -1};
};

} // namespace

TEST(SavedDataFolderLockPosixTest, LockOfAKilledProcessBlocksNobody)
{
    CScratchDirectory dir;
    const std::string strFolder = dir.PathText() + "/";
    CLockHoldingChild child;
    ASSERT_TRUE(child.Start(strFolder));

    // While it lives, the folder is its: the refusal names its process and port.
    CSavedDataFolderLock lock;
    std::string strMessage;
    EXPECT_FALSE(lock.Take(strFolder, "/dev/ttyUSB0", kHolderStartedAt + 1, strMessage));
    EXPECT_NE(strMessage.find("(process " + std::to_string(child.Pid()) + ", port /dev/ttyHELD, since "),
              std::string::npos)
        << strMessage;

    // Killed: its lock went with it; its file stays and is simply taken again.
    child.Kill();
    ASSERT_TRUE(lock.Take(strFolder, "/dev/ttyUSB0", kHolderStartedAt + 1, strMessage)) << strMessage;
    EXPECT_EQ(CSavedDataFolderLock::ReadHolder(strFolder).rfind("process " + std::to_string(getpid()) + ", ", 0), 0u)
        << ReadWholeFile(dir / CSavedDataFolderLock::kLockFileName);
    // Readable and writable by the user alone, whatever the umask.
    EXPECT_EQ(FileModeOf(dir / CSavedDataFolderLock::kLockFileName), 0600u);
}

TEST(SavedDataFolderLockPosixTest, SymbolicLinkInTheLockFilesPlaceIsRefusedAndNotFollowed)
{
    CScratchDirectory dir;
    const std::string strFolder = dir.PathText() + "/";
    const std::string strTarget = dir.WriteFile("elsewhere.txt", "a file of the user's that is no lock file\n");
    std::filesystem::create_symlink(strTarget, dir / CSavedDataFolderLock::kLockFileName);

    CSavedDataFolderLock lock;
    std::string strMessage;
    EXPECT_FALSE(lock.Take(strFolder, "/dev/ttyUSB0", kHolderStartedAt, strMessage));
    EXPECT_FALSE(lock.IsHeld());
    EXPECT_NE(strMessage.find("cannot be locked for this run: a symbolic link stands in the lock file's place"),
              std::string::npos)
        << strMessage;
    // Nothing written through it, nothing read from it as a holder, the link itself left alone.
    EXPECT_EQ(ReadWholeFile(strTarget), "a file of the user's that is no lock file\n");
    EXPECT_EQ(CSavedDataFolderLock::ReadHolder(strFolder), "");
    EXPECT_TRUE(std::filesystem::is_symlink(dir / CSavedDataFolderLock::kLockFileName));
}
