// Saved data bound to its instrument: the owner file beside a temporary backup file, and files
// set aside (never deleted) when they are not to be used now.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include "EngineFixture.h"
#include "engine/SavedDataOwner.h"
#include "engine/SetSavedDataAside.h"
#include "engine/SettingsBeforeUpgrade.h"

namespace {

using SavedDataTest = EngineFixture;

} // namespace

TEST_F(SavedDataTest, OwnerFileNamesTheInstrumentAndTheTime)
{
    m_dir.WriteFile("quorva_flash.tmp", "data");
    std::string strReason;
    ASSERT_TRUE(WriteSavedDataOwner(m_app.m_strCalFilePath, 4471, strReason)) << strReason;
    const SavedDataOwner owner = ReadSavedDataOwner(m_app.m_strCalFilePath);
    EXPECT_EQ(owner.nSerialNumber, 4471);
    ASSERT_EQ(owner.strSavedAt.size(), std::string("2026-12-16 05:20 UTC").size()) << owner.strSavedAt;
    EXPECT_EQ(DescribeSavedDataOwner(owner),
              "It was saved from the instrument with serial number 4471, on " + LocalTimeOfSavedAt(owner.strSavedAt) + ".");

    // An instrument that told no serial number (boot firmware): only the time is recorded.
    ASSERT_TRUE(WriteSavedDataOwner(m_app.m_strCalFilePath, -1, strReason)) << strReason;
    EXPECT_FALSE(ReadSavedDataOwner(m_app.m_strCalFilePath).KnowsSerial());
}

// The zone is set through the environment as a POSIX system reads it.
#ifndef _WIN32
TEST_F(SavedDataTest, SavedTimeIsShownOnTheLocalClockWithItsZone)
{
    // The zone of the process, set for the cases and put back after them.
    const char* pszZone = std::getenv("TZ");
    const std::string strZoneBefore = pszZone != nullptr ? pszZone : "";
    const struct {
        const char* pszZone;
        const char* pszSavedAt;
        const char* pszShown;
    } cases[] = {
        {"UTC0", "2026-12-16 05:20 UTC", "2026-12-16 05:20 UTC"},
        {"CET-1", "2026-12-16 05:20 UTC", "2026-12-16 06:20 CET (05:20 UTC)"},
        {"CET-1CEST,M3.5.0,M10.5.0/3", "2026-07-01 23:30 UTC", "2026-07-02 01:30 CEST (23:30 UTC)"},
        {"EST5", "2026-01-01 03:00 UTC", "2025-12-31 22:00 EST (03:00 UTC)"},
        {"EST5", "2024-02-29 12:00 UTC", "2024-02-29 07:00 EST (12:00 UTC)"},
        // Not a time an owner file writes: shown as it stands.
        {"CET-1", "2026-13-01 10:00 UTC", "2026-13-01 10:00 UTC"},
        {"CET-1", "2026-12-01 10:00", "2026-12-01 10:00"},
        {"CET-1", "yesterday", "yesterday"},
    };
    for (const auto& c : cases) {
        setenv("TZ", c.pszZone, 1);
        tzset();
        EXPECT_EQ(LocalTimeOfSavedAt(c.pszSavedAt), c.pszShown) << c.pszZone << " " << c.pszSavedAt;
    }
    if (pszZone != nullptr) setenv("TZ", strZoneBefore.c_str(), 1);
    else unsetenv("TZ");
    tzset();
}
#endif

