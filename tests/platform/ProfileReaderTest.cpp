/*
 * Checks the lookup of values in INI text, from the bare search up to reading whole files.
 * FindValue and ParseInt are tried on strings in memory; ReadString and ReadInt are tried on files
 * in a scratch directory, where a default value and a length limit come into play. FindValue keeps
 * a missing key apart from an empty value, and the default depends on that difference. The last
 * test feeds in noise, overlong lines and an oversized file, which must give the default or the
 * value that is still readable.
 */
#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <random>
#include <string>

#include "platform/ProfileReader.h"
#include "support/CScratchDirectory.h"

using namespace std::string_literals;

// nullopt means the key was not found, "" that it is there without a value. Blanks around the
// value go first, then one pair of matching quotes, so blanks inside the quotes survive. The
// search stays within the first section of that name: a key that stands only in a second [Setup]
// is not found.
TEST(ProfileReader, FindsValuesAsTheWindowsProfileCallsDo)
{
    const struct {
        // A std::string, because two rows hold a zero byte. Their s suffix takes the length from
        // the literal; a plain literal would end at that byte and the rest of the row would be
        // lost.
        std::string text;
        const char* pszKey;
        std::optional<std::string> expected;
    } cases[] = {
        {"[Setup]\nVersion=16.31\n", "Version", "16.31"},
        {"[setup]\nVERSION=1.2\n", "Version", "1.2"},                            // case of section and key
        {"  [ Setup ]  \n  Default Rate  =  19200  \n", "Default Rate", "19200"}, // blanks around everything
        {"[Setup]\n\tUnit\t=\tKeel mark\t\n", "Unit", "Keel mark"},               // inner blanks stay
        {"[Setup]\r\nUnit=A\r\nFile=b.a0\r\n", "File", "b.a0"},                   // CR LF line ends
        {"[Setup]\rUnit=A\rFile=c.a0", "File", "c.a0"},                           // CR alone, no final line end
        {"[Setup]\nUnit=\"Keel mark\"\n", "Unit", "Keel mark"},                   // double quotes stripped
        {"[Setup]\nUnit='Keel'\n", "Unit", "Keel"},                               // single quotes stripped
        {"[Setup]\nUnit=\"Keel'\n", "Unit", "\"Keel'"},                           // unmatched quotes kept
        {"[Setup]\nUnit=\"\n", "Unit", "\""},                                     // a lone quote kept
        {"[Setup]\nUnit=  \"  A  \"  \n", "Unit", "  A  "},                       // blanks inside quotes kept
        {"[Setup]\nUnit=\n", "Unit", ""},                                         // present but empty
        {"[Setup]\nFile=a=b\n", "File", "a=b"},                                   // first '=' splits
        {"[Setup]\nUnit=A\nUnit=B\n", "Unit", "A"},                               // first key wins
        {"[Setup]\nX=1\n[Other]\nUnit=B\n[Setup]\nUnit=C\n", "Unit", std::nullopt}, // first section only
        {"[Other]\nUnit=B\n[SETUP]\nUnit=C\n", "Unit", "C"},
        {"Unit=A\n[Setup]\n", "Unit", std::nullopt},                              // key before any section
        {"Unit=A\n", "Unit", std::nullopt},                                       // no section at all
        {"[Setup]\nUnit\n", "Unit", std::nullopt},                                // line without '='
        {"[Setup]\n; Unit=A\n", "Unit", std::nullopt},                            // comment
        {"[Setup]\nUnit=ab\0cd\n"s, "Unit", "ab"},                                // value ends at NUL
        {"[Setup]\nUn\0it=ab\n"s, "Unit", std::nullopt},                          // NUL in a key
        {"\xEF\xBB\xBF[Setup]\nUnit=A\n", "Unit", "A"},                           // UTF-8 byte-order mark
        {"[Setup\nUnit=A\n", "Unit", "A"},                                        // unclosed section name
        {"", "Unit", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CProfileReader::FindValue(c.text, "Setup", c.pszKey), c.expected) << c.text;
    }
}

// Reads leading blanks, one sign and then digits up to the first other character, so "2 000" gives
// 2 and "0x10" gives 0. Without digits the result is 0, and a number too large for an int stops at
// the nearest limit instead of wrapping.
TEST(ProfileReader, ConvertsIntegersLikeTheWindowsIntegerCall)
{
    const struct {
        const char* pszValue;
        int nExpected;
    } cases[] = {
        {"2000", 2000},     {"  2000", 2000},  {"+7", 7},   {"-5", -5},  {"12ab", 12}, {"abc", 0},
        {"-", 0},           {"", 0},           {"0x10", 0}, {"2 000", 2},
        {"99999999999", INT_MAX},              {"-99999999999", INT_MIN},
        {"2147483647", INT_MAX},               {"-2147483648", INT_MIN},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CProfileReader::ParseInt(c.pszValue), c.nExpected) << c.pszValue;
    }
}

