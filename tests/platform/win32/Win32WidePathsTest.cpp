// The Windows services with folders and user names outside the ANSI code page (under wine in
// CI, whose code page is 1252): the wide calls at the boundary give and take the program's UTF-8.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <windows.h>

#include "platform/CFileLock.h"
#include "platform/Utf8Path.h"
#include "platform/win32/CWin32PlatformServices.h"
#include "platform/win32/WideText.h"
#include "support/CScratchDirectory.h"

namespace {

// A Cyrillic folder name ("Proshivka") and a user name with accents ("Zoe Bjork").
const std::string kCyrillicName = "\xD0\x9F\xD1\x80\xD0\xBE\xD1\x88\xD0\xB8\xD0\xB2\xD0\xBA\xD0\xB0";
const std::string kAccentedName = "Zo\xC3\xAB Bj\xC3\xB6rk";

// A folder of the given name in the scratch folder, as UTF-8.
std::string MakeFolder(const CScratchDirectory& dir, const std::string& strName)
{
    const std::filesystem::path path = dir.Path() / PathFromUtf8(strName);
    std::filesystem::create_directories(path);
    return Utf8FromPath(path);
}

// Sets a variable of this process's environment (the wide one the system calls read) for one
// test and puts the old value back afterwards.
class CWideVariable {
public:
    CWideVariable(const wchar_t* pszName, const std::string& strValue) : m_pszName(pszName)
    {
        wchar_t szOld[32768];
        const DWORD dwLength = ::GetEnvironmentVariableW(pszName, szOld, 32768);
        m_bHad = dwLength > 0 && dwLength < 32768;
        if (m_bHad) m_strOld.assign(szOld, dwLength);
        ::SetEnvironmentVariableW(pszName, WideFromUtf8(strValue).c_str());
    }
    ~CWideVariable() { ::SetEnvironmentVariableW(m_pszName, m_bHad ? m_strOld.c_str() : nullptr); }
    CWideVariable(const CWideVariable&) = delete;
    CWideVariable& operator=(const CWideVariable&) = delete;

private:
    const wchar_t* m_pszName;
    bool m_bHad = false;
    std::wstring m_strOld;
};

TEST(Win32WidePaths, TextRoundTripsAndInvalidUtf8NamesNoFile)
{
    const struct {
        const char* pszUtf8;
        const wchar_t* pszWide;
    } cases[] = {
        {"C:\\Upgrade", L"C:\\Upgrade"},
        {"\xD0\x9F\xD1\x80\xD0\xBE", L"\x041F\x0440\x043E"},
        {"Zo\xC3\xAB", L"Zo\x00EB"},
        {"\xF0\x9F\x8C\x8A", L"\xD83C\xDF0A"},   // a surrogate pair
        {"", L""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WideFromUtf8(c.pszUtf8), c.pszWide) << c.pszUtf8;
        EXPECT_EQ(Utf8FromWide(c.pszWide), c.pszUtf8) << c.pszUtf8;
    }
    // A byte that is no UTF-8 (a name in the ANSI code page) is no path at all; shown as text,
    // it is the replacement character.
    EXPECT_EQ(WideFromUtf8("Bj\xF6rk"), L"");
    EXPECT_EQ(WideTextFromUtf8("Bj\xF6rk"), L"Bj\xFFFDrk");
}

TEST(Win32WidePaths, SetupAndWorkingFolderOfAnyScript)
{
    CScratchDirectory dir;
    const std::string strFolder = MakeFolder(dir, kCyrillicName);
    const std::string strSetup = strFolder + "\\setup.ini";
    {
        std::ofstream out(PathFromUtf8(strSetup), std::ios::binary);
        out << "[Setup]\r\nVersion=16.31\r\nDefault Rate=9600\r\n";
    }
    CWin32PlatformServices platform;
    EXPECT_EQ(platform.ReadProfileString("Setup", "Version", "", strSetup), "16.31");
    EXPECT_EQ(platform.ReadProfileInt("Setup", "Default Rate", 0, strSetup), 9600);

    wchar_t szOld[MAX_PATH + 1] = {};
    ASSERT_NE(::GetCurrentDirectoryW(MAX_PATH, szOld), 0u);
    ASSERT_TRUE(::SetCurrentDirectoryW(WideFromUtf8(strFolder).c_str()));
    const std::string strWorking = platform.GetWorkingDirectory();
    ::SetCurrentDirectoryW(szOld);
    EXPECT_EQ(strWorking, strFolder);
}

TEST(Win32WidePaths, TemporaryAndDataFoldersOfAUserWithAccents)
{
    CScratchDirectory dir;
    const std::string strProfile = MakeFolder(dir, kAccentedName);
    const std::string strTemp = MakeFolder(dir, kAccentedName + "\\AppData\\Local\\Temp");
    const std::string strLocal = Utf8FromPath(PathFromUtf8(strProfile) / "AppData" / "Local");
    CWideVariable temp(L"TEMP", strTemp);
    CWideVariable tmp(L"TMP", strTemp);
    CWideVariable local(L"LOCALAPPDATA", strLocal);

    CWin32PlatformServices platform;
    EXPECT_EQ(platform.GetTempDirectory(), strTemp + "\\");
    const std::string strData = platform.GetDataDirectory();
    EXPECT_EQ(strData, strLocal + "\\Firmlift");
    std::error_code error;
    EXPECT_TRUE(std::filesystem::is_directory(PathFromUtf8(strData), error));

    // The saved data and the lock of their folder under that name.
    const std::string strSaved = strTemp + "\\quorva_flash.tmp";
    {
        std::ofstream out(PathFromUtf8(strSaved), std::ios::binary);
        out << std::string("\x0F\x01\x05\x00", 4);
    }
    EXPECT_TRUE(platform.SyncFileToDisk(strSaved));
    EXPECT_TRUE(platform.SyncFolderToDisk(strTemp));
    CFileLock lock;
    std::string strReason;
    EXPECT_EQ(lock.Lock(strTemp + "\\firmlift.lock", strReason), CFileLock::FILE_LOCK_TAKEN) << strReason;
    EXPECT_TRUE(std::filesystem::exists(PathFromUtf8(strTemp + "\\firmlift.lock"), error));
}

} // namespace