TEST_F(SavedDataTest, OwnerFileThatIsDamagedOrForeignTellsNothing)
{
    const struct {
        const char* pszWhat;
        std::string strText;
        int32_t nSerial;
        std::string strSavedAt;
    } cases[] = {
        {"no owner file (written by an earlier version)", "NONE", -1, ""},
        {"empty", "", -1, ""},
        {"serial with letters", "Serial Number=44x1\nSaved=2026-12-01 10:00 UTC\n", -1, "2026-12-01 10:00 UTC"},
        {"serial beyond nine digits", "Serial Number=1234567890\n", -1, ""},
        {"carriage returns", "Serial Number=17\r\nSaved=2026-12-01 10:00 UTC\r\n", 17, "2026-12-01 10:00 UTC"},
        {"control characters in the time", "Saved=2026\x1b[2J\n", -1, ""},
        {"longer than any owner file", std::string(300, 'S'), -1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        std::filesystem::remove(m_app.m_strCalFilePath + ".id");
        if (c.strText != "NONE") m_dir.WriteFile("quorva_flash.tmp.id", c.strText);
        const SavedDataOwner owner = ReadSavedDataOwner(m_app.m_strCalFilePath);
        EXPECT_EQ(owner.nSerialNumber, c.nSerial);
        EXPECT_EQ(owner.strSavedAt, c.strSavedAt);
    }
    EXPECT_EQ(DescribeSavedDataOwner(SavedDataOwner{}),
              "It was saved from an instrument whose serial number was not recorded, at a time not recorded.");
}

TEST_F(SavedDataTest, SetAsideNeverOverwritesAndTheOwnInstrumentClaimsItsDataBack)
{
    // Two backups of instrument 4471 set aside in turn: both kept, under different names, each
    // with its owner file.
    std::string strReason;
    for (const char* pszData : {"first", "second"}) {
        m_dir.WriteFile("quorva_flash.tmp", pszData);
        ASSERT_TRUE(WriteSavedDataOwner(m_app.m_strCalFilePath, 4471, strReason));
        std::string strNewPath;
        ASSERT_TRUE(SetSavedDataAside(m_app.m_strCalFilePath, SET_ASIDE_FOREIGN, 4471, strNewPath, strReason))
            << strReason;
        EXPECT_FALSE(Exists(m_app.m_strCalFilePath));
        EXPECT_TRUE(Exists(strNewPath + ".id"));
    }
    EXPECT_EQ(m_dir.NamesStartingWith("quorva_flash.tmp.sn4471"),
              (std::vector<std::string>{"quorva_flash.tmp.sn4471", "quorva_flash.tmp.sn4471-2",
                                        "quorva_flash.tmp.sn4471-2.id", "quorva_flash.tmp.sn4471.id"}));

    // Another instrument claims nothing; 4471 gets its newest file back under the usual name,
    // but never over a file that is there.
    std::filesystem::last_write_time(m_dir / "quorva_flash.tmp.sn4471",
                                     std::filesystem::last_write_time(m_dir / "quorva_flash.tmp.sn4471-2") -
                                         std::chrono::hours(1));
    EXPECT_FALSE(ClaimSetAsideData(m_app.m_strCalFilePath, 9999));
    m_dir.WriteFile("quorva_flash.tmp", "present");
    EXPECT_FALSE(ClaimSetAsideData(m_app.m_strCalFilePath, 4471));
    std::filesystem::remove(m_app.m_strCalFilePath);
    EXPECT_TRUE(ClaimSetAsideData(m_app.m_strCalFilePath, 4471));
    const std::vector<uint8_t> bytes = Bytes(m_app.m_strCalFilePath);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "second");
    EXPECT_EQ(ReadSavedDataOwner(m_app.m_strCalFilePath).nSerialNumber, 4471);

    // A declined file goes to a name of its own with the time.
    std::string strKept;
    ASSERT_TRUE(SetSavedDataAside(m_app.m_strCalFilePath, SET_ASIDE_KEPT, -1, strKept, strReason));
    EXPECT_EQ(strKept.rfind(m_app.m_strCalFilePath + ".kept-", 0), 0u) << strKept;
    EXPECT_TRUE(Exists(strKept + ".id"));
}

