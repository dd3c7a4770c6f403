/*
 * Exercises the POSIX platform services against the real file system, environment and processes.
 * The directory tests set XDG_STATE_HOME and HOME first and then ask a new service object for its
 * temporary directory, checking both the path chosen and the mode it ends up with. The viewer test
 * swaps in a small shell command to see exactly which argument a program receives. Files are made
 * in scratch directories, so expected paths are built from those.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/CPosixPlatformServices.h"
#include "support/CEnvironmentGuard.h"
#include "support/CScratchDirectory.h"
#include "support/ReadWholeFile.h"
#include "support/posix/FileMode.h"

namespace fs = std::filesystem;

TEST(PosixPlatformServices, TempDirectoryIsCreatedPrivateUnderTheStateHome)
{
    CScratchDirectory dir;
    CEnvironmentGuard env;
    env.Set("XDG_STATE_HOME", dir / "state");   // missing: created on the way
    // HOME points into the scratch directory too, so a wrong fallback would give a different path
    // there rather than touch the real home directory.
    env.Set("HOME", dir / "home");

    CPosixPlatformServices platform;
    const std::string strTemp = platform.GetTempDirectory();
    EXPECT_EQ(strTemp, dir / "state" + "/firmlift/");
    EXPECT_TRUE(fs::is_directory(strTemp));
    EXPECT_EQ(FileModeOf(dir / "state/firmlift"), 0700u);
    EXPECT_EQ(platform.GetTempDirectory(), strTemp);   // stable across calls
}

TEST(PosixPlatformServices, TempDirectoryFallsBackToHomeWithoutAnAbsoluteStateHome)
{
    // Two cases share one result: no state home at all, and a relative one, which the XDG rules
    // say to ignore because its meaning would change with the working directory.
    for (const std::optional<std::string>& stateHome : {std::optional<std::string>(), std::optional<std::string>("relative/state")}) {
        CScratchDirectory dir;
        CEnvironmentGuard env;
        env.Set("XDG_STATE_HOME", stateHome);
        // The trailing slash on HOME must not be doubled in the result, which is compared as text.
        env.Set("HOME", dir.PathText() + "/");

        CPosixPlatformServices platform;
        EXPECT_EQ(platform.GetTempDirectory(), dir / ".local/state/firmlift/");
        EXPECT_EQ(FileModeOf(dir / ".local/state/firmlift"), 0700u);
    }
}

TEST(PosixPlatformServices, TempDirectoryOpenToOthersIsMadePrivate)
{
    CScratchDirectory dir;
    CEnvironmentGuard env;
    env.Set("XDG_STATE_HOME", dir.PathText());
    fs::create_directory(dir / "firmlift");
    chmod((dir / "firmlift").c_str(), 0777);
    const std::string strKept = dir.WriteFile("firmlift/quorva_flash.tmp", "calibration");

    CPosixPlatformServices platform;
    // The existing directory has to be tightened in place. Passing it over would give another
    // path, and recreating it would lose the file written above.
    EXPECT_EQ(platform.GetTempDirectory(), dir / "firmlift/");
    EXPECT_EQ(FileModeOf(dir / "firmlift"), 0700u);
    EXPECT_EQ(ReadWholeFile(strKept), "calibration");   // a backup inside is left alone
}

TEST(PosixPlatformServices, TempDirectoryThatIsNoPrivateDirectoryIsPassedOver)
{
    // A symbolic link (which could lead anywhere) and a plain file are not used.
    for (const bool bSymlink : {true, false}) {
        CScratchDirectory dir;
        CEnvironmentGuard env;
        fs::create_directories(dir / "state");
        fs::create_directory(dir / "elsewhere");
        // In both cases the name under the state home is taken by something unusable, so the
        // service has to move on to the HOME location.
        if (bSymlink) fs::create_directory_symlink(dir / "elsewhere", dir / "state/firmlift");
        else dir.WriteFile("state/firmlift", "not a directory");
        env.Set("XDG_STATE_HOME", dir / "state");
        env.Set("HOME", dir / "home");

        CPosixPlatformServices platform;
        EXPECT_EQ(platform.GetTempDirectory(), dir / "home/.local/state/firmlift/") << bSymlink;
        // Had the link been followed, something might have been created in its target.
        EXPECT_TRUE(fs::is_empty(dir / "elsewhere"));
    }
}

TEST(PosixPlatformServices, WorkingDirectoryIsTheProcessDirectory)
{
    CScratchDirectory dir;
    const fs::path old = fs::current_path();
    // The working directory belongs to the whole process, so it is put back before the checks and
    // before the scratch directory goes away.
    fs::current_path(dir.Path());
    CPosixPlatformServices platform;
    const std::string strWorking = platform.GetWorkingDirectory();
    fs::current_path(old);

    EXPECT_EQ(strWorking, dir.PathText());
    EXPECT_EQ(platform.PathSeparator(), '/');
}

TEST(PosixPlatformServices, OwnVersionIsLaidOutAsAVersionResource)
{
    CPosixPlatformServices platform;
    const ProgramVersionInfo info = platform.GetOwnVersion();
    EXPECT_TRUE(info.bFound);
    EXPECT_EQ(info.strProductName, "Firmlift");
    EXPECT_NE(info.dwProductVersionMS, 0u);
    EXPECT_EQ(info.dwProductVersionLS & 0xFFFFu, 0u);   // no build number
}

TEST(PosixPlatformServices, ReadMeViewerGetsTheFileNameAsOneUntouchedArgument)
{
    CScratchDirectory dir;
    const std::string strOut = dir / "argument";
    CPosixPlatformServices platform;
    // The viewer stands in for the real one and writes down the argument it was given.
    platform.SetViewerCommand({"/bin/sh", "-c", "printf '%s' \"$1\" > \"$0\"", strOut});

    const struct {
        const char* pszPath;
        const char* pszSeen;
    } cases[] = {
        {"README.TXT", "README.TXT"},
        {"a b;$(touch pwned)*'\".txt", "a b;$(touch pwned)*'\".txt"},   // no shell in between
        {"-rf", "./-rf"},                                                // never taken for an option
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(platform.ShowReadMe(c.pszPath)) << c.pszPath;
        EXPECT_EQ(ReadWholeFile(strOut), c.pszSeen);
    }
    // The name held a command substitution, and a shell expanding it would have left this file in
    // the working directory.
    EXPECT_FALSE(fs::exists("pwned"));

    platform.SetViewerCommand({"firmlift-no-such-viewer"});
    EXPECT_FALSE(platform.ShowReadMe("README.TXT"));
}

TEST(PosixPlatformServices, SyncToDiskReachesOnlyARealFile)
{
    CScratchDirectory dir;
    CPosixPlatformServices platform;
    // The explicit length of 4 keeps the final zero byte, at which a plain C string would stop.
    const std::string strFile = dir.WriteFile("quorva_flash.tmp", std::string("\x0F\x01\x05\x00", 4));
    EXPECT_TRUE(platform.SyncFileToDisk(strFile));
    EXPECT_FALSE(platform.SyncFileToDisk(dir / "missing.tmp"));
    // A link is never followed: the file it names is not the one that was written.
    fs::create_symlink(strFile, dir.Path() / "link.tmp");
    // The same file synced successfully by its own name above, so the link alone is the reason for
    // this refusal.
    EXPECT_FALSE(platform.SyncFileToDisk(dir / "link.tmp"));
}
