// The calibration archive on the disk: entries written whole or not at all, read back with every
// file checked, and whatever else an archive folder may hold passed over without harm.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/CCalibrationArchive.h"
#include "engine/CalibrationBackupFormat.h"
#include "session/CRuntime.h"
#include "support/CScratchDirectory.h"
#include "support/CTestPlatformServices.h"

namespace fs = std::filesystem;

namespace {

constexpr int32_t kSerial = 4471;
constexpr const char* kMatrix = "   10000       0       0       0\n       0   10000       0       0\n"
                                "       0       0   10000       0\n       0       0       0   10000\n";

// Platform services that end the program at the nth file created or pushed to the disk: an
// exception stands for the process being killed there, since nothing in the archive catches it.
// With m_bDiskFull, every push to the disk fails instead, as on a full disk.
class CCuttingPlatformServices : public CTestPlatformServices {
public:
    struct CProgramKilled : std::runtime_error {
        CProgramKilled() : std::runtime_error("killed") {}
    };
    bool CreatePrivateFile(const std::string& strPath, std::filebuf& file) override
    {
        Step();
        return CTestPlatformServices::CreatePrivateFile(strPath, file);
    }
    bool SyncFileToDisk(const std::string& strPath) override
    {
        Step();
        if (m_bDiskFull) {
            errno = ENOSPC;
            return false;
        }
        return CTestPlatformServices::SyncFileToDisk(strPath);
    }
    bool SyncFolderToDisk(const std::string& strPath) override
    {
        Step();
        return !m_bDiskFull && CTestPlatformServices::SyncFolderToDisk(strPath);
    }
    int m_nKillAt = 0;   // 0: never
    int m_nSteps = 0;
    bool m_bDiskFull = false;

private:
    void Step()
    {
        if (m_nKillAt != 0 && ++m_nSteps == m_nKillAt) throw CProgramKilled();
    }
};

class CalibrationArchiveTest : public ::testing::Test {
protected:
    CalibrationArchiveTest() : m_scope(nullptr, nullptr, nullptr, &m_platform), m_archive(m_dir / "archive")
    {
        m_platform.m_strWorkingDirectory = m_dir.PathText();
        m_platform.m_strTempDirectory = m_dir.PathText() + "/";
        m_platform.m_nUtcSeconds = 1797411012;   // 2026-12-16 08:50:12 UTC
    }

    static ArchiveEntry Entry(uint8_t nFill)
    {
        ArchiveEntry entry;
        entry.nSerialNumber = kSerial;
        entry.strKind = kEntryKindBackup;
        entry.strPort = "/dev/ttyUSB0";
        entry.strFirmwareBefore = "16.03";
        entry.strImageSha256 = std::string(64, 'a');
        entry.strOutcome = "under way";
        entry.strReadBack = "not yet";
        entry.bCalibration = true;
        const std::vector<uint8_t> tilt(125, nFill);
        AppendCalibrationRecord(entry.calibration, 2, tilt.data(), tilt.size());
        entry.bMatrix = true;
        entry.strMatrix = kMatrix;
        return entry;
    }

    ArchiveEntry Add(uint8_t nFill, int64_t nSeconds)
    {
        ArchiveEntry entry = Entry(nFill);
        entry.nUtcSeconds = nSeconds;
        std::string strReason;
        EXPECT_TRUE(m_archive.AddEntry(entry, strReason)) << strReason;
        return entry;
    }

    std::string EntryPath(const std::string& strName) const { return m_archive.InstrumentFolder(kSerial) + "/" + strName; }

public:   // for the set-up of each case in a table
    CScratchDirectory m_dir;
    CCuttingPlatformServices m_platform;
    CRuntimeScope m_scope;
    CCalibrationArchive m_archive;
};

} // namespace