TEST_F(SavedDataTest, OwnerFileKeepsTheSettingsBeforeTheUpgradeOnlyWholeAndTakeable)
{
    m_dir.WriteFile("quorva_flash.tmp", "data");
    std::string strReason;
    const LineSettings user{9600, 2, 0};
    ASSERT_TRUE(WriteSavedDataOwner(m_app.m_strCalFilePath, 4471, strReason, 115200, &user)) << strReason;
    SavedDataOwner owner = ReadSavedDataOwner(m_app.m_strCalFilePath);
    EXPECT_EQ(owner.nBaudRate, 115200) << "the upgrade rate, where an interrupted run leaves it";
    EXPECT_EQ(owner.settingsBefore, user);
    EXPECT_FALSE(owner.bSettingsBeforeUnusable);

    const std::string strOld = "Serial Number=4471\nSaved=2026-12-01 10:00 UTC\nRate=115200\n";
    const struct {
        const char* pszWhat;
        std::string strLines;     // after an older version's three lines
        LineSettings expected;    // rate 0: not known
        bool bUnusable;
    } cases[] = {
        {"written by an earlier version", "", {}, false},
        {"two stop bits, odd parity", "Rate Before Upgrade=19200\nParity Before Upgrade=1\nStop Bits Before Upgrade=2\n",
         {19200, 1, 2}, false},
        {"a line missing", "Rate Before Upgrade=19200\nParity Before Upgrade=1\n", {}, true},
        {"a rate the instrument has no digit for", "Rate Before Upgrade=600\nParity Before Upgrade=0\nStop Bits Before Upgrade=0\n",
         {}, true},
        {"a parity code beyond space", "Rate Before Upgrade=9600\nParity Before Upgrade=7\nStop Bits Before Upgrade=0\n",
         {}, true},
        {"one and a half stop bits", "Rate Before Upgrade=9600\nParity Before Upgrade=0\nStop Bits Before Upgrade=1\n",
         {}, true},
        {"digits beyond a code", "Rate Before Upgrade=9600\nParity Before Upgrade=00\nStop Bits Before Upgrade=0\n",
         {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        m_dir.WriteFile("quorva_flash.tmp.id", strOld + c.strLines);
        owner = ReadSavedDataOwner(m_app.m_strCalFilePath);
        EXPECT_EQ(owner.nSerialNumber, 4471);
        EXPECT_EQ(owner.settingsBefore, c.expected);
        EXPECT_EQ(owner.bSettingsBeforeUnusable, c.bUnusable);
    }
}

TEST_F(SavedDataTest, SavedDataOfAnEarlierRunDecideTheSettingsBeforeTheUpgrade)
{
    m_dir.WriteFile("quorva_flash.tmp", "data");
    m_dir.WriteFile("quorva_xform.tmp", "matrix");
    std::string strReason;
    const LineSettings user{9600, 2, 0};
    const LineSettings found{115200, 2, 0};   // where the cut left the instrument
    ASSERT_TRUE(WriteSavedDataOwner(m_app.m_strCalFilePath, 4471, strReason, 115200, &user)) << strReason;
    ASSERT_TRUE(WriteSavedDataOwner(m_app.m_strXformFilePath, 4471, strReason, 115200)) << strReason;

    // Taken data tell the settings; this run's connection no longer changes them, nor do later
    // data without any; and a new owner file of this run carries them on.
    SettingsBeforeUpgrade before;
    NoteConnectedSettings(before, found);
    EXPECT_EQ(*SettingsToRecord(&before), found);
    TakeSettingsOfSavedData(before, m_app.m_strCalFilePath);
    TakeSettingsOfSavedData(before, m_app.m_strXformFilePath);
    NoteConnectedSettings(before, found);
    EXPECT_EQ(before.eSource, SETTINGS_SAVED_DATA);
    EXPECT_EQ(before.line, user);
    ASSERT_NE(SettingsToRecord(&before), nullptr);
    EXPECT_EQ(*SettingsToRecord(&before), user);

    // Data of an earlier version first: the settings cannot be told, and none are recorded
    // anew, so that the settings this run found never pass for the user's.
    SettingsBeforeUpgrade older;
    NoteConnectedSettings(older, found);
    TakeSettingsOfSavedData(older, m_app.m_strXformFilePath);
    TakeSettingsOfSavedData(older, m_app.m_strCalFilePath);
    EXPECT_EQ(older.eSource, SETTINGS_NOT_RECORDED);
    EXPECT_EQ(SettingsToRecord(&older), nullptr);
}

TEST_F(SavedDataTest, OwnerFileKeepsTheFirmwareBeforeTheFirstRunForTheRunsAfterIt)
{
    m_dir.WriteFile("quorva_flash.tmp", "data");
    std::string strReason;
    const LineSettings user{9600, 0, 0};
    // The first run records the version it found; a run that takes its data finds what the cut
    // left (16.31 here) and records the first run's version on, never its own.
    ASSERT_TRUE(WriteSavedDataOwner(m_app.m_strCalFilePath, 4471, strReason, 115200, &user, "16.05")) << strReason;
    EXPECT_EQ(ReadSavedDataOwner(m_app.m_strCalFilePath).strFirmwareBefore, "16.05");
    SettingsBeforeUpgrade before;
    EXPECT_EQ(FirmwareToRecord(&before, "16.31"), "16.31");
    TakeSettingsOfSavedData(before, m_app.m_strCalFilePath);
    EXPECT_EQ(FirmwareToRecord(&before, "16.31"), "16.05");
    EXPECT_EQ(before.nSerialOfSavedData, 4471);
    EXPECT_EQ(FirmwareToRecord(nullptr, "16.31"), "16.31");

    // Only a version of the instrument's own shape is taken from the file (it is shown and put
    // into the result); an older owner file without the line records none.
    const std::string strOld = "Serial Number=4471\nSaved=2026-12-01 10:00 UTC\nRate=115200\n";
    const struct {
        const char* pszLine;
        const char* pszExpected;
    } cases[] = {
        {"", ""},
        {"Firmware Before Upgrade=16.05\n", "16.05"},
        {"Firmware Before Upgrade=8.31\r\n", "8.31"},
        {"Firmware Before Upgrade=16\n", ""},
        {"Firmware Before Upgrade=16.05.1\n", ""},
        {"Firmware Before Upgrade=.05\n", ""},
        {"Firmware Before Upgrade=16.x5\n", ""},
        {"Firmware Before Upgrade=1234.567\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszLine);
        m_dir.WriteFile("quorva_flash.tmp.id", strOld + c.pszLine);
        const SavedDataOwner owner = ReadSavedDataOwner(m_app.m_strCalFilePath);
        EXPECT_EQ(owner.strFirmwareBefore, c.pszExpected);
        EXPECT_EQ(owner.nSerialNumber, 4471);
    }
}
