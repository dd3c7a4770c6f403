// The Windows platform services against the real system calls (under wine in CI).

#include <gtest/gtest.h>

#include <string>

#include <windows.h>

#include "session/CFirmliftApp.h"
#include "session/CRuntime.h"
#include "platform/win32/CWin32PlatformServices.h"
#include "support/CScratchDirectory.h"

namespace {

TEST(Win32PlatformServices, OwnVersionComesFromTheVersionResource)
{
    // The test program carries a version resource of product version 1.9.0.0.
    CWin32PlatformServices platform;
    const ProgramVersionInfo info = platform.GetOwnVersion();
    ASSERT_TRUE(info.bFound);
    // The high word holds the major number and the low word the minor one: 1.9 is 0x00010009.
    EXPECT_EQ(info.dwProductVersionMS, (1u << 16) | 9u);
    EXPECT_EQ(info.dwProductVersionLS, 0u);
    EXPECT_EQ(info.strProductName, "Firmlift");

    // Through the session: the version text and the title.
    CRuntimeScope scope(nullptr, nullptr, nullptr, &platform);
    CFirmliftApp app;
    app.ReadVersionInfo();
    // The minor number is written with two digits, so 1 and 9 become "1.09" and not "1.9".
    EXPECT_EQ(app.m_strFileVersion, "1.09");
    EXPECT_EQ(app.m_strProductName, "Firmlift");
}

TEST(Win32PlatformServices, FileWithoutVersionResourceGivesNothing)
{
    CScratchDirectory dir;
    const std::string strPath = dir.WriteFile("plain.exe", "not a program");
    // An existing file without the resource and a missing file are both reported through bFound,
    // with the product name left empty in the first case.
    const ProgramVersionInfo info = CWin32PlatformServices::ReadVersionResource(strPath);
    EXPECT_FALSE(info.bFound);
    EXPECT_TRUE(info.strProductName.empty());
    EXPECT_FALSE(CWin32PlatformServices::ReadVersionResource(dir / "missing.exe").bFound);
}

TEST(Win32PlatformServices, ReadMeViewerGetsOneQuotedArgument)
{
    const std::string strNotepad = "C:\\windows\\notepad.exe";
    const struct {
        const char* pszFile;
        const char* pszCommandLine;   // empty: refused
    } cases[] = {
        {"C:\\Upgrade\\README.TXT", "\"C:\\windows\\notepad.exe\" \"C:\\Upgrade\\README.TXT\""},
        {"C:\\Field Kit\\ADCP 16\\README.TXT", "\"C:\\windows\\notepad.exe\" \"C:\\Field Kit\\ADCP 16\\README.TXT\""},
        {"C:\\a&b\\README.TXT", "\"C:\\windows\\notepad.exe\" \"C:\\a&b\\README.TXT\""},
        {"README.TXT\" /p \"x", ""},   // a quote would let the name add arguments
        {"README.TXT\r\ncalc", ""},
        {"", ""},
    };
    // Program and file are each quoted, so spaces stay inside one argument and an ampersand passes
    // through as plain text. A name with a quote or a line break, or an empty one, yields an empty
    // command line.
    for (const auto& c : cases) {
        EXPECT_EQ(CWin32PlatformServices::ViewerCommandLine(strNotepad, c.pszFile), c.pszCommandLine) << c.pszFile;
    }
}

TEST(Win32PlatformServices, DirectoriesAreTheSystems)
{
    CWin32PlatformServices platform;
    const std::string strTemp = platform.GetTempDirectory();
    ASSERT_FALSE(strTemp.empty());
    // The trailing separator lets a file name be appended directly.
    EXPECT_EQ(strTemp.back(), '\\');
    EXPECT_EQ(platform.PathSeparator(), '\\');

    CScratchDirectory dir;
    char szOld[MAX_PATH + 1] = {};
    ASSERT_NE(::GetCurrentDirectoryA(sizeof szOld, szOld), 0u);
    ASSERT_TRUE(::SetCurrentDirectoryA(dir.PathText().c_str()));
    // The service is asked while the scratch folder is current. The old folder is restored before
    // the comparison, since the setting is process-wide and Windows will not remove a folder that
    // is some process's current one.
    const std::string strWorking = platform.GetWorkingDirectory();
    ::SetCurrentDirectoryA(szOld);
    EXPECT_EQ(strWorking, dir.PathText());
}

TEST(Win32PlatformServices, SyncToDiskReachesOnlyARealFile)
{
    CScratchDirectory dir;
    CWin32PlatformServices platform;
    // The length is given because the data ends in a zero byte, which would otherwise be dropped.
    const std::string strFile = dir.WriteFile("quorva_flash.tmp", std::string("\x0F\x01\x05\x00", 4));
    EXPECT_TRUE(platform.SyncFileToDisk(strFile));
    EXPECT_FALSE(platform.SyncFileToDisk(dir / "missing.tmp"));
    EXPECT_FALSE(platform.SyncFileToDisk(dir.PathText()));   // a folder holds no calibration
}

} // namespace
