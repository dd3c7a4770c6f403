#pragma once
// One entry of the calibration archive: a calibration as it was read from an instrument, with
// when, where and in which upgrade. An entry is a folder of its own in the instrument's folder,
// named for the time it was read and its kind ("20261216T085012Z-backup"), holding
//   "entry.txt"        what is known of the reading, one "key: value" a line;
//   "calibration.bin"  the parameter blocks, in the calibration backup file's format, when
//                      blocks were read;
//   "matrix.txt"       the transformation matrix, in the matrix file's format, when one was read.
// The two data files keep the temporary files' formats, so that a restore reads an entry with
// the code that reads those.

#include <cstdint>
#include <string>
#include <vector>

// The kinds of reading an entry keeps.
inline constexpr const char* kEntryKindBackup = "backup";       // read before the download
inline constexpr const char* kEntryKindReadBack = "readback";   // read back after the restore
// Saved data of an earlier upgrade that a user declined (No, --discard-saved): kept here so
// that they stay found, though no run of this program verified them.
inline constexpr const char* kEntryKindSetAside = "set-aside";

// What "entry.txt" records of a read-back ("read-back: matched"): one that found the instrument
// holding what was saved, one that found it otherwise, and one that found it holding what a
// restore wrote from an entry that was not known good (which makes it no better than that).
inline constexpr const char* kReadBackMatched = "matched";
inline constexpr const char* kReadBackDiffers = "differs";
inline constexpr const char* kReadBackOfUntrusted = "equal to an entry not known good";

// The files of an entry.
inline constexpr const char* kEntryInfoFile = "entry.txt";
inline constexpr const char* kEntryCalibrationFile = "calibration.bin";
inline constexpr const char* kEntryMatrixFile = "matrix.txt";

// The time part "YYYYMMDDTHHMMSSZ" that begins an entry's name.
inline constexpr size_t kEntryStampChars = 16;

// Longest "entry.txt" that is read: a few short lines.
inline constexpr size_t kMaxEntryInfoBytes = 4096;

struct ArchiveEntry {
    std::string strName;               // the entry's folder name; given when it is written
    int32_t nSerialNumber = -1;
    int64_t nUtcSeconds = 0;           // when it was read
    std::string strKind;               // kEntryKindBackup, kEntryKindReadBack or kEntryKindSetAside
    std::string strPort;
    std::string strFirmwareBefore;     // the firmware the instrument ran when the upgrade began
    std::string strFirmwareAfter;      // the firmware read back; empty while not known
    std::string strImageSha256;        // the image the upgrade loads
    std::string strOutcome;            // how the run stood when the entry was written
    std::string strReadBack;           // kReadBackMatched, kReadBackDiffers, "not yet" or empty
    bool bCalibration = false;         // blocks were read: calibration holds the backup file
    std::vector<uint8_t> calibration;
    bool bMatrix = false;              // a matrix was read: matrix holds the matrix file
    std::string strMatrix;
};

// "entry.txt" of an entry: its fields, and the size of each data file so that a file cut short
// is told from a whole one.
std::string FormatEntryInfo(const ArchiveEntry& entry);

// Reads "entry.txt" into the entry's fields (not the data), with the sizes it records of the data
// files (-1 for a file the entry has not). False, with the reason for the user, when the text is
// not one this program writes (no serial number, no time, a line that is not "key: value").
bool ParseEntryInfo(const std::string& strText, ArchiveEntry& entry, int64_t& nCalibrationBytes,
                    int64_t& nMatrixBytes, std::string& strReason);

// The entry's folder name for a reading at nUtcSeconds of the given kind; nCopy above 1 for the
// second and later entry of one kind in one second ("...-backup-2").
std::string EntryFolderName(int64_t nUtcSeconds, const std::string& strKind, int nCopy);

// Whether a folder name is one EntryFolderName gives: everything else in an instrument's folder
// is not an entry (a half-written one, or a foreign file).
bool IsEntryFolderName(const std::string& strName);

// The kind a folder name of EntryFolderName's names; empty for any other name.
std::string EntryKindOfName(const std::string& strName);

// How far a restore may trust an entry, from what it records of its reading.
enum EntryStanding : int {
    STANDING_KNOWN_GOOD,   // read before a download, or read back and found equal to what was saved
    STANDING_DIFFERED,     // read back after a restore and found to differ from what was saved
    STANDING_SET_ASIDE,    // saved data a user declined in an upgrade
    STANDING_UNUSABLE,     // cut short, damaged, of another instrument, or of no kind this program writes
};

// The standing of an entry that reads whole: only a known good entry is restored without being
// named; the others are restored only when named (--entry), and an unusable one never.
EntryStanding StandingOf(const ArchiveEntry& entry);

// What an entry that reads whole is, in words for the user ("the calibration read before a
// download"); empty for an unusable one, whose reason says more.
std::string DescribeEntry(const ArchiveEntry& entry);

// "2026-12-16 08:50:12 UTC".
std::string UtcTimeText(int64_t nUtcSeconds);
