#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "session/CQuorvaFile.h"
#include "session/CRuntime.h"
#include "support/CScratchDirectory.h"
#include "support/CTestPlatformServices.h"
#include "support/ReadWholeFile.h"

using namespace std::string_literals;

namespace {

// Reads every line with ReadTextLine the way the engine does (IsEOF first), with a bound on
// the number of calls so that a reader that never sees the end fails instead of hanging.
std::vector<std::string> ReadLines(CQuorvaFile& file, size_t nBufferSize)
{
    std::vector<std::string> lines;
    std::vector<char> buffer(nBufferSize);
    for (int nGuard = 0; nGuard < 1000 && !file.IsEOF(); ++nGuard) {
        const size_t n = file.ReadTextLine(buffer.data(), buffer.size());
        lines.emplace_back(buffer.data(), n);
    }
    return lines;
}

} // namespace

TEST(CQuorvaFile, OpenTakesTheLengthAndReadsLinesUpToTheEnd)
{
    CScratchDirectory dir;
    const std::string strPath = dir.WriteFile("image.a0", "S00600004844521B\r\nS9030000FC\nlast");

    for (const unsigned nFlags : {CQuorvaFile::kOpenReadExclusive, CQuorvaFile::kOpenReadShared}) {
        CQuorvaFile file;
        ASSERT_TRUE(file.Open(strPath, nFlags));
        EXPECT_EQ(file.GetLength(), 33u);
        EXPECT_EQ(file.GetPosition(), 0);
        EXPECT_FALSE(file.IsEOF());
        // Lines keep their line feed and any CR; the last line has none.
        const std::vector<std::string> expected = {"S00600004844521B\r\n", "S9030000FC\n", "last"};
        EXPECT_EQ(ReadLines(file, 512), expected);
        EXPECT_TRUE(file.IsEOF());

        // At the end a read stores an empty, terminated text.
        char szBuffer[8];
        std::memset(szBuffer, 'x', sizeof(szBuffer));
        EXPECT_EQ(file.ReadTextLine(szBuffer, sizeof(szBuffer)), 0u);
        EXPECT_STREQ(szBuffer, "");
    }
}

TEST(CQuorvaFile, LineLongerThanTheBufferNeverWritesPastIt)
{
    CScratchDirectory dir;
    CQuorvaFile file;
    ASSERT_TRUE(file.Open(dir.WriteFile("long", "abcdefghijklmnop\nq\n"), CQuorvaFile::kOpenReadExclusive));

    char buffer[12];
    std::memset(buffer, '#', sizeof(buffer));
    EXPECT_EQ(file.ReadTextLine(buffer, 8), 7u);   // room for 7 bytes and the zero
    EXPECT_STREQ(buffer, "abcdefg");
    EXPECT_EQ(std::string(buffer + 8, 4), "####");   // nothing beyond the given size

    // The rest of the line comes with the next calls; nothing is lost.
    EXPECT_EQ(ReadLines(file, 8), (std::vector<std::string>{"hijklmn", "op\n", "q\n"}));

    // A buffer of one byte holds the zero alone; a size of 0 writes nothing at all.
    ASSERT_EQ(file.Seek(0, CQuorvaFile::SEEK_FROM_BEGIN), 0);
    EXPECT_EQ(file.ReadTextLine(buffer, 1), 0u);
    EXPECT_EQ(buffer[0], '\0');
    buffer[0] = '#';
    EXPECT_EQ(file.ReadTextLine(buffer, 0), 0u);
    EXPECT_EQ(buffer[0], '#');
    EXPECT_EQ(file.GetPosition(), 0);
}

TEST(CQuorvaFile, WrittenBytesReadBackExactly)
{
    CScratchDirectory dir;
    const std::string strPath = dir / "quorva_flash.tmp";
    const std::string strData = "CB\0\xff\r\n\x1a tail"s;
    dir.WriteFile("quorva_flash.tmp", "an older and much longer backup file");

    CQuorvaFile writer;
    ASSERT_TRUE(writer.Open(strPath, CQuorvaFile::kOpenCreateWrite));
    EXPECT_EQ(writer.GetLength(), 0u);   // truncated
    EXPECT_TRUE(writer.Write(strData.data(), 4));
    EXPECT_TRUE(writer.Write(strData.data() + 4, strData.size() - 4));
    EXPECT_EQ(writer.GetPosition(), static_cast<int64_t>(strData.size()));
    // Written through at once: the bytes are in the file before it is closed.
    EXPECT_EQ(std::filesystem::file_size(strPath), strData.size());
    writer.Close();

    CQuorvaFile reader;
    ASSERT_TRUE(reader.Open(strPath, CQuorvaFile::kOpenReadExclusive));
    EXPECT_EQ(reader.GetLength(), strData.size());
    EXPECT_FALSE(reader.Write("x", 1));   // not open for writing
    std::string strBack(strData.size() + 5, '\0');
    EXPECT_EQ(reader.Read(strBack.data(), strBack.size()), strData.size());
    strBack.resize(strData.size());
    EXPECT_EQ(strBack, strData);
    EXPECT_TRUE(reader.IsEOF());

    EXPECT_EQ(reader.Seek(-4, CQuorvaFile::SEEK_FROM_END), static_cast<int64_t>(strData.size() - 4));
    EXPECT_FALSE(reader.IsEOF());
    char szTail[8] = {};
    EXPECT_EQ(reader.Read(szTail, 4), 4u);
    EXPECT_STREQ(szTail, "tail");
}

