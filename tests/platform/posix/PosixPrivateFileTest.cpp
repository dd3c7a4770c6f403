#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/PosixPrivateFile.h"
#include "support/CScratchDirectory.h"
#include "support/ReadWholeFile.h"
#include "support/posix/FileMode.h"

namespace fs = std::filesystem;

namespace {

std::string ReadThrough(std::filebuf& file)
{
    std::string strText;
    for (int c = file.sbumpc(); c != std::char_traits<char>::eof(); c = file.sbumpc()) strText += static_cast<char>(c);
    return strText;
}

// Sets the process's umask for one test.
class CUmaskGuard {
public:
    explicit CUmaskGuard(mode_t nMask) : m_nOld(umask(nMask)) {}
    ~CUmaskGuard() { umask(m_nOld); }

private:
    mode_t m_nOld;
};

} // namespace

TEST(PosixPrivateFile, CreateReplacesAnOldFileByAnOwnerOnlyOneWhateverTheUmask)
{
    CScratchDirectory dir;
    const std::string strPath = dir.WriteFile("quorva_xform.tmp", "old data that must go\n");
    chmod(strPath.c_str(), 0644);

    // A umask that would leave the owner unable to write must not stop the backup.
    CUmaskGuard mask(0277);
    std::filebuf file;
    ASSERT_TRUE(PosixCreatePrivateFile(strPath, file));
    ASSERT_EQ(file.sputn("new\n", 4), 4);
    file.close();

    EXPECT_EQ(ReadWholeFile(strPath), "new\n");
    EXPECT_EQ(FileModeOf(strPath), 0600u);

    ASSERT_TRUE(PosixOpenPrivateFileForReading(strPath, file));
    EXPECT_EQ(ReadThrough(file), "new\n");
}

TEST(PosixPrivateFile, SymbolicLinkIsNeverReadOrWrittenThrough)
{
    CScratchDirectory dir;
    const std::string strTarget = dir.WriteFile("precious.txt", "someone's data\n");
    const std::string strPath = dir / "quorva_flash.tmp";
    fs::create_symlink(strTarget, strPath);

    std::filebuf file;
    EXPECT_FALSE(PosixOpenPrivateFileForReading(strPath, file));
    EXPECT_FALSE(file.is_open());

    // Creating removes the link itself and leaves what it pointed to alone.
    ASSERT_TRUE(PosixCreatePrivateFile(strPath, file));
    ASSERT_EQ(file.sputn("backup", 6), 6);
    file.close();
    EXPECT_FALSE(fs::is_symlink(strPath));
    EXPECT_EQ(ReadWholeFile(strPath), "backup");
    EXPECT_EQ(ReadWholeFile(strTarget), "someone's data\n");

    // A dangling link is no file either, and creating never makes its target.
    const std::string strDangling = dir / "dangling.tmp";
    fs::create_symlink(dir / "nowhere", strDangling);
    EXPECT_FALSE(PosixOpenPrivateFileForReading(strDangling, file));
    ASSERT_TRUE(PosixCreatePrivateFile(strDangling, file));
    file.close();
    EXPECT_FALSE(fs::exists(dir / "nowhere"));
}

TEST(PosixPrivateFile, OnlyRegularFilesOfTheUserAreRead)
{
    CScratchDirectory dir;
    std::filebuf file;
    EXPECT_FALSE(PosixOpenPrivateFileForReading(dir / "absent.tmp", file));

    fs::create_directory(dir / "directory.tmp");
    EXPECT_FALSE(PosixOpenPrivateFileForReading(dir / "directory.tmp", file));
    EXPECT_FALSE(PosixCreatePrivateFile(dir / "directory.tmp", file));
    EXPECT_TRUE(fs::is_directory(dir / "directory.tmp"));

    // A pipe planted at the path neither blocks the open nor is read.
    ASSERT_EQ(mkfifo((dir / "pipe.tmp").c_str(), 0600), 0);
    EXPECT_FALSE(PosixOpenPrivateFileForReading(dir / "pipe.tmp", file));

    // Another user's file (only root can make one here).
    if (geteuid() == 0) {
        const std::string strForeign = dir.WriteFile("foreign.tmp", "not ours\n");
        ASSERT_EQ(chown(strForeign.c_str(), 65534, 65534), 0);
        EXPECT_FALSE(PosixOpenPrivateFileForReading(strForeign, file));
    }
    EXPECT_FALSE(file.is_open());
}

TEST(PosixPrivateFile, AppendKeepsTheUsersFileAndRefusesEverythingElse)
{
    CScratchDirectory dir;
    std::filebuf file;

    // Nothing there: a new file, owner-only whatever the umask.
    {
        CUmaskGuard mask(0);
        ASSERT_TRUE(PosixOpenPrivateFileForAppending(dir / "new.log", file));
        ASSERT_EQ(file.sputn("one\n", 4), 4);
        file.close();
    }
    EXPECT_EQ(FileModeOf(dir / "new.log"), 0600u);

    // The user's own file: kept and appended to, group and other access taken away.
    const std::string strOld = dir.WriteFile("old.log", "first run\n");
    chmod(strOld.c_str(), 0644);
    ASSERT_TRUE(PosixOpenPrivateFileForAppending(strOld, file));
    ASSERT_EQ(file.sputn("second run\n", 11), 11);
    file.close();
    EXPECT_EQ(ReadWholeFile(strOld), "first run\nsecond run\n");
    EXPECT_EQ(FileModeOf(strOld), 0600u);

    // A link (to a file or to nowhere), a directory, a pipe, another user's file: refused, untouched.
    const std::string strTarget = dir.WriteFile("precious.txt", "someone's data\n");
    fs::create_symlink(strTarget, dir / "linked.log");
    fs::create_symlink(dir / "nowhere", dir / "dangling.log");
    fs::create_directory(dir / "directory.log");
    ASSERT_EQ(mkfifo((dir / "pipe.log").c_str(), 0600), 0);
    for (const char* pszName : {"linked.log", "dangling.log", "directory.log", "pipe.log"}) {
        EXPECT_FALSE(PosixOpenPrivateFileForAppending(dir / pszName, file)) << pszName;
    }
    EXPECT_EQ(ReadWholeFile(strTarget), "someone's data\n");
    EXPECT_FALSE(fs::exists(dir / "nowhere"));
    if (geteuid() == 0) {
        const std::string strForeign = dir.WriteFile("foreign.log", "not ours\n");
        ASSERT_EQ(chown(strForeign.c_str(), 65534, 65534), 0);
        EXPECT_FALSE(PosixOpenPrivateFileForAppending(strForeign, file));
        EXPECT_EQ(ReadWholeFile(strForeign), "not ours\n");
    }
    EXPECT_FALSE(file.is_open());
}
