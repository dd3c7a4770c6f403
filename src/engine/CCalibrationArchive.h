#pragma once
// The calibration archive: every calibration read from an instrument, kept for good in a folder
// per instrument serial number, with the instrument's upgrade log beside its entries:
//   <archive folder>/<serial number>/<entry>/...   (ArchiveEntry.h)
//   <archive folder>/<serial number>/upgrades.log  one line per upgrade
// Nothing here ever deletes or overwrites an entry or a log line.
//
// An entry is written whole or not at all: its files go into a folder with a temporary name
// (the entry's name and ".part"), each synced to the disk, then the folder is renamed to the
// entry's name and the instrument's folder synced. A program ended at any point leaves at most a
// ".part" folder, which is never listed as an entry.
//
// The archive never reads or writes through a symbolic link inside it, nor another user's file;
// what it does not know (foreign files, links, half-written folders, damaged entries) is passed
// over when listing, with a note saying so.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/ArchiveEntry.h"

// The upgrade log's name in an instrument's folder, and the longest log that is read.
inline constexpr const char* kUpgradeLogFile = "upgrades.log";
inline constexpr size_t kMaxUpgradeLogBytes = 1024 * 1024;
// The longest log line kept; the program's own lines are far shorter.
inline constexpr size_t kMaxUpgradeLogLine = 512;

// The serial number of an instrument that listed none.
inline constexpr int32_t kNoSerialNumber = -1;

// What a listing found, in order, and what it passed over, in words for the user.
struct ArchiveListing {
    std::vector<std::string> names;
    std::vector<std::string> notes;
};

// An entry as a listing that reads each one whole sees it.
struct CheckedEntry {
    std::string strName;
    EntryStanding eStanding = STANDING_UNUSABLE;
    std::string strWhat;       // DescribeEntry's words for a usable entry; why it cannot be used for another
};
struct CheckedListing {
    std::vector<CheckedEntry> entries;   // oldest first
    std::vector<std::string> notes;      // as ArchiveListing's
};

class CCalibrationArchive {
public:
    // strFolder: the folder that holds one folder per serial number (made when first written).
    explicit CCalibrationArchive(std::string strFolder) : m_strFolder(std::move(strFolder)) {}

    const std::string& Folder() const { return m_strFolder; }
    std::string InstrumentFolder(int32_t nSerialNumber) const;

    // Makes the instrument's folder (the archive's folder alone for kNoSerialNumber) when it is
    // not there and proves that a file can be written into it and pushed to the disk. False,
    // with the reason, when it cannot: nothing of the instrument's calibration could be kept.
    bool CheckWritable(int32_t nSerialNumber, std::string& strReason) const;

    // Writes the entry whole (see above) under a new name, which is put into entry.strName.
    // False, with the reason, when it could not be written; nothing is then listed for it,
    // unless only the last push of its folder to the disk failed (the entry is whole then).
    bool AddEntry(ArchiveEntry& entry, std::string& strReason) const;
    // Where the entry of that name of the instrument lies.
    std::string EntryPath(int32_t nSerialNumber, const std::string& strName) const;

    // Appends one line (without its line end) to the instrument's upgrade log and pushes it to
    // the disk. False, with the reason, when it could not.
    bool AppendUpgradeLine(int32_t nSerialNumber, const std::string& strLine, std::string& strReason) const;

    // The serial numbers that have a folder, ascending. A missing archive folder lists nothing.
    ArchiveListing ListInstruments() const;

    // The entries of one instrument, oldest first.
    ArchiveListing ListEntries(int32_t nSerialNumber) const;

    // Reads one entry whole, data included, and checks every file against what "entry.txt"
    // records: a file cut short, damaged or missing, an "entry.txt" that names another serial
    // number than the folder it lies in (an entry copied from another instrument's folder) or
    // another kind or time than the entry's name, or an entry without any data makes the entry
    // unusable. False then, with the reason in words for the user (without the entry's path).
    bool ReadEntry(int32_t nSerialNumber, const std::string& strName, ArchiveEntry& entry,
                   std::string& strReason) const;

    // The entries of one instrument (ListEntries), each read whole and given its standing.
    CheckedListing CheckEntries(int32_t nSerialNumber) const;

    // An entry's folder.
    std::string EntryFolder(int32_t nSerialNumber, const std::string& strName) const;

    // The upgrade log's lines, oldest first; a last line without its line end (the program was
    // ended while it wrote it) is left out with a note. No log is an empty list.
    bool ReadUpgradeLog(int32_t nSerialNumber, ArchiveListing& lines, std::string& strReason) const;

private:
    bool MakeFolder(const std::string& strPath, std::string& strReason) const;
    std::string PathIn(const std::string& strFolder, const std::string& strName) const;

    std::string m_strFolder;
};