TEST_F(CalibrationArchiveTest, EntryReadsBackWithEverythingItWasWrittenWith)
{
    const ArchiveEntry written = Add(0x11, 1797411012);
    // A second reading in the same second gets a name of its own, never the first one's.
    const ArchiveEntry second = Add(0x22, 1797411012);
    EXPECT_EQ(written.strName, "20261216T085012Z-backup");
    EXPECT_EQ(second.strName, "20261216T085012Z-backup-2");
    EXPECT_EQ(m_archive.ListEntries(kSerial).names, (std::vector<std::string>{written.strName, second.strName}));
    EXPECT_EQ(m_archive.ListInstruments().names, std::vector<std::string>{"4471"});

    ArchiveEntry read;
    std::string strReason;
    ASSERT_TRUE(m_archive.ReadEntry(kSerial, written.strName, read, strReason)) << strReason;
    EXPECT_EQ(read.calibration, written.calibration);
    EXPECT_EQ(read.strMatrix, kMatrix);
    EXPECT_EQ(read.nUtcSeconds, written.nUtcSeconds);
    EXPECT_EQ(read.strPort, "/dev/ttyUSB0");
    EXPECT_EQ(read.strFirmwareBefore, "16.03");
    EXPECT_EQ(read.strFirmwareAfter, "");
    EXPECT_EQ(read.strImageSha256, written.strImageSha256);
    EXPECT_EQ(read.strReadBack, "not yet");
#ifndef _WIN32
    // The data files are the temporary files' formats, readable by the user alone.
    EXPECT_EQ(fs::status(EntryPath(written.strName) + "/calibration.bin").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
#endif
}

TEST_F(CalibrationArchiveTest, ProgramKilledAtAnyStepOfAnEntryLeavesTheEarlierWholeAndNoHalfEntryListed)
{
    const ArchiveEntry first = Add(0x11, 1797411012);
    // Cut the next entry at every file created and every push to the disk, until one goes through.
    int nCut = 1;
    for (;; ++nCut) {
        SCOPED_TRACE("cut at step " + std::to_string(nCut));
        m_platform.m_nSteps = 0;
        m_platform.m_nKillAt = nCut;
        ArchiveEntry next = Entry(0x33);
        next.nUtcSeconds = 1797411100 + nCut;
        std::string strReason;
        bool bKilled = false;
        try {
            m_archive.AddEntry(next, strReason);
        } catch (const CCuttingPlatformServices::CProgramKilled&) {
            bKilled = true;
        }
        m_platform.m_nKillAt = 0;
        if (!bKilled) break;
        // Whatever is listed reads back whole: the earlier entry always, the cut one only once
        // its folder had its name (every file was on the disk by then).
        const ArchiveListing listing = m_archive.ListEntries(kSerial);
        ASSERT_FALSE(listing.names.empty());
        EXPECT_EQ(listing.names[0], first.strName);
        for (const std::string& strName : listing.names) {
            ArchiveEntry read;
            ASSERT_TRUE(m_archive.ReadEntry(kSerial, strName, read, strReason)) << strReason;
            EXPECT_EQ(read.calibration, strName == first.strName ? first.calibration : next.calibration);
            EXPECT_EQ(read.strMatrix, kMatrix);
        }
        EXPECT_LE(listing.names.size(), nCut < 7 ? 1u : 2u);
    }
    // Three files, each made and pushed to the disk, and the renamed folder pushed: every one
    // of those steps was cut once.
    EXPECT_EQ(nCut, 8);
    // The unfinished folders are passed over with a note, never taken for entries.
    EXPECT_FALSE(m_archive.ListEntries(kSerial).notes.empty());
}

TEST_F(CalibrationArchiveTest, FolderThatCannotTakeAnEntryIsToldAndNothingIsListed)
{
    struct Case {
        const char* pszWhat;
        void (*prepare)(CalibrationArchiveTest&);
        const char* pszReason;
    };
    const Case cases[] = {
        {"the archive is a file",
         [](CalibrationArchiveTest& t) { t.m_dir.WriteFile("archive", "x"); }, "is not a folder"},
#ifndef _WIN32   // a link needs a privilege there
        {"the instrument's folder is a link",
         [](CalibrationArchiveTest& t) {
             fs::create_directories(t.m_dir / "elsewhere");
             fs::create_directories(t.m_dir / "archive");
             fs::create_directory_symlink(t.m_dir / "elsewhere", t.m_archive.InstrumentFolder(kSerial));
         },
         "is a link"},
#endif
        {"the disk is full", [](CalibrationArchiveTest& t) { t.m_platform.m_bDiskFull = true; }, ""},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.pszWhat);
        fs::remove_all(m_dir / "archive");
        fs::remove_all(m_dir / "elsewhere");
        m_platform.m_bDiskFull = false;
        test.prepare(*this);
        std::string strReason;
        EXPECT_FALSE(m_archive.CheckWritable(kSerial, strReason));
        EXPECT_NE(strReason.find(test.pszReason), std::string::npos) << strReason;
        ArchiveEntry entry = Entry(0x11);
        strReason.clear();
        EXPECT_FALSE(m_archive.AddEntry(entry, strReason));
        EXPECT_FALSE(strReason.empty());
        m_platform.m_bDiskFull = false;
        EXPECT_TRUE(m_archive.ListEntries(kSerial).names.empty());
        EXPECT_FALSE(fs::exists(m_dir / "elsewhere/entry.txt"));
    }
}