TEST(CQuorvaFile, OpenFailsOnWhatIsNoReadableFile)
{
    CScratchDirectory dir;
    std::filesystem::create_directory(dir.Path() / "folder");
    CQuorvaFile file;
    EXPECT_FALSE(file.Open(dir / "missing.a0", CQuorvaFile::kOpenReadExclusive));
    EXPECT_FALSE(file.Open(dir / "folder", CQuorvaFile::kOpenReadShared));
    EXPECT_FALSE(file.Open(dir / "folder", CQuorvaFile::kOpenCreateWrite));
    EXPECT_FALSE(file.Open(dir / "missing/quorva_xform.tmp", CQuorvaFile::kOpenCreateWrite));
    EXPECT_FALSE(file.Open(dir / "missing.tmp", CQuorvaFile::MODE_WRITE));   // writing without create needs a file

    // A file that is not open reads nothing and is at its end.
    EXPECT_FALSE(file.IsOpen());
    EXPECT_TRUE(file.IsEOF());
    char c = 'x';
    EXPECT_EQ(file.Read(&c, 1), 0u);
    EXPECT_EQ(file.GetPosition(), -1);
}

TEST(CQuorvaFile, FileThatShrinksWhileOpenStillEnds)
{
    CScratchDirectory dir;
    const std::string strPath = dir.WriteFile("image.a0", "line one\nline two\nline three\n");
    CQuorvaFile file;
    ASSERT_TRUE(file.Open(strPath, CQuorvaFile::kOpenReadExclusive));
    std::filesystem::resize_file(strPath, 5);

    const std::vector<std::string> lines = ReadLines(file, 64);
    EXPECT_TRUE(file.IsEOF());
    EXPECT_LE(lines.size(), 2u);
}

TEST(CQuorvaFile, RemoveDeletesTheFile)
{
    CScratchDirectory dir;
    const std::string strPath = dir.WriteFile("quorva_xform.tmp", "matrix");
    EXPECT_TRUE(CQuorvaFile::Remove(strPath));
    EXPECT_FALSE(std::filesystem::exists(strPath));
    EXPECT_FALSE(CQuorvaFile::Remove(strPath));
}

// The backup files' private modes, with and without platform services installed: a link at the
// path is not a backup, creating one replaces the link and leaves its target alone.
TEST(CQuorvaFile, PrivateModesNeverGoThroughALink)
{
    CTestPlatformServices platform;
    for (const bool bPlatform : {false, true}) {
        SCOPED_TRACE(bPlatform ? "platform installed" : "no platform");
        std::optional<CRuntimeScope> scope;
        if (bPlatform) scope.emplace(nullptr, nullptr, nullptr, &platform);

        CScratchDirectory dir;
        const std::string strTarget = dir.WriteFile("target.txt", "untouched");
        const std::string strPath = dir / "quorva_xform.tmp";
        std::error_code ec;
        std::filesystem::create_symlink(strTarget, strPath, ec);
        // Windows gives symbolic links to privileged users only (and wine none at all).
        if (ec) GTEST_SKIP() << "no symbolic links here: " << ec.message();

        CQuorvaFile file;
        EXPECT_FALSE(file.Open(strPath, CQuorvaFile::kOpenPrivateReadShared));
        EXPECT_FALSE(file.Open(strPath, CQuorvaFile::kOpenPrivateReadExclusive));
        EXPECT_FALSE(file.Open(strPath, CQuorvaFile::MODE_WRITE | CQuorvaFile::MODE_PRIVATE));

        ASSERT_TRUE(file.Open(strPath, CQuorvaFile::kOpenPrivateCreateWrite));
        EXPECT_TRUE(file.Write("1 2 3 4\n", 8));
        file.Close();
        EXPECT_FALSE(std::filesystem::is_symlink(strPath));

        ASSERT_TRUE(file.Open(strPath, CQuorvaFile::kOpenPrivateReadExclusive));
        EXPECT_EQ(file.GetLength(), 8u);
        file.Close();
        EXPECT_EQ(ReadWholeFile(strTarget), "untouched");
    }
}
