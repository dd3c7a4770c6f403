// One run per folder of saved data: the folder's lock is taken, refused while another handle
// holds it (the refusal names the holder), free again when the holder lets go, and never given
// where the system cannot lock (a folder in the lock file's place). What another run's lock file
// says is outside input: shown as one bounded line of printable characters.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "engine/ArchiveEntry.h"
#include "engine/CSavedDataFolderLock.h"
#include "platform/CFileLock.h"
#include "platform/OwnProcessId.h"
#include "support/CScratchDirectory.h"
#include "support/ReadWholeFile.h"

namespace {

// The time of day a run started, as the holder line names it.
constexpr int64_t kStartedAt = 1797572285;

class SavedDataFolderLockTest : public ::testing::Test {
protected:
    std::string Folder() const { return m_dir.PathText() + "/"; }
    std::string LockFile() const { return m_dir / CSavedDataFolderLock::kLockFileName; }

    static bool Has(const std::string& strText, const std::string& strPart)
    {
        return strText.find(strPart) != std::string::npos;
    }

    CScratchDirectory m_dir;
};

} // namespace

TEST_F(SavedDataFolderLockTest, SecondHolderIsRefusedWithTheFirstsNameUntilTheFirstLetsGo)
{
    CSavedDataFolderLock first;
    std::string strMessage;
    ASSERT_TRUE(first.Take(Folder(), "/dev/ttyUSB0", kStartedAt, strMessage)) << strMessage;
    const std::string strHolder = "process " + std::to_string(OwnProcessId()) + ", port /dev/ttyUSB0, since " +
                                  UtcTimeText(kStartedAt);
    EXPECT_EQ(ReadWholeFile(LockFile()), strHolder + "\n");
    EXPECT_EQ(CSavedDataFolderLock::ReadHolder(Folder()), strHolder);

    // Another open of the same file (another run, or another object of this one) is refused
    // without waiting, and told who holds the folder and what to do.
    std::optional<CSavedDataFolderLock> second(std::in_place);
    EXPECT_FALSE(second->Take(Folder(), "/dev/ttyUSB1", kStartedAt + 1, strMessage));
    EXPECT_FALSE(second->IsHeld());
    EXPECT_TRUE(Has(strMessage, "The folder for the saved data " + Folder() + " is in use by another run of this "
                                "program (" + strHolder + ")."))
        << strMessage;
    EXPECT_TRUE(Has(strMessage, "Give each instrument its own folder (--temp-dir DIR), or wait until that run has "
                                "ended"))
        << strMessage;
    EXPECT_TRUE(Has(strMessage, "Nothing has been sent to the instrument.")) << strMessage;
    // The refused run leaves the holder's line as it was.
    EXPECT_EQ(CSavedDataFolderLock::ReadHolder(Folder()), strHolder);

    // Let go (the file stays: removing it would race with the next locker), then free to take.
    first.Release();
    EXPECT_TRUE(std::filesystem::is_regular_file(LockFile()));
    ASSERT_TRUE(second->Take(Folder(), "/dev/ttyUSB1", kStartedAt + 1, strMessage)) << strMessage;
    EXPECT_TRUE(Has(CSavedDataFolderLock::ReadHolder(Folder()), "port /dev/ttyUSB1")) << ReadWholeFile(LockFile());
    CSavedDataFolderLock third;
    EXPECT_FALSE(third.Take(Folder(), std::string(), kStartedAt, strMessage));

    // The end of the holding object lets go as well.
    second.reset();
    EXPECT_TRUE(third.Take(Folder(), std::string(), kStartedAt, strMessage)) << strMessage;
    EXPECT_TRUE(Has(CSavedDataFolderLock::ReadHolder(Folder()), "port not chosen yet")) << ReadWholeFile(LockFile());
}