TEST(ProfileReader, MissingFileSectionOrKeyGivesTheDefault)
{
    CScratchDirectory dir;
    const std::string strIni = dir.WriteFile("setup.ini", "[Setup]\nVersion=16.31\nComm Timeout=500\nEmpty=\n");

    EXPECT_EQ(CProfileReader::ReadString("Setup", "Version", "xx.xx", dir / "nothing.ini"), "xx.xx");
    // Opening a path that is a directory counts as a missing file, not as an error.
    EXPECT_EQ(CProfileReader::ReadString("Setup", "Version", "xx.xx", dir.PathText()), "xx.xx");   // a directory
    EXPECT_EQ(CProfileReader::ReadString("Other", "Version", "xx.xx", strIni), "xx.xx");
    EXPECT_EQ(CProfileReader::ReadString("Setup", "Unit", "Keelmark", strIni), "Keelmark");
    EXPECT_EQ(CProfileReader::ReadString("Setup", "Version", "xx.xx", strIni), "16.31");

    EXPECT_EQ(CProfileReader::ReadInt("Setup", "Comm Timeout", 2000, strIni), 500);
    EXPECT_EQ(CProfileReader::ReadInt("Setup", "Comm Timeout", 2000, dir / "nothing.ini"), 2000);
    EXPECT_EQ(CProfileReader::ReadInt("Setup", "Missing", 2000, strIni), 2000);
    // An empty value gives the default here, although ParseInt turns "" into 0. Reading the
    // integer therefore cannot be just a conversion of whatever text was found.
    EXPECT_EQ(CProfileReader::ReadInt("Setup", "Empty", 2000, strIni), 2000);
}

// Without a limit given, 79 of the 100 characters are kept. A given limit counts characters of the
// result, so 10 yields ten of them and 0 an empty string.
TEST(ProfileReader, KeepsAtMostTheGivenNumberOfCharacters)
{
    CScratchDirectory dir;
    const std::string strLong(100, 'a');
    const std::string strIni = dir.WriteFile("setup.ini", "[Setup]\nUnit=" + strLong + "\nShort=abc\n");

    EXPECT_EQ(CProfileReader::ReadString("Setup", "Unit", "", strIni), std::string(79, 'a'));
    EXPECT_EQ(CProfileReader::ReadString("Setup", "Unit", "", strIni, 10), std::string(10, 'a'));
    EXPECT_EQ(CProfileReader::ReadString("Setup", "Short", "", strIni, 0), "");
    // The limit applies to the default as well: 100 characters passed in come back as 79.
    EXPECT_EQ(CProfileReader::ReadString("Setup", "Missing", strLong, strIni), std::string(79, 'a'));
}

TEST(ProfileReader, HostileFilesGiveDefaultsOrTheirReadableValues)
{
    CScratchDirectory dir;
    // A fixed seed, so the noise is the same on each run and the expected results hold for exactly
    // these bytes.
    std::mt19937 random(12345);
    std::string strGarbage(200000, '\0');
    for (char& c : strGarbage) c = static_cast<char>(random() & 0xFF);

    // One line of 1 MiB. In the row that puts the key after it the value must still be found, so
    // kMaxFileBytes has to stay above this length.
    const std::string strLongLine(1024u * 1024u, 'x');
    // Where a key follows noise or a long line, a line feed comes first so that [Setup] starts a
    // line of its own. The last row fills the bound exactly with blanks, which leaves the section
    // and its key just outside what is read.
    const struct {
        const char* pszName;
        std::string bytes;
        const char* pszExpected;
    } cases[] = {
        {"garbage", strGarbage, "default"},
        {"nuls", std::string(100000, '\0'), "default"},
        {"long line without end", strLongLine, "default"},
        {"long line, then the key", strLongLine + "\n[Setup]\nUnit=A\n", "A"},
        {"key after garbage", strGarbage + "\n[Setup]\nUnit=B\n", "B"},
        {"no Setup section", "[Other]\nUnit=C\n", "default"},
        // Past the size bound nothing is read.
        {"key beyond the bound", std::string(CProfileReader::kMaxFileBytes, ' ') + "[Setup]\nUnit=D\n", "default"},
    };
    for (const auto& c : cases) {
        const std::string strPath = dir.WriteFile("setup.ini", c.bytes);
        EXPECT_EQ(CProfileReader::ReadString("Setup", "Unit", "default", strPath), c.pszExpected) << c.pszName;
        // No row sets this key, so the default is due even where Unit is found.
        EXPECT_EQ(CProfileReader::ReadInt("Setup", "Comm Timeout", 2000, strPath), 2000) << c.pszName;
    }
}
