// Paths named in any script reach the files they name: the UTF-8 text the program holds goes
// through the path helpers to the system and back unchanged, and the program's own file calls
// (checksum, profile reader, private files, removal) take such a path. Under wine this is the
// Windows build, where a narrow path would pass through the ANSI code page and lose the letters.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "platform/CPlatformServices.h"
#include "platform/ProfileReader.h"
#include "platform/Sha256.h"
#include "platform/Utf8Path.h"
#include "session/CQuorvaFile.h"
#include "support/CScratchDirectory.h"

namespace {

// Folder and user names outside any one ANSI code page, one script each, and one with a
// character beyond the 16-bit plane (a surrogate pair on Windows).
const char* const kNames[] = {
    "\xD0\x9F\xD1\x80\xD0\xBE\xD1\x88\xD0\xB8\xD0\xB2\xD0\xBA\xD0\xB0",   // Cyrillic "Proshivka"
    "\xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1 \xCE\xB4",                   // Greek "Omega d"
    "Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 g\xC4\x99\xC5\x9Bl\xC4\x85",        // Polish
    "\xC3\x86r\xC3\xB8 caf\xC3\xA9",                                        // Danish, French
    "\xE6\x97\xA5\xE6\x9C\xAC",                                             // Japanese
    "wave \xF0\x9F\x8C\x8A",                                                // beyond the 16-bit plane
};

// A path inside the scratch folder, as the program holds it: UTF-8.
std::string Utf8PathIn(const CScratchDirectory& dir, const std::string& strName)
{
    return Utf8FromPath(dir.Path() / PathFromUtf8(strName));
}

TEST(Utf8Path, NamesInAnyScriptReachTheFileAndComeBackWhole)
{
    for (const char* pszName : kNames) {
        SCOPED_TRACE(pszName);
        CScratchDirectory dir;
        // A folder of that name with a file in it, made through the helpers.
        const std::string strFolder = Utf8PathIn(dir, pszName);
        std::error_code error;
        ASSERT_TRUE(std::filesystem::create_directory(PathFromUtf8(strFolder), error)) << error.message();
        const std::string strFile = Utf8FromPath(PathFromUtf8(strFolder) / PathFromUtf8(std::string(pszName) + ".txt"));
        {
            std::ofstream out(PathFromUtf8(strFile), std::ios::binary);
            out << "abc";
            ASSERT_TRUE(out.good());
        }

        // The system lists the folder under the very name given, and its path reads back as given.
        std::vector<std::string> listed;
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
            listed.push_back(Utf8FromPath(entry.path().filename()));
        }
        EXPECT_EQ(listed, std::vector<std::string>{pszName});
        EXPECT_EQ(Utf8FromPath(PathFromUtf8(strFolder)), strFolder);

        // The program's file calls take the UTF-8 path.
        EXPECT_EQ(FileSha256Hex(strFile), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
        std::filebuf file;
        EXPECT_TRUE(CPlatformServices::OpenPrivateFileForReadingPortable(strFile, file));
        file.close();
        EXPECT_TRUE(CQuorvaFile::Remove(strFile));
        EXPECT_FALSE(std::filesystem::exists(PathFromUtf8(strFile), error));
    }
}

TEST(Utf8Path, SetupFileInAFolderOfAnyScriptIsRead)
{
    for (const char* pszName : kNames) {
        SCOPED_TRACE(pszName);
        CScratchDirectory dir;
        const std::string strFolder = Utf8PathIn(dir, pszName);
        std::error_code error;
        ASSERT_TRUE(std::filesystem::create_directory(PathFromUtf8(strFolder), error));
        const std::string strSetup = Utf8FromPath(PathFromUtf8(strFolder) / "setup.ini");
        std::filebuf file;
        ASSERT_TRUE(CPlatformServices::CreatePrivateFilePortable(strSetup, file));
        const std::string strText = "[Setup]\r\nVersion=16.31\r\nFile=firmware.hex\r\n";
        file.sputn(strText.data(), static_cast<std::streamsize>(strText.size()));
        file.close();
        EXPECT_EQ(CProfileReader::ReadString("Setup", "Version", "", strSetup), "16.31");
        EXPECT_EQ(CProfileReader::LoadFile(strSetup), strText);
    }
}

} // namespace
