/*
 * Checks how ReadSetupFile turns the text of setup.ini into session values, and what the session
 * holds when the file offers nothing usable. A test puts the file in place first, then constructs
 * a CFirmliftApp, calls ReadSetupFile and compares the session's public members. ExpectDefaults
 * covers the full set of defaults for missing or unreadable files, while Describe reduces one
 * setting to text so that a single table can cover the parsing rules.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "SetupFileFixture.h"

using namespace std::string_literals;

namespace {

// The separator the platform puts between the working directory and a file name.
const std::string kSep(1, CTestPlatformServices().PathSeparator());

// What a setup file without any usable key leaves in the session.
void ExpectDefaults(const CFirmliftApp& app, const std::string& strWorkingDir, const std::string& strWhat)
{
    // The checks are non-fatal and carry strWhat, so one bad input reports all its wrong members
    // together with the name of the case.
    EXPECT_EQ(app.m_strUnit, "Keelmark") << strWhat;
    // The default version texts hold no digits, so their numeric parts are 0, the same result as
    // an explicit Version=xx.xx in the table below.
    EXPECT_EQ(app.m_strVersion, "xx.xx") << strWhat;
    EXPECT_EQ(app.m_nVersionMajor, 0) << strWhat;
    EXPECT_EQ(app.m_nVersionMinor, 0) << strWhat;
    EXPECT_EQ(app.m_strBootVersion, "x.xx") << strWhat;
    EXPECT_EQ(app.m_nBootMajor, 0) << strWhat;
    EXPECT_EQ(app.m_nBootMinor, 0) << strWhat;
    EXPECT_EQ(app.m_strFirmwareFile, strWorkingDir + kSep + "os.a0") << strWhat;
    EXPECT_EQ(app.m_bVariation101, 0) << strWhat;
    EXPECT_EQ(app.m_bLoadBootCode, 0) << strWhat;
    EXPECT_EQ(app.m_strDefaultRate, "115200") << strWhat;
    EXPECT_EQ(app.m_nBaudRate, 115200) << strWhat;
    EXPECT_EQ(app.m_nCommTimeout, 2000) << strWhat;
    EXPECT_EQ(app.m_strAccessWord, "MARLINS!") << strWhat;
}

// One setup value as the session holds it, for the table below.
enum SetupField { FIELD_UNIT, FIELD_VERSION, FIELD_BOOT, FIELD_FILE, FIELD_VARIATION, FIELD_LOAD_BOOT, FIELD_RATE, FIELD_TIMEOUT, FIELD_ACCESS_WORD };

// Joins the stored text and the numbers parsed from it with a bar, so one comparison covers both:
// Version=16.3 gives "16.3|16|3". A wrong number cannot hide behind a correct text.
std::string Describe(const CFirmliftApp& app, SetupField eField)
{
    switch (eField) {
    case FIELD_UNIT: return app.m_strUnit;
    case FIELD_VERSION:
        return app.m_strVersion + "|" + std::to_string(app.m_nVersionMajor) + "|" + std::to_string(app.m_nVersionMinor);
    case FIELD_BOOT:
        return app.m_strBootVersion + "|" + std::to_string(app.m_nBootMajor) + "|" + std::to_string(app.m_nBootMinor);
    case FIELD_FILE: return app.m_strFirmwareFile;
    case FIELD_VARIATION: return std::to_string(app.m_bVariation101);
    case FIELD_LOAD_BOOT: return std::to_string(app.m_bLoadBootCode);
    case FIELD_RATE: return app.m_strDefaultRate + "|" + std::to_string(app.m_nBaudRate);
    case FIELD_TIMEOUT: return std::to_string(app.m_nCommTimeout);
    case FIELD_ACCESS_WORD: return app.m_strAccessWord;
    }
    // Reached only by a value outside the enumeration; it keeps a return on every path.
    return "";
}

} // namespace

TEST_F(SetupFileFixture, MissingSetupFileGivesEveryDefault)
{
    CFirmliftApp app;
    app.ReadSetupFile();
    ExpectDefaults(app, m_dir.PathText(), "no setup.ini");
    // The file looked for is setup.ini in the working directory.
    ASSERT_FALSE(m_platform.m_profilePaths.empty());
    // The platform object records the profile paths it was asked for, so this proves where the
    // lookup went and not just that defaults came out.
    EXPECT_EQ(m_platform.m_profilePaths.front(), m_dir / "setup.ini");
}

TEST_F(SetupFileFixture, SetupValuesFollowTheirParsingRules)
{
    const std::string strDir = m_dir.PathText();
    // Longer than the 79 characters kept, so the cut shows in both the unit and the file name. For
    // the file name the limit applies before the directory is put in front.
    const std::string strLong(100, 'k');
    // Some results follow from arithmetic. Version=300.257 keeps 300 - 256 = 44 and 257 - 256 = 1,
    // and -1 has the low byte 255. A rate too large for an int stops at 2147483647. A rate without
    // leading digits becomes 0 while its text is kept, unlike a timeout, which returns to 2000.
    // Variation must match 101 as a whole once outer blanks are gone, so 1010 gives 0.
    const struct {
        std::string body;   // lines of the Setup section
        SetupField eField;
        std::string expected;
    } cases[] = {
        {"Unit=Keelmark Sentinel", FIELD_UNIT, "Keelmark Sentinel"},
        {"Unit=" + strLong, FIELD_UNIT, std::string(79, 'k')},   // at most 79 characters kept
        {"Version=16.31", FIELD_VERSION, "16.31|16|31"},
        {"Version=16.3", FIELD_VERSION, "16.3|16|3"},             // the minor part is a plain integer
        {"Version=51.3", FIELD_VERSION, "51.3|51|3"},
        {"Version=50.40", FIELD_VERSION, "50.40|50|40"},
        {"Version=xx.xx", FIELD_VERSION, "xx.xx|0|0"},
        {"Version=16", FIELD_VERSION, "16|0|0"},                  // one integer is not enough
        {"Version=16 .3", FIELD_VERSION, "16 .3|0|0"},            // the dot must follow directly
        {"Version=16. 3x", FIELD_VERSION, "16. 3x|16|3"},         // blanks before a number, text after it
        {"Version=300.257", FIELD_VERSION, "300.257|44|1"},       // low 8 bits of each part
        {"Version=-1.2", FIELD_VERSION, "-1.2|255|2"},
        {"Version=99999999999.5", FIELD_VERSION, "99999999999.5|255|5"},
        {"version=8.1", FIELD_VERSION, "8.1|8|1"},                // key case does not matter
        {"BootVersion=5.07", FIELD_BOOT, "5.07|5|7"},
        {"BootVersion=x.xx", FIELD_BOOT, "x.xx|0|0"},
        {"File=image 16.31.a0", FIELD_FILE, strDir + kSep + "image 16.31.a0"},
        {"File=" + strLong, FIELD_FILE, strDir + kSep + std::string(79, 'k')},
        {"Variation=101", FIELD_VARIATION, "1"},
        {"Variation= 101 ", FIELD_VARIATION, "1"},
        {"Variation=1010", FIELD_VARIATION, "0"},
        {"Variation=101x", FIELD_VARIATION, "0"},
        {"Variation=1210", FIELD_VARIATION, "0"},
        {"LoadBootCode=yes", FIELD_LOAD_BOOT, "1"},
        {"LoadBootCode=Yes", FIELD_LOAD_BOOT, "1"},
        {"LoadBootCode=YES", FIELD_LOAD_BOOT, "1"},
        {"LoadBootCode=\"yes\"", FIELD_LOAD_BOOT, "1"},           // quotes go as the profile call drops them
        {"LoadBootCode=Y", FIELD_LOAD_BOOT, "0"},
        {"LoadBootCode=yes please", FIELD_LOAD_BOOT, "0"},
        {"LoadBootCode=No", FIELD_LOAD_BOOT, "0"},
        {"Default Rate=19200", FIELD_RATE, "19200|19200"},
        {"Default Rate=abc", FIELD_RATE, "abc|0"},
        {"Default Rate=19200x", FIELD_RATE, "19200x|19200"},
        {"Default Rate=+9600", FIELD_RATE, "+9600|9600"},
        {"Default Rate=99999999999", FIELD_RATE, "99999999999|2147483647"},
        {"DEFAULT RATE = 38400", FIELD_RATE, "38400|38400"},
        {"Comm Timeout=500", FIELD_TIMEOUT, "500"},
        {"Comm Timeout=750ms", FIELD_TIMEOUT, "750"},
        {"Comm Timeout=abc", FIELD_TIMEOUT, "2000"},              // not a number, 0 or negative:
        {"Comm Timeout=0", FIELD_TIMEOUT, "2000"},                // the default, never a wait that
        {"Comm Timeout= -0", FIELD_TIMEOUT, "2000"},              // never ends or fails at once
        {"Comm Timeout=", FIELD_TIMEOUT, "2000"},
        {"Comm Timeout=-1", FIELD_TIMEOUT, "2000"},
        {"Comm Timeout=1", FIELD_TIMEOUT, "1"},
        {"AccessWord=OPENUP!1", FIELD_ACCESS_WORD, "OPENUP!1"},
        {"accessword = Marlins! ", FIELD_ACCESS_WORD, "Marlins!"},   // kept as written, case included
        {"AccessWord=", FIELD_ACCESS_WORD, "MARLINS!"},           // an empty word counts as missing
    };
    for (const auto& c : cases) {
        // These lines end in CR LF while the full file below uses LF alone; neither ending may
        // leak into a value.
        WriteSetup("[Setup]\r\n" + c.body + "\r\n");
        // A new session for each row is essential: flags already set survive a later read, so a
        // reused one would carry a 1 from LoadBootCode=yes into the rows that expect 0.
        CFirmliftApp app;
        app.ReadSetupFile();
        EXPECT_EQ(Describe(app, c.eField), c.expected) << c.body;
    }
}

TEST_F(SetupFileFixture, FullSetupFileFillsTheSession)
{
    // The leading comment line must be skipped without hiding the section after it.
    // BootVersion=5.07 also shows that a leading zero is harmless: the minor part is 7.
    WriteSetup("; shipped with the image\n"
               "[Setup]\n"
               "Unit=Keelmark\nVersion=16.31\nBootVersion=5.07\nFile=quorva.a0\n"
               "Variation=101\nLoadBootCode=yes\nDefault Rate=9600\nComm Timeout=3000\n");
    CFirmliftApp app;
    app.ReadSetupFile();
    EXPECT_EQ(app.m_strVersion, "16.31");
    EXPECT_EQ(app.m_nVersionMajor, 16);
    EXPECT_EQ(app.m_nVersionMinor, 31);
    EXPECT_EQ(app.m_nBootMajor, 5);
    EXPECT_EQ(app.m_nBootMinor, 7);
    EXPECT_EQ(app.m_strFirmwareFile, m_dir / "quorva.a0");
    EXPECT_EQ(app.m_bVariation101, 1);
    EXPECT_EQ(app.m_bLoadBootCode, 1);
    EXPECT_EQ(app.m_nBaudRate, 9600);
    EXPECT_EQ(app.m_nCommTimeout, 3000);
}

TEST_F(SetupFileFixture, FlagsSetBeforeStayWhenTheSetupFileLeavesThemOff)
{
    // On a new session both of these values give 0, as the table above shows. Here they must leave
    // the 1 alone: reading the file can switch a flag on but does not switch it off.
    WriteSetup("[Setup]\nVariation=1210\nLoadBootCode=No\n");
    CFirmliftApp app;
    app.m_bLoadBootCode = 1;
    app.m_bVariation101 = 1;
    app.ReadSetupFile();
    EXPECT_EQ(app.m_bLoadBootCode, 1);
    EXPECT_EQ(app.m_bVariation101, 1);
}

TEST_F(SetupFileFixture, UnreadableSetupFilesGiveDefaultsWithoutFailing)
{
    // A fixed seed yields the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(4711);
    std::string strGarbage(100000, '\0');
    for (char& c : strGarbage) c = static_cast<char>(random() & 0xFF);

    // The s suffix on the case with NUL bytes in the keys matters: built from a plain literal, the
    // string would end at "Un" and the rest would never reach the file. The other cases offer
    // well-formed keys in the wrong section or before any section, which must be ignored just like
    // noise.
    const struct {
        const char* pszWhat;
        std::string bytes;
    } cases[] = {
        {"binary garbage", strGarbage},
        {"NUL bytes", std::string(50000, '\0')},
        {"NUL bytes in the keys", "[Setup]\nUn\0it=A\nVer\0sion=1.2\n"s},
        {"very long lines", std::string(300000, 'V') + "=1.2\n[Setup]" + std::string(100000, ' ') + "x\n"},
        {"no Setup section", "[Settings]\nUnit=A\nVersion=16.31\nDefault Rate=9600\n"},
        {"keys before any section", "Unit=A\nVersion=16.31\nDefault Rate=9600\n"},
        {"empty file", ""},
    };
    for (const auto& c : cases) {
        // Replaces the file of the previous case, so the cases do not add up.
        WriteSetup(c.bytes);
        CFirmliftApp app;
        app.ReadSetupFile();
        ExpectDefaults(app, m_dir.PathText(), c.pszWhat);
    }

    // A directory in place of the file reads as a missing file.
    std::filesystem::remove(m_dir.Path() / "setup.ini");
    // The file left by the last case has to be gone by now, because create_directory cannot
    // replace a regular file.
    std::filesystem::create_directory(m_dir.Path() / "setup.ini");
    CFirmliftApp app;
    app.ReadSetupFile();
    ExpectDefaults(app, m_dir.PathText(), "directory");
}