TEST_F(CalibrationArchiveTest, ForeignFilesLinksAndDamagedEntriesArePassedOverOrRefusedWithTheirReason)
{
    const ArchiveEntry whole = Add(0x11, 1797411012);
    const ArchiveEntry cut = Add(0x22, 1797411013);
    const ArchiveEntry badMatrix = Add(0x33, 1797411014);
    const std::string strFolder = m_archive.InstrumentFolder(kSerial);
    // Foreign things in the instrument's folder and beside it.
    m_dir.WriteFile("archive/4471/notes.txt", "mine");
    m_dir.WriteFile("archive/README", "x");
    for (const char* pszNotASerial : {"archive/04471", "archive/4294967296"}) fs::create_directories(m_dir / pszNotASerial);
#ifdef _WIN32   // a link needs a privilege there: a folder of a foreign name stands in for it
    fs::create_directories(strFolder + "/20261216T095012Z-backup.old");
    fs::create_directories(m_dir / "archive/4472.old");
#else
    fs::create_directory_symlink(EntryPath(whole.strName), strFolder + "/20261216T095012Z-backup");
    fs::create_directory_symlink(strFolder, m_dir / "archive/4472");
#endif
    // An entry whose calibration was cut short, and one whose matrix lost a line.
    fs::resize_file(EntryPath(cut.strName) + "/calibration.bin", 40);
    std::string strMatrix = kMatrix;
    m_dir.WriteFile("archive/4471/" + badMatrix.strName + "/matrix.txt", strMatrix.substr(0, 99));

    const ArchiveListing instruments = m_archive.ListInstruments();
    EXPECT_EQ(instruments.names, std::vector<std::string>{"4471"});
    EXPECT_EQ(instruments.notes.size(), 4u);
    const ArchiveListing entries = m_archive.ListEntries(kSerial);
    EXPECT_EQ(entries.names, (std::vector<std::string>{whole.strName, cut.strName, badMatrix.strName}));
    EXPECT_EQ(entries.notes.size(), 2u);

    ArchiveEntry read;
    std::string strReason;
    EXPECT_TRUE(m_archive.ReadEntry(kSerial, whole.strName, read, strReason)) << strReason;
    EXPECT_FALSE(m_archive.ReadEntry(kSerial, cut.strName, read, strReason));
    EXPECT_NE(strReason.find("holds 40 bytes, not 128"), std::string::npos) << strReason;
    EXPECT_FALSE(m_archive.ReadEntry(kSerial, badMatrix.strName, read, strReason));
    EXPECT_NE(strReason.find("transformation matrix"), std::string::npos) << strReason;
    // A name that is a link, or no entry's name at all, is not read through.
#ifndef _WIN32
    EXPECT_FALSE(m_archive.ReadEntry(kSerial, "20261216T095012Z-backup", read, strReason));
#endif
    EXPECT_FALSE(m_archive.ReadEntry(kSerial, "../4471/" + whole.strName, read, strReason));
    // A description cut short or rewritten by hand.
    for (const std::string& strInfo : {std::string("serial number: 4471\nutc seconds: 17"),
                                       std::string("serial number: 4471\n"),
                                       std::string("garbage\n")}) {
        m_dir.WriteFile("archive/4471/" + whole.strName + "/entry.txt", strInfo);
        EXPECT_FALSE(m_archive.ReadEntry(kSerial, whole.strName, read, strReason)) << strInfo;
        EXPECT_NE(strReason.find("entry.txt"), std::string::npos) << strReason;
    }
}

TEST_F(CalibrationArchiveTest, UpgradeLogKeepsOneLineAPerRunAndLeavesOutALineCutShort)
{
    std::string strReason;
    ASSERT_TRUE(m_archive.AppendUpgradeLine(kSerial, "first run", strReason)) << strReason;
    ASSERT_TRUE(m_archive.AppendUpgradeLine(kSerial, "second\nrun", strReason)) << strReason;
    {
        std::ofstream log(m_archive.InstrumentFolder(kSerial) + "/upgrades.log", std::ios::app);
        log << "third r";
    }
    ArchiveListing lines;
    ASSERT_TRUE(m_archive.ReadUpgradeLog(kSerial, lines, strReason)) << strReason;
    EXPECT_EQ(lines.names, (std::vector<std::string>{"first run", "second?run"}));
    EXPECT_EQ(lines.notes.size(), 1u);
    // No log at all is no fault.
    EXPECT_TRUE(m_archive.ReadUpgradeLog(1, lines, strReason));
    EXPECT_TRUE(lines.names.empty());
}

