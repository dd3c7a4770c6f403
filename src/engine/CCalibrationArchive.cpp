#include "engine/CCalibrationArchive.h"

#include <algorithm>
#include <filesystem>
#include <cstdio>
#include <fstream>
#include <random>
#include <system_error>

#include "session/CQuorvaFile.h"
#include "dialogue/EndsWith.h"
#include "engine/CalibrationBackupFormat.h"
#include "engine/MatrixFileFormat.h"
#include "engine/TemporaryFileStore.h"
#include "platform/CPlatformServices.h"
#include "session/CRuntime.h"
#include "platform/Utf8Path.h"

namespace fs = std::filesystem;

namespace {

// The name a new entry is written under until it is whole.
constexpr const char* kUnfinishedSuffix = ".part";
// The file that proves the instrument's folder takes a file before an upgrade starts.
constexpr const char* kWriteCheckFile = ".write-check";
// Entries of one kind read in one second: more than this is no upgrade of a real instrument.
constexpr int kMaxCopiesPerSecond = 99;
// The longest serial number a folder name holds (a 32-bit number).
constexpr size_t kMaxFolderSerialDigits = 10;

// Sixteen hexadecimal digits from the system's source of randomness.
std::string RandomSuffix()
{
    std::random_device source;
    const uint64_t nValue = (static_cast<uint64_t>(source()) << 32) ^ source();
    char sz[17];
    std::snprintf(sz, sizeof sz, "%016llx", static_cast<unsigned long long>(nValue));
    return sz;
}

// A serial number as InstrumentFolder writes it: decimal digits without a leading zero, within
// the instrument's 32 bits.
bool IsSerialFolderName(const std::string& strName)
{
    if (strName.empty() || strName.size() > kMaxFolderSerialDigits || (strName[0] == '0' && strName.size() > 1)) return false;
    if (!std::all_of(strName.begin(), strName.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
    return std::stoull(strName) <= static_cast<unsigned long long>(INT32_MAX);
}

// What sits at a path, without following a link.
enum EntryType { ENTRY_NOTHING, ENTRY_FOLDER, ENTRY_LINK, ENTRY_OTHER };

EntryType TypeAt(const std::string& strPath)
{
    std::error_code error;
    const fs::file_status status = fs::symlink_status(PathFromUtf8(strPath), error);
    if (error || !fs::exists(status)) return ENTRY_NOTHING;
    if (fs::is_symlink(status)) return ENTRY_LINK;
    return fs::is_directory(status) ? ENTRY_FOLDER : ENTRY_OTHER;
}

bool WriteWholeFile(const std::string& strPath, const std::vector<uint8_t>& bytes, std::string& strReason)
{
    CQuorvaFile file;
    return CreateTemporaryFile(file, strPath, strReason) && CommitTemporaryFile(file, strPath, bytes, strReason);
}

bool ReadWholeFile(const std::string& strPath, size_t nMaxBytes, std::vector<uint8_t>& bytes, std::string& strReason)
{
    CQuorvaFile file;
    return ReadTemporaryFile(file, strPath, nMaxBytes, bytes, strReason);
}

bool SyncFolder(const std::string& strPath)
{
    return !CRuntime::HasPlatform() || CRuntime::Platform().SyncFolderToDisk(strPath);
}

// A line of the log as it is shown: printable text only, bounded.
std::string ShownLine(const std::string& strLine)
{
    std::string strShown;
    for (const char c : strLine.substr(0, kMaxUpgradeLogLine)) strShown += c >= ' ' && c <= '~' ? c : '?';
    return strShown;
}

} // namespace

std::string CCalibrationArchive::PathIn(const std::string& strFolder, const std::string& strName) const
{
    const char cSeparator = CRuntime::HasPlatform() ? CRuntime::Platform().PathSeparator() : '/';
    if (!strFolder.empty() && (strFolder.back() == cSeparator || strFolder.back() == '/')) return strFolder + strName;
    return strFolder + cSeparator + strName;
}

std::string CCalibrationArchive::InstrumentFolder(int32_t nSerialNumber) const
{
    return PathIn(m_strFolder, std::to_string(nSerialNumber));
}

std::string CCalibrationArchive::EntryPath(int32_t nSerialNumber, const std::string& strName) const
{
    return PathIn(InstrumentFolder(nSerialNumber), strName);
}

bool CCalibrationArchive::MakeFolder(const std::string& strPath, std::string& strReason) const
{
    // The archive folder itself may be a link the user chose; a folder inside it may not.
    const bool bTop = strPath == m_strFolder;
    std::error_code error;
    switch (TypeAt(strPath)) {
    case ENTRY_FOLDER: return true;
    case ENTRY_LINK:
        if (bTop && fs::is_directory(PathFromUtf8(strPath), error)) return true;
        strReason = strPath + " is a link, not a folder of the archive";
        return false;
    case ENTRY_OTHER:
        strReason = strPath + " is not a folder";
        return false;
    case ENTRY_NOTHING: break;
    }
    // Several upgrades (one per port) may make the same folder at the same moment: one that
    // another made first is as good as one of its own.
    if ((bTop ? !fs::create_directories(PathFromUtf8(strPath), error) : !fs::create_directory(PathFromUtf8(strPath), error)) &&
        TypeAt(strPath) != ENTRY_FOLDER) {
        strReason = strPath + " cannot be made: " + (error ? error.message() : std::string("it is in the way"));
        return false;
    }
    // The archive holds calibrations: readable by the user alone, as the temporary files.
    fs::permissions(PathFromUtf8(strPath), fs::perms::owner_all, fs::perm_options::replace, error);
    return true;
}

bool CCalibrationArchive::CheckWritable(int32_t nSerialNumber, std::string& strReason) const
{
    const std::string strFolder = nSerialNumber == kNoSerialNumber ? m_strFolder : InstrumentFolder(nSerialNumber);
    if (!MakeFolder(m_strFolder, strReason) || !MakeFolder(strFolder, strReason)) return false;
    // A name of its own for each check: the upgrades of several ports check the same folder at
    // the same moment, and a file that another check holds cannot be created again.
    const std::string strProbe = PathIn(strFolder, std::string(kWriteCheckFile) + "." + RandomSuffix());
    std::string strWhy;
    if (!WriteWholeFile(strProbe, {0}, strWhy)) {
        CQuorvaFile::Remove(strProbe);
        strReason = strFolder + " cannot be written: " + strWhy;
        return false;
    }
    CQuorvaFile::Remove(strProbe);
    return true;
}

bool CCalibrationArchive::AddEntry(ArchiveEntry& entry, std::string& strReason) const
{
    // 1. The instrument's folder, and a name no entry or unfinished entry has.
    const std::string strFolder = InstrumentFolder(entry.nSerialNumber);
    if (!MakeFolder(m_strFolder, strReason) || !MakeFolder(strFolder, strReason)) return false;
    std::string strName;
    for (int nCopy = 1; nCopy <= kMaxCopiesPerSecond && strName.empty(); ++nCopy) {
        const std::string strCandidate = EntryFolderName(entry.nUtcSeconds, entry.strKind, nCopy);
        const std::string strPath = PathIn(strFolder, strCandidate);
        if (TypeAt(strPath) == ENTRY_NOTHING && TypeAt(strPath + kUnfinishedSuffix) == ENTRY_NOTHING) strName = strCandidate;
    }
    if (strName.empty()) {
        strReason = "too many entries in " + strFolder + " for one second";
        return false;
    }
    const std::string strEntry = PathIn(strFolder, strName);
    const std::string strUnfinished = strEntry + kUnfinishedSuffix;

    // 2. The files under the temporary name, each on the disk before the next: the data first,
    //    the description last.
    std::error_code error;
    if (!fs::create_directory(PathFromUtf8(strUnfinished), error)) {
        strReason = strUnfinished + " cannot be made: " + (error ? error.message() : std::string("it is in the way"));
        return false;
    }
    fs::permissions(PathFromUtf8(strUnfinished), fs::perms::owner_all, fs::perm_options::replace, error);
    const std::string strInfo = FormatEntryInfo(entry);
    bool bWritten = true;
    if (entry.bCalibration) bWritten = WriteWholeFile(PathIn(strUnfinished, kEntryCalibrationFile), entry.calibration, strReason);
    if (bWritten && entry.bMatrix) {
        bWritten = WriteWholeFile(PathIn(strUnfinished, kEntryMatrixFile),
                                  std::vector<uint8_t>(entry.strMatrix.begin(), entry.strMatrix.end()), strReason);
    }
    if (bWritten) bWritten = WriteWholeFile(PathIn(strUnfinished, kEntryInfoFile), std::vector<uint8_t>(strInfo.begin(), strInfo.end()), strReason);

    // 3. The whole folder under the entry's name, and that name on the disk.
    if (bWritten) {
        fs::rename(PathFromUtf8(strUnfinished), PathFromUtf8(strEntry), error);
        if (error) {
            strReason = strEntry + " cannot be named: " + error.message();
            bWritten = false;
        }
    }
    if (bWritten && !SyncFolder(strEntry)) {
        // Whole as it stands (every file is on the disk); only its name may not be yet.
        strReason = strEntry + " cannot be pushed to the disk";
        return false;
    }
    if (!bWritten) {
        // What was written is no entry; the name is free again for the next try.
        fs::remove_all(PathFromUtf8(strUnfinished), error);
        return false;
    }
    entry.strName = strName;
    return true;
}

bool CCalibrationArchive::AppendUpgradeLine(int32_t nSerialNumber, const std::string& strLine,
                                            std::string& strReason) const
{
    const std::string strFolder = InstrumentFolder(nSerialNumber);
    if (!MakeFolder(m_strFolder, strReason) || !MakeFolder(strFolder, strReason)) return false;
    const std::string strPath = PathIn(strFolder, kUpgradeLogFile);
    std::filebuf file;
    const bool bOpen = CRuntime::HasPlatform() ? CRuntime::Platform().OpenPrivateFileForAppending(strPath, file)
                                               : CPlatformServices::OpenPrivateFileForAppendingPortable(strPath, file);
    if (!bOpen) {
        strReason = strPath + " cannot be opened for appending";
        return false;
    }
    // One write of the whole line, so that a line is never interleaved with another.
    const std::string strText = ShownLine(strLine) + "\n";
    const bool bWritten = file.sputn(strText.data(), static_cast<std::streamsize>(strText.size())) ==
                          static_cast<std::streamsize>(strText.size());
    const bool bClosed = file.close() != nullptr;
    if (!bWritten || !bClosed) {
        strReason = strPath + " cannot be written";
        return false;
    }
    return SyncTemporaryFile(strPath, strReason);
}

ArchiveListing CCalibrationArchive::ListInstruments() const
{
    ArchiveListing listing;
    std::error_code error;
    if (!fs::is_directory(PathFromUtf8(m_strFolder), error)) return listing;
    std::vector<std::pair<uint64_t, std::string>> found;
    for (fs::directory_iterator it(PathFromUtf8(m_strFolder), error), end; !error && it != end; it.increment(error)) {
        const std::string strName = Utf8FromPath(it->path().filename());
        if (strName.rfind(kWriteCheckFile, 0) == 0) continue;
        const EntryType eType = TypeAt(Utf8FromPath(it->path()));
        if (eType == ENTRY_FOLDER && IsSerialFolderName(strName)) {
            found.emplace_back(std::stoull(strName), strName);
        } else {
            listing.notes.push_back(strName + (eType == ENTRY_LINK ? ": a link, not followed" : ": not an instrument's folder, passed over"));
        }
    }
    std::sort(found.begin(), found.end());
    for (const auto& item : found) listing.names.push_back(item.second);
    return listing;
}

ArchiveListing CCalibrationArchive::ListEntries(int32_t nSerialNumber) const
{
    ArchiveListing listing;
    const std::string strFolder = InstrumentFolder(nSerialNumber);
    if (TypeAt(strFolder) != ENTRY_FOLDER) return listing;
    std::error_code error;
    for (fs::directory_iterator it(PathFromUtf8(strFolder), error), end; !error && it != end; it.increment(error)) {
        const std::string strName = Utf8FromPath(it->path().filename());
        if (strName == kUpgradeLogFile || strName.rfind(kWriteCheckFile, 0) == 0) continue;
        const EntryType eType = TypeAt(Utf8FromPath(it->path()));
        if (eType == ENTRY_FOLDER && IsEntryFolderName(strName)) {
            listing.names.push_back(strName);
        } else if (eType == ENTRY_FOLDER && EndsWith(strName, kUnfinishedSuffix)) {
            listing.notes.push_back(strName + ": an entry whose writing never finished, passed over");
        } else {
            listing.notes.push_back(strName + (eType == ENTRY_LINK ? ": a link, not followed" : ": not an entry, passed over"));
        }
    }
    std::sort(listing.names.begin(), listing.names.end());
    return listing;
}

std::string CCalibrationArchive::EntryFolder(int32_t nSerialNumber, const std::string& strName) const
{
    return PathIn(InstrumentFolder(nSerialNumber), strName);
}

bool CCalibrationArchive::ReadEntry(int32_t nSerialNumber, const std::string& strName, ArchiveEntry& entry,
                                    std::string& strReason) const
{
    entry = ArchiveEntry();
    const std::string strEntry = EntryFolder(nSerialNumber, strName);
    if (!IsEntryFolderName(strName) || TypeAt(strEntry) != ENTRY_FOLDER) {
        strReason = "it is not an entry of the archive";
        return false;
    }
    // 1. The description, and that it describes this folder: the instrument whose folder it
    //    lies in, the kind and the time of its name. An entry copied from another instrument's
    //    folder keeps that instrument's serial number in its description.
    std::vector<uint8_t> bytes;
    std::string strWhy;
    int64_t nCalibrationBytes = -1;
    int64_t nMatrixBytes = -1;
    if (!ReadWholeFile(PathIn(strEntry, kEntryInfoFile), kMaxEntryInfoBytes, bytes, strWhy)) {
        strReason = std::string(kEntryInfoFile) + " cannot be read: " + strWhy;
        return false;
    }
    if (!ParseEntryInfo(std::string(bytes.begin(), bytes.end()), entry, nCalibrationBytes, nMatrixBytes, strReason)) {
        return false;
    }
    if (entry.nSerialNumber != nSerialNumber) {
        strReason = "it belongs to serial number " + std::to_string(entry.nSerialNumber) + ", not to " +
                    std::to_string(nSerialNumber) + " (it was copied from another instrument's folder)";
        return false;
    }
    if (entry.strKind != EntryKindOfName(strName) ||
        EntryFolderName(entry.nUtcSeconds, entry.strKind, 1).compare(0, kEntryStampChars, strName, 0, kEntryStampChars) != 0) {
        strReason = std::string(kEntryInfoFile) + " gives another kind or time than the entry's name (it was renamed)";
        return false;
    }
    if (!entry.bCalibration && !entry.bMatrix) {
        strReason = "it holds neither parameter blocks nor a transformation matrix";
        return false;
    }
    entry.strName = strName;

    // 2. The data, each as long as the description says and readable as such a file.
    std::vector<CalibrationRecord> records;
    if (entry.bCalibration &&
        (!ReadWholeFile(PathIn(strEntry, kEntryCalibrationFile), kMaxBackupFileBytes, entry.calibration, strWhy) ||
         static_cast<int64_t>(entry.calibration.size()) != nCalibrationBytes ||
         !ParseCalibrationBackup(entry.calibration, records, strWhy))) {
        if (static_cast<int64_t>(entry.calibration.size()) != nCalibrationBytes && strWhy.empty()) {
            strWhy = "it holds " + std::to_string(entry.calibration.size()) + " bytes, not " + std::to_string(nCalibrationBytes);
        }
        strReason = "its calibration cannot be used: " + strWhy;
        return false;
    }
    std::vector<std::string> lines;
    if (entry.bMatrix) {
        std::vector<uint8_t> matrix;
        bool bUsable = ReadWholeFile(PathIn(strEntry, kEntryMatrixFile), kMaxMatrixFileBytes, matrix, strWhy);
        if (bUsable && static_cast<int64_t>(matrix.size()) != nMatrixBytes) {
            strWhy = "it holds " + std::to_string(matrix.size()) + " bytes, not " + std::to_string(nMatrixBytes);
            bUsable = false;
        }
        entry.strMatrix.assign(matrix.begin(), matrix.end());
        if (bUsable) bUsable = ParseMatrixFile(entry.strMatrix, lines, strWhy);
        if (!bUsable) {
            strReason = "its transformation matrix cannot be used: " + strWhy;
            return false;
        }
    }
    return true;
}

CheckedListing CCalibrationArchive::CheckEntries(int32_t nSerialNumber) const
{
    CheckedListing checked;
    const ArchiveListing listing = ListEntries(nSerialNumber);
    checked.notes = listing.notes;
    for (const std::string& strName : listing.names) {
        CheckedEntry item;
        item.strName = strName;
        ArchiveEntry entry;
        if (ReadEntry(nSerialNumber, strName, entry, item.strWhat)) {
            item.eStanding = StandingOf(entry);
            item.strWhat = item.eStanding == STANDING_UNUSABLE ? "it is of no kind a restore takes" : DescribeEntry(entry);
        }
        checked.entries.push_back(item);
    }
    return checked;
}

bool CCalibrationArchive::ReadUpgradeLog(int32_t nSerialNumber, ArchiveListing& lines, std::string& strReason) const
{
    lines = ArchiveListing();
    const std::string strPath = PathIn(InstrumentFolder(nSerialNumber), kUpgradeLogFile);
    if (TypeAt(strPath) == ENTRY_NOTHING) return true;
    std::vector<uint8_t> bytes;
    std::string strWhy;
    if (!ReadWholeFile(strPath, kMaxUpgradeLogBytes, bytes, strWhy)) {
        strReason = "The upgrade log " + strPath + " cannot be read: " + strWhy;
        return false;
    }
    const std::string strText(bytes.begin(), bytes.end());
    size_t nStart = 0;
    while (nStart < strText.size()) {
        const size_t nEnd = strText.find('\n', nStart);
        if (nEnd == std::string::npos) {
            lines.notes.push_back("the last line of " + strPath + " was cut short and is left out");
            break;
        }
        if (nEnd > nStart) lines.names.push_back(ShownLine(strText.substr(nStart, nEnd - nStart)));
        nStart = nEnd + 1;
    }
    return true;
}