TEST_F(SavedDataFolderLockTest, LockFileLeftByARunThatEndedIsTakenAgainAndRewritten)
{
    // A run that ended (or was killed) left its file and its line; nobody holds it.
    m_dir.WriteFile(CSavedDataFolderLock::kLockFileName,
                    "process 99999, port /dev/ttyUSB7, since 2026-01-01 00:00:00 UTC\nand an old tail\n");
    CSavedDataFolderLock lock;
    std::string strMessage;
    ASSERT_TRUE(lock.Take(Folder(), "COM3", kStartedAt, strMessage)) << strMessage;
    EXPECT_EQ(ReadWholeFile(LockFile()),
              "process " + std::to_string(OwnProcessId()) + ", port COM3, since " + UtcTimeText(kStartedAt) + "\n");
}

TEST_F(SavedDataFolderLockTest, HolderThatHasNotWrittenItsLineYetIsStillAHolder)
{
    // The lock is taken before the line is written: a run started in the same moment finds an
    // empty file under a lock.
    CFileLock bare;
    std::string strReason;
    ASSERT_EQ(bare.Lock(LockFile(), strReason), CFileLock::FILE_LOCK_TAKEN) << strReason;
    CSavedDataFolderLock lock;
    std::string strMessage;
    EXPECT_FALSE(lock.Take(Folder(), "COM3", kStartedAt, strMessage));
    EXPECT_TRUE(Has(strMessage, "in use by another run of this program (it has not yet said which)")) << strMessage;
}

TEST_F(SavedDataFolderLockTest, HolderLineIsShownAsOneBoundedLineOfPrintableCharacters)
{
    const struct {
        const char* pszWhat;
        std::string strFile;
        std::string strShown;
    } cases[] = {
        {"a line and a tail", "process 12, port COM1, since then\nsecond line\n", "process 12, port COM1, since then"},
        {"terminal controls", "process 12\x1b[2J, port \x07" "COM1\r\n", "process 12[2J, port COM1"},
        {"no line end", "process 12", "process 12"},
        {"empty", "", ""},
        {"longer than a message line", std::string(1000, 'p'),
         std::string(CSavedDataFolderLock::kMaxHolderChars, 'p')},
        {"bytes beyond ASCII", "process \xc3\xa9\xff 12", "process  12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        m_dir.WriteFile(CSavedDataFolderLock::kLockFileName, c.strFile);
        EXPECT_EQ(CSavedDataFolderLock::ReadHolder(Folder()), c.strShown);
    }
    // No lock file at all says nothing either.
    std::filesystem::remove(LockFile());
    EXPECT_EQ(CSavedDataFolderLock::ReadHolder(Folder()), "");
}

TEST_F(SavedDataFolderLockTest, FolderInTheLockFilesPlaceIsAnErrorNotAGoAhead)
{
    std::filesystem::create_directory(LockFile());
    CSavedDataFolderLock lock;
    std::string strMessage;
    EXPECT_FALSE(lock.Take(Folder(), "COM3", kStartedAt, strMessage));
    EXPECT_FALSE(lock.IsHeld());
    EXPECT_TRUE(Has(strMessage, "The folder for the saved data " + Folder() + " cannot be locked for this run: "))
        << strMessage;
    EXPECT_TRUE(Has(strMessage, "Remove what stands at " + CSavedDataFolderLock::LockFilePath(Folder()) + ", "))
        << strMessage;
    EXPECT_TRUE(Has(strMessage, "Nothing has been sent to the instrument.")) << strMessage;
    // What stood there stays.
    EXPECT_TRUE(std::filesystem::is_directory(LockFile()));
}

TEST_F(SavedDataFolderLockTest, FolderWithoutItsSeparatorNamesTheSameLockFile)
{
    CSavedDataFolderLock withSeparator;
    std::string strMessage;
    ASSERT_TRUE(withSeparator.Take(Folder(), "COM3", kStartedAt, strMessage)) << strMessage;
    CSavedDataFolderLock without;
    EXPECT_FALSE(without.Take(m_dir.PathText(), "COM4", kStartedAt, strMessage));
    EXPECT_EQ(CSavedDataFolderLock::LockFilePath(m_dir.PathText()), CSavedDataFolderLock::LockFilePath(Folder()));
}