TEST_F(CalibrationArchiveTest, EachEntryIsReadWholeAndGivenWhatARestoreMakesOfIt)
{
    // One entry of each standing, oldest first, then entries that must never be restored: each
    // case damages one entry the way a hand, a copy or a killed program would.
    struct Case {
        const char* pszWhat;
        const char* pszKind;
        const char* pszReadBack;
        void (*damage)(CalibrationArchiveTest&, const std::string& strEntry);
        EntryStanding eStanding;
        const char* pszSaid;   // in the listing's words for it
    };
    const Case cases[] = {
        {"a backup", kEntryKindBackup, "not yet", nullptr, STANDING_KNOWN_GOOD, "read before a download"},
        {"a read-back found equal", kEntryKindReadBack, kReadBackMatched, nullptr, STANDING_KNOWN_GOOD, "found equal"},
        {"a read-back that differed", kEntryKindReadBack, kReadBackDiffers, nullptr, STANDING_DIFFERED,
         "a read-back that differed from what was saved"},
        {"a read-back of an entry not known good", kEntryKindReadBack, kReadBackOfUntrusted, nullptr, STANDING_DIFFERED,
         "not known good"},
        {"data set aside", kEntryKindSetAside, "", nullptr, STANDING_SET_ASIDE, "set aside when they were declined"},
        {"copied from another instrument's folder", kEntryKindBackup, "not yet",
         [](CalibrationArchiveTest& t, const std::string& strEntry) {
             ArchiveEntry other = Entry(0x44);
             other.nSerialNumber = 5120;
             other.nUtcSeconds = 1797411500;
             std::string strReason;
             ASSERT_TRUE(t.m_archive.AddEntry(other, strReason)) << strReason;
             fs::remove_all(strEntry);
             fs::rename(t.m_archive.InstrumentFolder(5120) + "/" + other.strName, strEntry);
         },
         STANDING_UNUSABLE, "belongs to serial number 5120, not to 4471"},
        {"its calibration file missing", kEntryKindBackup, "not yet",
         [](CalibrationArchiveTest&, const std::string& strEntry) { fs::remove(strEntry + "/calibration.bin"); },
         STANDING_UNUSABLE, "its calibration cannot be used"},
        {"its matrix cut short", kEntryKindBackup, "not yet",
         [](CalibrationArchiveTest&, const std::string& strEntry) { fs::resize_file(strEntry + "/matrix.txt", 20); },
         STANDING_UNUSABLE, "holds 20 bytes, not"},
        {"renamed to look like a backup", kEntryKindReadBack, kReadBackDiffers,
         [](CalibrationArchiveTest&, const std::string& strEntry) {
             fs::rename(strEntry, strEntry.substr(0, strEntry.rfind('-')) + "-backup");
         },
         STANDING_UNUSABLE, "another kind or time than the entry's name"},
        {"its description without data", kEntryKindBackup, "not yet",
         [](CalibrationArchiveTest&, const std::string& strEntry) {
             std::string strInfo;
             {
                 std::ifstream in(strEntry + "/entry.txt", std::ios::binary);
                 strInfo.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
             }
             strInfo = strInfo.substr(0, strInfo.find("calibration bytes")) + "calibration bytes: none\nmatrix bytes: none\n";
             // Binary: a text stream on Windows would write line ends the program never writes.
             std::ofstream(strEntry + "/entry.txt", std::ios::binary | std::ios::trunc) << strInfo;
         },
         STANDING_UNUSABLE, "neither parameter blocks nor a transformation matrix"},
    };
    std::vector<std::string> names;
    int64_t nSeconds = 1797411012;
    for (const Case& test : cases) {
        ArchiveEntry entry = Entry(0x11);
        entry.strKind = test.pszKind;
        entry.strReadBack = test.pszReadBack;
        entry.nUtcSeconds = nSeconds++;
        std::string strReason;
        ASSERT_TRUE(m_archive.AddEntry(entry, strReason)) << strReason;
        names.push_back(entry.strName);
    }
    for (size_t i = 0; i < std::size(cases); ++i) {
        if (cases[i].damage != nullptr) cases[i].damage(*this, EntryPath(names[i]));
    }
    // A killed program's unfinished entry, newest of all, is no entry.
    fs::create_directories(EntryPath("20261216T095959Z-backup.part"));

    const CheckedListing checked = m_archive.CheckEntries(kSerial);
    ASSERT_EQ(checked.entries.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].pszWhat);
        const CheckedEntry& item = checked.entries[i];
        EXPECT_EQ(item.eStanding, cases[i].eStanding);
        EXPECT_NE(item.strWhat.find(cases[i].pszSaid), std::string::npos) << item.strWhat;
        ArchiveEntry read;
        std::string strReason;
        EXPECT_EQ(m_archive.ReadEntry(kSerial, item.strName, read, strReason), cases[i].eStanding != STANDING_UNUSABLE);
    }
    ASSERT_EQ(checked.notes.size(), 1u);
    EXPECT_NE(checked.notes[0].find("never finished"), std::string::npos);
}
